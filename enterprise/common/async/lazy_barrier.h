// Starts actions as they are handed over, lets them run at the same time, and lets one party
// wait, asynchronously, until every started action has completed. The first failure becomes
// the result and cancels the actions still running.
//
//   Async::LazyBarrier barrier;
//   barrier.Execute(first);                 // started at once
//   barrier.Execute(second);
//   auto job = barrier.Perform(handler);    // handler: success or the first failure, once
//                                           // both have completed; the barrier is empty again
#pragma once
#include <cstdint>
#include <list>
#include <memory>

#include "core/common/error.h"
#include "core/common/unix/mutex.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/job_control.h"

namespace Async {

// The barrier object belongs to one thread at a time; completions of its actions may arrive
// on any thread. The job that Perform or CancelAndWait hands out is held by the waiting party
// until its handler has been called.
class LazyBarrier {
 public:
  class BarrierJob;

  LazyBarrier() = default;
  LazyBarrier(const LazyBarrier&) = delete;
  LazyBarrier& operator=(const LazyBarrier&) = delete;
  // With a job: cancels it and blocks until every action has completed.
  ~LazyBarrier();

  // Starts `action` (borrowed for the call) in the current job, made first when there is none;
  // the job's result so far. After a failure nothing is started: success while actions still
  // run, the failure once none does.
  Common::Error Execute(Action& action);
  // Hands the current job over; `handler` gets its result once all its actions have completed,
  // at once when none runs. No job: success at once and an empty pointer.
  std::shared_ptr<Job> Perform(ActionHandler& handler);
  // Hands the current job over and cancels it; `handler` gets success once its actions have
  // completed, or the result at once when none runs. No job: success at once, empty pointer.
  std::shared_ptr<Job> CancelAndWait(ActionHandler& handler);

 private:
  std::shared_ptr<BarrierJob> TakeJob();

  std::shared_ptr<BarrierJob> job_;
};

// Owned by shared pointers. Its lock guards the lists, the count, the result and the waiters;
// no handler is called and no job control cancelled while it is held.
class LazyBarrier::BarrierJob final : public BaseJob, public std::enable_shared_from_this<BarrierJob> {
 public:
  class OneActionHandler;

  BarrierJob() = default;
  ~BarrierJob() override = default;

  // The localized text of a barrier job, at this function.
  WorkDescription Describe() const override;
  // Cancels the running actions; the result becomes 0xF90002 unless it is a failure already.
  void Cancel() override;

 private:
  friend class LazyBarrier;
  using HandlerList = std::list<std::unique_ptr<OneActionHandler>>;

  Common::Error Start(Action& action);
  // Stores the waiter while actions run; otherwise reports the result to it now.
  void Wait(ActionHandler& handler, bool cancel_waiter);
  void OnActionCompleted(OneActionHandler& handler, const Common::Error& result);

  Common::Mutex mutex_;
  uint32_t running_count_ = 0;
  HandlerList running_;
  std::shared_ptr<HandlerList> cancelled_;
  Common::Error result_;
  ActionHandler* perform_waiter_ = nullptr;
  ActionHandler* cancel_waiter_ = nullptr;
};

// Performs one action for the barrier job, which it refers to by plain pointer.
class LazyBarrier::BarrierJob::OneActionHandler final : public ActionHandler {
 public:
  explicit OneActionHandler(BarrierJob& job) : job_(&job) {}
  void Completed(const Common::Error& result) override;
  void Cancel() { control_.Cancel(); }

 private:
  friend class BarrierJob;

  BarrierJob* job_;
  JobControl control_;
  HandlerList::iterator node_;
};

}  // namespace Async
