// A standing subscription that lasts exactly as long as its owner holds it: the view's objects
// are reported to the reader as created, then the news are read until the feed fails or the
// owner deletes the object.
//
//   std::unique_ptr<Zud::AutoSubscription> following =
//       Zud::StartAutoSubscription(CORE_ENTRY_POINT(), post_office, view, *this);
//   following.reset();  // returns once the feed has ended
#pragma once
#include <future>
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/zud/async_report_reader.h"
#include "enterprise/common/zud/async_subscription.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/subscription_reader.h"
#include "enterprise/common/zud/view_spec.h"
#include "platform/post_office.h"

namespace Zud {

// A feed that fails is traced (level 4 for a genuine failure, 1 otherwise; never a cancel) and
// not restarted; the owner is not told.
class AutoSubscription final : private Async::ActionHandler {
 public:
  // The post office is borrowed and must outlive the object; `report_reader` may be empty.
  AutoSubscription(const Core::EntryPoint& entry, PostOffice& post_office, const ViewSpec& view,
                   std::shared_ptr<ReportReader> report_reader, std::shared_ptr<SubscriptionReader> subscription_reader);
  AutoSubscription(const AutoSubscription&) = delete;
  AutoSubscription& operator=(const AutoSubscription&) = delete;
  // Cancels the feed and waits, without a time limit, for its end. Never call it on a thread
  // the feed's completion needs, such as from the reader's own callbacks.
  ~AutoSubscription() override;

  // Starts the feed; may complete it before returning. Once.
  void Start();

 private:
  void Completed(const Common::Error& result) override;

  std::shared_ptr<Async::ActionHandler> completion_forward_;
  std::shared_ptr<Async::ActionHandler> subscribed_;
  std::shared_ptr<SubscriptionReader> subscription_reader_;
  std::shared_ptr<ReportReader> report_reader_;
  std::unique_ptr<Subscription> subscription_;
  std::shared_ptr<AsyncSubscriptionReader> async_subscription_reader_;
  std::shared_ptr<AsyncReportReader> async_report_reader_;
  std::unique_ptr<AsyncSubscription> async_subscription_;
  Core::EntryPoint entry_;
  ViewSpec view_;
  Async::JobControl control_;
  PostOffice& post_office_;
  // Set once Completed has returned: a cancel that finds the end already under way returns
  // before it.
  std::promise<void> ended_;
  std::future<void> ended_future_ = ended_.get_future();
  bool started_ = false;
};

// An auto-subscription whose news reach `reader` (borrowed; it must outlive the result). The
// subscribe is started before this returns; a refusal inside the call is traced before it.
std::unique_ptr<AutoSubscription> StartAutoSubscription(const Core::EntryPoint& entry, PostOffice& post_office,
                                                        const ViewSpec& view, SubscriptionReader& reader);

namespace Details {

// A deleter that leaves the object to its owner.
struct null_deleter {
  template <typename T>
  void operator()(T* /*object*/) const noexcept {}
};

}  // namespace Details
}  // namespace Zud
