#include "enterprise/common/zud/auto_subscription.h"

#include <utility>

#include "core/common/trace.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/sync_cancel_job.h"
#include "enterprise/common/zud/open_feed.h"

namespace Zud {
namespace {

constexpr uint32_t kGenuineFailureLevel = 4;
constexpr uint32_t kOtherFailureLevel = 1;

}  // namespace

AutoSubscription::AutoSubscription(const Core::EntryPoint& entry, PostOffice& post_office, const ViewSpec& view,
                                   std::shared_ptr<ReportReader> report_reader,
                                   std::shared_ptr<SubscriptionReader> subscription_reader)
    : subscription_reader_(std::move(subscription_reader)),
      report_reader_(std::move(report_reader)),
      entry_(entry),
      view_(view),
      post_office_(post_office) {}

AutoSubscription::~AutoSubscription() {
  // The feed runs as a sync-cancel job: this returns once its end has reached Completed.
  control_.Cancel();
  if (started_) ended_future_.wait();
}

void AutoSubscription::Start() {
  auto run = [this](auto& feed) {
    Async::Detail::BasicSyncCancelAction stoppable(feed);
    control_.Perform(stoppable, *this, nullptr);
    started_ = true;
  };
  if (async_subscription_reader_ && async_report_reader_) {
    Details::AsyncOpenFeedAction feed(post_office_, entry_, view_, async_report_reader_, async_subscription_reader_,
                                      &async_subscription_, subscribed_);
    run(feed);
    return;
  }
  Details::OpenFeedAction feed(post_office_, entry_, view_, report_reader_, subscription_reader_, &subscription_,
                               subscribed_);
  run(feed);
}

void AutoSubscription::Completed(const Common::Error& result) {
  std::promise<void> ended = std::move(ended_);
  if (completion_forward_) {
    completion_forward_->Completed(result);
  } else if (result.IsFailure() && !Async::ChainHoldsCode(result, Async::kCancelledCode)) {
    Common::TraceError(Async::IsGenuineFailure(result) ? kGenuineFailureLevel : kOtherFailureLevel, result);
  }
  // The destructor may free the object from here on.
  ended.set_value();
}

std::unique_ptr<AutoSubscription> StartAutoSubscription(const Core::EntryPoint& entry, PostOffice& post_office,
                                                        const ViewSpec& view, SubscriptionReader& reader) {
  std::shared_ptr<SubscriptionReader> borrowed(&reader, Details::null_deleter());
  auto result = std::make_unique<AutoSubscription>(entry, post_office, view, nullptr, std::move(borrowed));
  result->Start();
  return result;
}

}  // namespace Zud
