// A job whose Cancel returns only after the wrapped action's completion has been delivered.
//
//   Async::Detail::BasicSyncCancelAction stoppable(activity_action);
//   auto job = control.Perform(stoppable, handler, nullptr);
//   ... job->Cancel();  // the handler has returned from its Completed by now
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/job_control.h"

namespace Async {
namespace Detail {
std::shared_ptr<Job> PerformSyncCancel(Action& action, ActionHandler& outer);
}  // namespace Detail

// Owned by a shared pointer. Any number of threads may Cancel at once; each returns after the
// outer handler's Completed has returned, except a Cancel from inside that Completed, which
// cancels and returns at once. A wrapped action that never completes keeps its cancellers
// waiting.
class SyncCancelJob final : public BaseJob, public ActionHandler, public std::enable_shared_from_this<SyncCancelJob> {
 public:
  // The sync word's fixed values; any other value is the event of a thread waiting in Cancel.
  enum : uintptr_t { kRunning = 0, kCompleting = 1, kCompleted = 2 };

  explicit SyncCancelJob(ActionHandler& outer) : outer_(&outer) {}

  // The localized text for a sync-cancel job, at this function.
  WorkDescription Describe() const override;
  void Cancel() override;
  void Completed(const Common::Error& result) override;

 private:
  friend std::shared_ptr<Job> Detail::PerformSyncCancel(Action& action, ActionHandler& outer);

  JobControl control_;
  ActionHandler* outer_;
  std::atomic<uintptr_t> sync_{kRunning};
  // The thread calling the outer handler, set before that call.
  std::atomic<std::thread::id> completing_thread_{};
};

namespace Detail {

// Performs `action` (borrowed for the call) inside a new sync-cancel job reporting to `outer`.
std::shared_ptr<Job> PerformSyncCancel(Action& action, ActionHandler& outer);

// Performs the inner action (borrowed; copies share it) inside a new sync-cancel job.
class BasicSyncCancelAction final : public Action {
 public:
  explicit BasicSyncCancelAction(Action& inner) : inner_(&inner) {}
  BasicSyncCancelAction(const BasicSyncCancelAction& other) : Action(), inner_(other.inner_) {}
  std::shared_ptr<Job> Perform(ActionHandler& handler) override { return PerformSyncCancel(*inner_, handler); }

 private:
  Action* inner_;
};

// The same for an action made of a callable `std::shared_ptr<Job>(ActionHandler&)`.
template <typename Callable>
class SyncCancelAction final : public Action {
 public:
  explicit SyncCancelAction(Callable callable) : callable_(std::move(callable)) {}
  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    ActionRefAdaptor<Callable> inner(callable_);
    return PerformSyncCancel(inner, handler);
  }

 private:
  Callable callable_;
};

}  // namespace Detail
}  // namespace Async
