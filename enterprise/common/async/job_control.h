// Drives one performance of an action at a time: keeps its job, delivers a cancel to it and
// reports the outcome to the caller's handler exactly once. Lock-free, over one state word.
//
//   Async::JobControl control;                 // usually embedded, or on the stack
//   Async::WaitingHandler waiter(true);
//   control.Perform(action, waiter, nullptr);  // waiter may be told before this returns
//   Common::Error result = waiter.Wait(nullptr);
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/operation_description.h"

namespace Async {

// Perform, Cancel and the action's Completed may run on different threads at once. The caller's
// handler may free the job control from its Completed: once the run can end on another thread,
// no call here touches the object again. One Perform at a time; a second Perform or Completed
// for one run is reported as a logic error. Must be destroyed idle (state 0 or 3).
class JobControl final : public ActionHandler {
 public:
  enum : uint64_t {
    STATE_BEGIN = 0,
    STATE_RUNNING = 1,
    STATE_COMPLETED_EARLY = 2,
    STATE_CANCEL_SCHEDULED_WAIT_ALL = 3,
    STATE_CANCEL_DELIVERED = 4,
    STATE_COMPLETED_EARLY_CANCEL_PENDING = 5,
    STATE_CANCELLING_ON_RETURN = 6,
    STATE_COMPLETED_WHILE_CANCELLING_ON_RETURN = 7,
    STATE_CANCELLING = 8,
    STATE_COMPLETED_WHILE_CANCELLING = 9,
    STATE_FINISHING = 10,
  };
  static constexpr uint64_t kStateCount = 11;

  // Bit (to * 11 + from) set: the move is allowed. Built once, shared by every job control.
  using TransitionTable = std::array<uint8_t, 16>;
  static const TransitionTable& GetTransitionTable();

  class PerformExceptionDescription;
  class FinishExceptionDescription;

  JobControl();
  ~JobControl() override;

  // Starts one run of `action`; `handler` receives exactly one Completed, possibly before this
  // returns, possibly on another thread. `entity` (may be null) describes failures that the
  // action reports inside its Perform. A Common::Error thrown by the action's Perform becomes
  // the result 0xF90006; other exceptions propagate.
  void Perform(Action& action, ActionHandler& handler, const DescriptiveEntity* entity);

  // Cancels the current run or, when there is none, the next one. One canceller at a time
  // reaches the job; a Cancel that finds another one delivering returns at once.
  void Cancel();

  // For the performed action only.
  void Completed(const Common::Error& result) override;

  uint64_t GetNumber() const { return number_; }
  uint64_t GetState() const { return state_.load(); }

 private:
  static bool Allowed(uint64_t from, uint64_t to);
  // One compare-and-swap when the table allows the move; false otherwise.
  bool Move(uint64_t from, uint64_t to);
  // Moves `from` to `to`; a logic error (and the state set anyway) when that fails.
  void MoveOrReport(uint64_t from, uint64_t to, const char* expression);

  bool PreventiveCancel();
  void OnPerformFailed(const Common::Error& error);
  // Reads the job from `job_`: no other thread ends the run before this call moves the state.
  void OnPerformReturned();
  Common::Error AddDescriptionContext(const Common::Error& result) const;
  void StoreResult(Common::Error result);
  // Completed past its common case, a run that was still running: `state` was read last.
  [[gnu::noinline]] void CompletedOtherwise(const Common::Error& result, uint64_t state);
  // Ends the run: the caller has moved the state to 10 (or 3). No member is touched after the
  // state leaves 10. `result` must not be `result_`.
  void FinishRun(const Common::Error& result);
  // Ends the run with the stored result (0xF90001 when none was stored).
  void FinishStoredRun();
  static void SafeFinishRun(ActionHandler* handler, const Common::Error& result);

  // The states fit 32 bits; the flag shares their word's other half, which keeps a job
  // control at nine words.
  std::atomic<uint32_t> state_{STATE_BEGIN};
  bool has_result_ = false;
  const uint64_t number_;
  ActionHandler* handler_ = nullptr;
  const DescriptiveEntity* entity_ = nullptr;
  // The result kept for the thread that ends the run, when that is not the one reporting it.
  // `has_result_` says whether it holds one.
  Common::Error result_;
  std::shared_ptr<Job> job_;
};

class JobControl::PerformExceptionDescription final : public Detail::OperationExceptionDescription {
 protected:
  Common::String OperationName() const override;
};

class JobControl::FinishExceptionDescription final : public Detail::OperationExceptionDescription {
 protected:
  Common::String OperationName() const override;
};

}  // namespace Async
