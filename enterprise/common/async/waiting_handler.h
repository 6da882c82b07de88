// Handlers that a thread waits on for an action's result.
//
//   Async::JobControl control;
//   Async::WaitingHandler waiter(true);
//   control.Perform(action, waiter, nullptr);
//   Common::Error result = waiter.Wait(nullptr);
#pragma once
#include <memory>

#include "core/common/error.h"
#include "core/common/unix/event.h"
#include "enterprise/common/async/action.h"

namespace Async {

// Completed stores the result and signals; it touches nothing of the handler afterwards, so the
// waiting thread may free the handler as soon as Wait returns.
class WaitingHandler : public ActionHandler {
 public:
  // `automatic_reset`: each completion releases one Wait; otherwise every later Wait returns.
  explicit WaitingHandler(bool automatic_reset);
  void Completed(const Common::Error& result) override;
  // Asks the thread's synchronization callbacks once (with `job`, may be null), then blocks
  // until the completion has arrived; a copy of its result.
  Common::Error Wait(Job* job);

 private:
  Common::Event event_;
  Common::Error result_;
};

// A waiting handler with automatic reset, waited on with the job's shared pointer.
class Synchronizer : public ActionHandler {
 public:
  Synchronizer() : waiter_(true) {}
  void Completed(const Common::Error& result) override { waiter_.Completed(result); }
  Common::Error Wait(const std::shared_ptr<Job>& job) { return waiter_.Wait(job.get()); }

 private:
  WaitingHandler waiter_;
};

}  // namespace Async
