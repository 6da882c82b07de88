/*
 * Runs actions side by side and reports to one waiter when the last of them has completed. Execute
 * makes a job on demand, and the job gives each action a handler with its own job control.
 * Completions return through OnActionCompleted, which lowers a count and keeps the first failure.
 * Perform and CancelAndWait detach the job, so the next Execute begins with a fresh one. Actions,
 * cancels and waiters are called outside the job's lock, because such a call may complete an
 * action and come back for that lock.
 */
#include "enterprise/common/async/lazy_barrier.h"

#include <iterator>
#include <utility>

#include "core/common/localized_text.h"
#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/waiting_handler.h"

namespace Async {

// The handlers refer to the job by plain pointer, so it has to outlive its actions. Blocking also
// keeps the lambda, control and waiter on this stack valid until the run ends.
LazyBarrier::~LazyBarrier() {
  if (!job_) return;
  auto cancel_and_wait = [this](ActionHandler& handler) { return CancelAndWait(handler); };
  ActionRefAdaptor<decltype(cancel_and_wait)> action(cancel_and_wait);
  JobControl control;
  WaitingHandler waiter(true);
  control.Perform(action, waiter, nullptr);
  waiter.Wait(nullptr);
}

std::shared_ptr<LazyBarrier::BarrierJob> LazyBarrier::TakeJob() {
  std::shared_ptr<BarrierJob> job = std::move(job_);
  job_.reset();
  return job;
}

Common::Error LazyBarrier::Execute(Action& action) {
  if (!job_) job_ = std::make_shared<BarrierJob>();
  // Holds the job through Start, which takes its lock again after performing the action.
  const std::shared_ptr<BarrierJob> job = job_;
  return job->Start(action);
}

std::shared_ptr<Job> LazyBarrier::Perform(ActionHandler& handler) {
  std::shared_ptr<BarrierJob> job = TakeJob();
  if (!job) return CompleteImmediatelyWithSuccess(handler);
  job->Wait(handler, false);
  return job;
}

std::shared_ptr<Job> LazyBarrier::CancelAndWait(ActionHandler& handler) {
  std::shared_ptr<BarrierJob> job = TakeJob();
  if (!job) return CompleteImmediatelyWithSuccess(handler);
  job->Cancel();
  job->Wait(handler, true);
  return job;
}

WorkDescription LazyBarrier::BarrierJob::Describe() const {
  const char16_t* text = Common::LookupLocalizedText(Common::Texts::kAsyncLazyBarrierJob);
  return MakeWorkDescription(text != nullptr ? Common::String(text) : Common::String(), COMMON_ERROR_LOCATION());
}

Common::Error LazyBarrier::BarrierJob::Start(Action& action) {
  OneActionHandler* handler = nullptr;
  {
    Common::ScopedLock guard(mutex_);
    if (result_.IsFailure()) return running_.empty() ? result_ : Common::Success;
    // Once listed, the handler can be cancelled by another action's failure before its Perform
    // below; the control then applies that cancel to the coming run.
    running_.push_back(std::make_unique<OneActionHandler>(*this));
    handler = running_.back().get();
    handler->node_ = std::prev(running_.end());
    ++running_count_;
  }
  // The action may complete, and its handler be destroyed, before this returns.
  handler->control_.Perform(action, *handler, this);
  Common::ScopedLock guard(mutex_);
  return result_;
}

void LazyBarrier::BarrierJob::Wait(ActionHandler& handler, bool cancel_waiter) {
  Common::Error result;
  {
    Common::ScopedLock guard(mutex_);
    // Stored only while actions run, so exactly one of the last completion and this call
    // reports to the waiter.
    if (running_count_ != 0) {
      (cancel_waiter ? cancel_waiter_ : perform_waiter_) = &handler;
      return;
    }
    result = result_;
  }
  handler.Completed(result);
}

void LazyBarrier::BarrierJob::Cancel() {
  std::shared_ptr<HandlerList> moved;
  {
    Common::ScopedLock guard(mutex_);
    if (running_.empty()) return;
    // The count is left alone, since moved actions are still awaited. A second call finds running_
    // empty and returns, so cancelled_ is not replaced.
    moved = std::make_shared<HandlerList>();
    moved->splice(moved->end(), running_);
    cancelled_ = moved;
    if (result_.IsSuccess()) result_ = MakeCancelledError(COMMON_ERROR_LOCATION());
  }
  // Completions meanwhile leave the moved list alone; it owns its handlers until the job goes.
  for (const std::unique_ptr<OneActionHandler>& handler : *moved) handler->Cancel();
}

void LazyBarrier::BarrierJob::OneActionHandler::Completed(const Common::Error& result) {
  // May destroy this handler: nothing of it is used afterwards.
  job_->OnActionCompleted(*this, result);
}

void LazyBarrier::BarrierJob::OnActionCompleted(OneActionHandler& handler, const Common::Error& result) {
  const std::shared_ptr<BarrierJob> self = shared_from_this();
  const Common::Error error = result;
  bool first_failure = false;
  ActionHandler* waiter = nullptr;
  Common::Error waiter_result;
  bool last = false;
  {
    Common::ScopedLock guard(mutex_);
    // Cancel moves all handlers at once and leaves a failure that stops Start from adding more, so
    // a non-empty list still contains this node.
    if (!running_.empty()) running_.erase(handler.node_);  // destroys the handler
    if (error.IsFailure() && result_.IsSuccess()) {
      result_ = error;
      first_failure = true;
    }
    --running_count_;
    if (running_count_ == 0) {
      last = true;
      // Taken in this hold of the lock: a waiter that comes later finds the count at 0 and
      // reports for itself.
      if (cancel_waiter_ != nullptr) {
        waiter = std::exchange(cancel_waiter_, nullptr);
        perform_waiter_ = nullptr;
      } else if (perform_waiter_ != nullptr) {
        waiter = std::exchange(perform_waiter_, nullptr);
        waiter_result = result_;
      }
    }
  }
  // Two actions, the first fails with E: the count drops from 2 to 1, result_ becomes E and Cancel
  // reaches the second. Its completion brings the count to 0, and a waiter from Perform gets E.
  if (!last || waiter == nullptr) {
    if (first_failure) Cancel();
    return;
  }
  waiter->Completed(waiter_result);
}

}  // namespace Async
