#include "enterprise/common/zud/async_subscription.h"

#include <utility>

#include "core/common/error_location.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/copy_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/zud/async_report.h"
#include "enterprise/common/zud/detail/zud_error.h"
#include "platform/post_office.h"

namespace Zud {
namespace {

// Location ids of this file's error sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x5A93C2E7146BD08Full;
constexpr int kEventHandlerLine = 99;
constexpr uint32_t kRefusedLine = 108;
constexpr int kHandlerLine = 111;

using SharedUnit = std::shared_ptr<const Lyx::View::Unit>;

// An action over `perform` that holds the copies it gives the reader.
template <typename Perform>
std::unique_ptr<Async::Action> MakeAction(Perform perform) {
  return std::make_unique<Async::Detail::ActionAdaptor<Perform, int>>(std::move(perform));
}

}  // namespace

AsyncSubscription::AsyncSubscription(const Lyx::Construction::UnitFactory& factory) : factory_(&factory) {}

AsyncSubscription::~AsyncSubscription() = default;

std::shared_ptr<Async::Job> AsyncSubscription::ReadNews(AsyncSubscriptionReader& reader,
                                                        Async::ActionHandler& handler) {
  if (!subscription_) {
    handler.Completed(Async::UndefinedResultError::Get());
    return nullptr;
  }
  std::unique_ptr<Async::ActionReader> news =
      std::make_unique<AsyncSubscriptionImpl::SubscriptionActionReader>(*subscription_, *factory_, reader);
  return Async::StartSequenceAsynchronizer(news, handler);
}

namespace AsyncSubscriptionImpl {

SubscriptionActionReader::SubscriptionActionReader(Subscription& subscription,
                                                   const Lyx::Construction::UnitFactory& factory,
                                                   AsyncSubscriptionReader& reader)
    : subscription_(&subscription), factory_(&factory), reader_(&reader) {}

std::shared_ptr<Async::Job> SubscriptionActionReader::Read(Async::ActionConsumer& consumer,
                                                           Async::ActionHandler& handler) {
  event_handler_ = &consumer;
  handler_ = &handler;
  return subscription_->ReadNews(*this, *this);
}

void SubscriptionActionReader::ObjectCreated(const Lyx::View::Unit& object) {
  const SharedUnit copy = Lyx::Util::CopyShared(object, *factory_);
  Offer(MakeAction([reader = reader_, copy](Async::ActionHandler& handler) { return reader->ObjectCreated(copy, handler); }));
}

void SubscriptionActionReader::ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
  const SharedUnit object_copy = Lyx::Util::CopyShared(object, *factory_);
  const SharedUnit change_copy = Lyx::Util::CopyShared(change, *factory_);
  Offer(MakeAction([reader = reader_, object_copy, change_copy](Async::ActionHandler& handler) {
    return reader->ObjectChanged(object_copy, change_copy, handler);
  }));
}

void SubscriptionActionReader::ObjectDeleted(const Lyx::View::Unit& object) {
  const SharedUnit copy = Lyx::Util::CopyShared(object, *factory_);
  Offer(MakeAction([reader = reader_, copy](Async::ActionHandler& handler) { return reader->ObjectDeleted(copy, handler); }));
}

void SubscriptionActionReader::Offer(std::unique_ptr<Async::Action> action) {
  if (consumer_result_.IsFailure()) return;
  if (event_handler_ == nullptr) {
    Common::SafeAssert("EventHandler", __FILE__, kEventHandlerLine);
    return;
  }
  consumer_result_ = event_handler_->Consume(action);
  // An action the consumer did not take goes here, unperformed.
}

void SubscriptionActionReader::Completed(const Common::Error& result) {
  Common::Error outcome = result;
  if (consumer_result_.IsFailure()) {
    outcome = Detail::MakeError(kConsumerRefusedCode, u"Async action consumer failed to handle action.",
                                COMMON_ERROR_LOCATION_AT(kFileConstant, "Completed", kRefusedLine));
    outcome.SetReason(consumer_result_);
  }
  if (handler_ == nullptr) {
    Common::SafeAssert("Handler", __FILE__, kHandlerLine);
    return;
  }
  handler_->Completed(outcome);
}

}  // namespace AsyncSubscriptionImpl
}  // namespace Zud
