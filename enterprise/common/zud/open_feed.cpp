#include "enterprise/common/zud/open_feed.h"

#include "enterprise/common/async/detail/keep_alive.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/zud/news_actions.h"
#include "enterprise/common/zud/read_actions.h"

namespace Zud::Details {
namespace {

// The subscribe request of each feed.
std::unique_ptr<Async::Action> MakeSubscribe(PostOffice& post_office, const Core::EntryPoint& entry,
                                             const ViewSpec& view, std::shared_ptr<ReportReader>& report_reader,
                                             const std::shared_ptr<SubscriptionReader>& subscription_reader,
                                             std::unique_ptr<Subscription>* slot) {
  if (!report_reader) report_reader = std::make_shared<SubscribeWithoutReportReader>(subscription_reader);
  return std::make_unique<Actions::Subscribe>(entry, view, *report_reader, slot, post_office);
}

std::unique_ptr<Async::Action> MakeSubscribe(PostOffice& post_office, const Core::EntryPoint& entry,
                                             const ViewSpec& view, std::shared_ptr<AsyncReportReader>& report_reader,
                                             const std::shared_ptr<AsyncSubscriptionReader>& /*subscription_reader*/,
                                             std::unique_ptr<AsyncSubscription>* slot) {
  return std::make_unique<Actions::AsyncSubscribe>(entry, view, report_reader, slot, post_office,
                                                   *Lyx::GetViewUnitFactory());
}

std::shared_ptr<Async::Action> MakeReadNews(Subscription& subscription, SubscriptionReader& reader) {
  return std::make_shared<Actions::ReadNewsCyclic>(subscription, reader);
}

std::shared_ptr<Async::Action> MakeReadNews(AsyncSubscription& subscription, AsyncSubscriptionReader& reader) {
  return std::make_shared<Actions::AsyncReadNewsCyclic>(subscription, reader);
}

}  // namespace

template <typename Feed>
std::shared_ptr<Async::Job> BasicOpenFeedJob<Feed>::SubscribeStep(Async::ActionHandler& handler) {
  const std::unique_ptr<Async::Action> request =
      MakeSubscribe(post_office_, entry_, view_, report_reader_, subscription_reader_, slot_);
  if (!subscribed_) return request->Perform(handler);
  auto dual = std::make_shared<DualActionHandler>(*subscribed_, handler);
  return Async::Detail::KeepAlive([&] { return request->Perform(*dual); }, dual);
}

template <typename Feed>
typename BasicOpenFeedJob<Feed>::StepDescriptor BasicOpenFeedJob<Feed>::ReadNewsStep() {
  // A subscribe that succeeded without a subscription ends the feed.
  if (!*slot_) return {nullptr, nullptr, nullptr, Async::UndefinedResultError::Get()};
  return {nullptr, MakeReadNews(**slot_, *subscription_reader_), nullptr, {}};
}

template class BasicOpenFeedJob<SyncFeed>;
template class BasicOpenFeedJob<AsyncFeed>;

}  // namespace Zud::Details
