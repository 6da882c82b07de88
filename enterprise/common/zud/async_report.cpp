#include "enterprise/common/zud/async_report.h"

#include <utility>

#include "core/common/error_location.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/detail/keep_alive.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/zud/detail/zud_error.h"
#include "platform/post_office.h"

namespace Zud {
namespace {

// Location ids of this file's error sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x2F7B45C1D08E9A36ull;
constexpr uint32_t kRefusedLine = 78;

using SharedUnit = std::shared_ptr<const Lyx::View::Unit>;

}  // namespace

AsyncReport::AsyncReport(Core::EntryPoint entry, const ViewSpec& view, std::unique_ptr<Subscription>* subscription_slot, AsyncReportReader& reader,
                         PostOffice& post_office, const Lyx::Construction::UnitFactory& factory)
    : entry_(std::move(entry)),
      view_(view),
      subscription_slot_(subscription_slot),
      reader_(&reader),
      post_office_(&post_office),
      factory_(&factory) {}

AsyncReport::AsyncReport(Core::EntryPoint entry, const ViewSpec& view, AsyncReportReader& reader,
                         PostOffice& post_office, const Lyx::Construction::UnitFactory& factory)
    : AsyncReport(std::move(entry), view, nullptr, reader, post_office, factory) {}

std::shared_ptr<Async::Job> AsyncReport::Read(Async::ActionConsumer& consumer, Async::ActionHandler& handler) {
  consumer_ = &consumer;
  handler_ = &handler;
  // The post office only ever sees the delegate, which the returned job keeps.
  auto delegate = std::make_shared<ReportReaderDelegate>(static_cast<ReportReader&>(*this));
  Async::ActionHandler& completion = *this;
  return Async::Detail::KeepAlive(
      [&]() -> std::shared_ptr<Async::Job> {
        if (subscription_slot_ != nullptr) {
          return post_office_->Subscribe(entry_, view_, delegate, *subscription_slot_, completion);
        }
        return post_office_->Report(entry_, view_, delegate, completion);
      },
      delegate);
}

void AsyncReport::ReadObject(const Lyx::View::Unit& object) {
  if (consumer_result_.IsFailure()) return;
  const SharedUnit copy(Lyx::Util::Copy(object, *factory_));
  auto perform = [reader = reader_, copy](Async::ActionHandler& handler) {
    return Async::Detail::KeepAlive([&] { return reader->ReadObject(copy, handler); }, copy);
  };
  std::unique_ptr<Async::Action> action =
      std::make_unique<Async::Detail::ActionAdaptor<decltype(perform), SharedUnit>>(std::move(perform), copy);
  consumer_result_ = consumer_->Consume(action);
  // An action the consumer did not take goes here, unperformed.
}

void AsyncReport::Completed(const Common::Error& result) {
  Async::ActionHandler* const handler = handler_;
  if (consumer_result_.IsSuccess()) {
    handler->Completed(result);
    return;
  }
  Common::Error refused = Detail::MakeError(kConsumerRefusedCode, u"Async action consumer failed to handle action.",
                                            COMMON_ERROR_LOCATION_AT(kFileConstant, "Completed", kRefusedLine));
  refused.SetReason(consumer_result_);
  handler->Completed(refused);
}

}  // namespace Zud
