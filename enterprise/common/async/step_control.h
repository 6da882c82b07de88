// Runs a job's chain of asynchronous steps: each step's result goes to a step handler that
// starts the next step or returns the job's result, which is reported once.
//
//   auto control = std::make_shared<Async::StepControl>();   // held by the job
//   control->Setup(&caller, nullptr, &job);
//   control->PerformStep(first_action, &on_first_done);       // on_first_done starts the next
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/operation_description.h"
#include "enterprise/common/async/tail_recursion_controller.h"

namespace Async {

// Decides what follows a step. Handle either starts the next step (StepControl::PerformStep)
// and returns success, or returns the job's result without starting one.
class StepHandler {
 public:
  StepHandler() = default;
  StepHandler(const StepHandler&) = delete;
  StepHandler& operator=(const StepHandler&) = delete;
  virtual ~StepHandler() = default;

  virtual Common::Error Handle(const Common::Error& previous) = 0;
  // Whether Handle wants to see a failed step.
  virtual bool AcceptsFailure() const = 0;
};

// Always owned by a shared pointer. Step completions may arrive on any thread; synchronous ones
// are processed in a loop on the thread already processing, so a chain of any length keeps a
// constant stack depth. The completion handler is called exactly once, on the thread that
// processes the last step, possibly inside the first PerformStep.
class StepControl : public ActionHandler,
                    public std::enable_shared_from_this<StepControl>,
                    public TailRecursionController {
 public:
  StepControl();
  ~StepControl() override = default;

  // Once, before the first step. `completion` receives the job's result; `error_handler` (may
  // be null) receives failures the current handler does not accept; `entity` (may be null)
  // describes failures reported inside a step's Perform. All are borrowed.
  void Setup(ActionHandler* completion, StepHandler* error_handler, const DescriptiveEntity* entity);

  // Performs `action` (borrowed for the call) as the next step; `handler` (may be null: the
  // last step) receives its result.
  void PerformStep(Action& action, StepHandler* handler);
  void Cancel();
  // Ends the job with success at once.
  void CompleteSuccessfully();

  void Completed(const Common::Error& result) override;
  std::shared_ptr<void> GetSelf() override;
  void Process() override;

  class SafeStepCompletionDetails;

 private:
  // Completed of a step whose result its handler does not take: the job's end or the error
  // handler.
  [[gnu::noinline]] void CompletedUnhandled(const Common::Error& result);
  // Hands the step's result to its handler; `counter` is the step counter, kept alive by the
  // caller for the call.
  void HandleStep(std::atomic<uint64_t>& counter);
  // The handler's result for the stored step result, which it takes.
  Common::Error SafeHandleTaken(StepHandler& handler);
  // Moves the step counter and tells the running handler, if any, of the move.
  void CountMove();

  JobControl job_control_;
  ActionHandler* completion_handler_ = nullptr;
  StepHandler* error_step_handler_ = nullptr;
  Common::Error step_result_;
  std::shared_ptr<std::atomic<uint64_t>> step_counter_;
  StepHandler* current_step_handler_ = nullptr;
  const DescriptiveEntity* entity_ = nullptr;
  // While a handler runs in HandleStep: its flag, set (and this cleared) by the first step it
  // starts or the job's end. Touched by the thread handling the step, and by the ones its
  // step's completion reaches after that step started.
  bool* handling_moved_ = nullptr;
};

// Describes an error thrown by a step handler: 0xF90006 naming the operation "Step".
class StepControl::SafeStepCompletionDetails final : public Detail::OperationExceptionDescription {
 protected:
  Common::String OperationName() const override;
};

}  // namespace Async
