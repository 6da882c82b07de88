/*
 * Releases waiters through a gate whose exclusive flag is held until the first completion. The
 * handler owns the logic until then and afterwards keeps a weak reference, so wait actions and
 * their jobs decide how long it lives. Waits queue as shared captures of the gate, which giving
 * the flag back admits.
 */
#include "enterprise/common/async/wait_completion_handler.h"

#include <utility>

#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/cancel_disabling_action.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/detail/keep_alive.h"

namespace Async {

WaitCompletionHandler::WaitCompletionHandler() {
  current_logic_ = std::make_shared<Logic>();
  current_logic_->SetPropagate(propagate_);
  logic_reference_ = current_logic_;
}

void WaitCompletionHandler::Completed(const Common::Error& result) {
  // Taken before the target is called: a second completion finds null and stops at the target, and
  // after that call this method uses just the local pointer.
  const std::shared_ptr<Logic> logic = std::move(current_logic_);
  current_logic_.reset();
  DelegatingActionHandler::Completed(result);
  if (logic) logic->Completed(result);
}

void WaitCompletionHandler::SetPropagateResult(bool propagate) {
  propagate_ = propagate;
  if (const std::shared_ptr<Logic> logic = LockLogic()) logic->SetPropagate(propagate);
}

std::shared_ptr<WaitCompletionHandler::Logic> WaitCompletionHandler::LockLogic() {
  Common::ScopedLock guard(mutex_);
  return logic_reference_.lock();
}

std::unique_ptr<Action> WaitCompletionHandler::MakeWaitAction() {
  std::shared_ptr<Logic> logic = LockLogic();
  if (!logic) return MakeSuccessAction();
  // The job of each wait also owns the logic, so the logic lives while a job of it is held.
  auto wait = [logic](ActionHandler& handler) {
    return Detail::KeepAlive([&] { return logic->Wait(handler); }, logic);
  };
  return std::make_unique<Detail::ActionAdaptor<decltype(wait), std::shared_ptr<Logic>>>(std::move(wait), logic);
}

std::unique_ptr<Action> WaitCompletionHandler::MakeUncancellableWaitAction() { return DisableCancel(MakeWaitAction()); }

// `flag_` is declared before `gate_`, so it already exists when the gate receives it.
WaitCompletionHandler::Logic::Logic() : gate_(flag_) {}

void WaitCompletionHandler::Logic::Completed(const Common::Error& result) {
  {
    Common::ScopedLock guard(result_mutex_);
    result_ = result;
  }
  // Stored before the gate opens, so every admitted waiter sees it.
  Gateway::FlagSlot flag = std::move(flag_);
  flag_.reset();
  // Given back through the local, so `flag_` is already empty when waiters run.
  flag.reset();
}

Common::Error WaitCompletionHandler::Logic::GetResult() {
  Common::ScopedLock guard(result_mutex_);
  return result_;
}

std::shared_ptr<Job> WaitCompletionHandler::Logic::Wait(ActionHandler& handler) {
  // Read once per wait; a later SetPropagate does not alter a wait already begun.
  if (!propagate_.load()) return WaitShared(handler);
  auto propagator = std::make_shared<ResultPropagator>(handler, *this);
  return Detail::KeepAlive([&] { return WaitShared(*propagator); }, propagator);
}

std::shared_ptr<Job> WaitCompletionHandler::Logic::WaitShared(ActionHandler& handler) {
  auto slot = std::make_shared<Gateway::FlagSlot>();
  return Detail::KeepAlive([&] { return gate_.CaptureShared(*slot, handler); }, slot);
}

void WaitCompletionHandler::Logic::ResultPropagator::Completed(const Common::Error&) {
  // A capture cancelled before the completion therefore still reports success.
  waiter_.Completed(logic_->GetResult());
}

}  // namespace Async
