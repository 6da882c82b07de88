// A completion handler that hands each completion on to its target and then releases the
// parties waiting for that completion through its wait actions.
//
//   Async::WaitCompletionHandler waiter;
//   waiter.SetTarget(&caller);
//   auto wait = waiter.MakeWaitAction();       // performed: completes after the work has
//   auto job = work.Perform(waiter);           // completed and `caller` has been told
#pragma once
#include <atomic>
#include <memory>

#include "core/common/error.h"
#include "core/common/unix/mutex.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/delegating_action_handler.h"
#include "enterprise/common/async/gateway.h"

namespace Async {

// Serves one completion to its waiters: the first Completed releases them, later ones only
// reach the target. Wait actions may be made and performed on any thread, also during the
// completion; the handler must not be completed while it is being constructed or set up.
class WaitCompletionHandler : public DelegatingActionHandler {
 public:
  class Logic;

  WaitCompletionHandler();
  ~WaitCompletionHandler() override = default;

  // The target hears of the completion first; then the waiters are released on this thread
  // (or where the gate hands them on).
  void Completed(const Common::Error& result) override;

  // With propagation a wait reports the completion's error instead of success.
  void SetPropagateResult(bool propagate);

  // Performed, completes once the first completion has happened: at once when it already has.
  // When the logic is gone (no waiter left after the completion) it is an action that
  // completes with success at once. Owned by the caller; may outlive the handler.
  std::unique_ptr<Action> MakeWaitAction();
  // The same, with a job that ignores Cancel.
  std::unique_ptr<Action> MakeUncancellableWaitAction();

  // The logic while anything holds it, else empty.
  std::shared_ptr<Logic> LockLogic();

 private:
  std::shared_ptr<Logic> current_logic_;
  std::weak_ptr<Logic> logic_reference_;
  Common::Mutex mutex_;
  bool propagate_ = false;
};

// The waiting side of one completion: a gate held exclusively until the completion, which
// stores the result and gives the gate back.
class WaitCompletionHandler::Logic final : public ActionHandler {
 public:
  class ResultPropagator;

  Logic();
  ~Logic() override = default;

  // Stores `result` and admits every waiter, in the order they came.
  void Completed(const Common::Error& result) override;
  // A wait for `handler` (borrowed until it has been called); the returned job keeps the
  // admitted flag until it is released.
  std::shared_ptr<Job> Wait(ActionHandler& handler);

  void SetPropagate(bool propagate) { propagate_.store(propagate); }
  // Success until the completion, then its error.
  Common::Error GetResult();

 private:
  std::shared_ptr<Job> WaitShared(ActionHandler& handler);

  Gateway::FlagSlot flag_;
  Gateway gate_;
  std::atomic<bool> propagate_{false};
  // Guards `result_`: a cancelled propagating wait may read it while the completion writes it.
  Common::Mutex result_mutex_;
  Common::Error result_;
};

// Reports the logic's stored result to a waiter, whatever its own capture reports.
class WaitCompletionHandler::Logic::ResultPropagator final : public ActionHandler {
 public:
  // Both borrowed: the wait keeps the logic alive, the waiter its handler.
  ResultPropagator(ActionHandler& waiter, Logic& logic) : waiter_(waiter), logic_(&logic) {}
  void Completed(const Common::Error& result) override;

 private:
  ActionHandler& waiter_;
  Logic* logic_;
};

}  // namespace Async
