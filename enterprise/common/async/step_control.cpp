#include "enterprise/common/async/step_control.h"

#include <utility>

#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/async/error.h"

namespace Async {

Common::String StepControl::SafeStepCompletionDetails::OperationName() const {
  const char16_t* text = Common::LookupLocalizedText(Common::Texts::kAsyncStepOperation);
  return text != nullptr ? Common::String(text) : Common::String();
}

namespace {

// A step handler's run in HandleStep, on the calling thread's stack. A step its handler starts,
// or the job's end, marks it: the step control may be gone once the handler returns.
struct Handling {
  const StepControl* control;
  Handling* outer;
  bool moved;
};

thread_local Handling* t_handling = nullptr;

class HandlingScope {
 public:
  explicit HandlingScope(const StepControl& control) : frame_{&control, t_handling, false} { t_handling = &frame_; }
  ~HandlingScope() { t_handling = frame_.outer; }
  HandlingScope(const HandlingScope&) = delete;
  HandlingScope& operator=(const HandlingScope&) = delete;
  bool Moved() const { return frame_.moved; }

 private:
  Handling frame_;
};

// One step of the counter, marking the handler's run of `control` on this thread. The moves
// follow one another (a step starts, completes, and its handler starts the next), each on a
// thread that has seen the one before, so a load and a store make the increment without a
// read-modify-write.
void CountStep(const StepControl& control, std::atomic<uint64_t>& counter) {
  counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  for (Handling* frame = t_handling; frame != nullptr; frame = frame->outer) {
    if (frame->control == &control) {
      frame->moved = true;
      return;
    }
  }
}

}  // namespace

StepControl::StepControl() : TailRecursionController(/*hold_in_every_loop=*/false), step_counter_(std::make_shared<std::atomic<uint64_t>>(0)) {}

void StepControl::Setup(ActionHandler* completion, StepHandler* error_handler, const DescriptiveEntity* entity) {
  completion_handler_ = completion;
  error_step_handler_ = error_handler;
  entity_ = entity;
}

void StepControl::PerformStep(Action& action, StepHandler* handler) {
  CountStep(*this, *step_counter_);
  current_step_handler_ = handler;
  job_control_.Perform(action, *this, entity_);
}

void StepControl::Cancel() { job_control_.Cancel(); }

void StepControl::CompleteSuccessfully() {
  CountStep(*this, *step_counter_);
  completion_handler_->Completed(Common::Success);
}

void StepControl::Completed(const Common::Error& result) {
  // Most steps succeed into an empty result: nothing to copy.
  if (result.GetHead() != nullptr || step_result_.GetHead() != nullptr) step_result_ = result;
  StepHandler* const handler = current_step_handler_;
  if (handler != nullptr && (result.IsSuccess() || handler->AcceptsFailure())) {
    Continue();
    return;
  }
  CountStep(*this, *step_counter_);
  if (result.IsFailure() && error_step_handler_ != nullptr) {
    current_step_handler_ = error_step_handler_;
    // The counter outlives this object when the completion handler frees the job.
    const std::shared_ptr<std::atomic<uint64_t>> counter = step_counter_;
    HandleStep(*counter);
    return;
  }
  current_step_handler_ = nullptr;
  completion_handler_->Completed(result);
}

std::shared_ptr<void> StepControl::GetSelf() { return shared_from_this(); }

// The object may be gone when HandleStep returns: the handler's next step may end the job on
// another thread.
void StepControl::Process() { HandleStep(*step_counter_); }

namespace {

// The handler's result, or the error it threw described as the step's.
Common::Error SafeHandle(StepHandler& handler, const Common::Error& previous) {
  try {
    return handler.Handle(previous);
  } catch (const Common::Error& thrown) {
    const StepControl::SafeStepCompletionDetails description;
    return SafeOperationDescription(description).DescribeException(thrown);
  }
}

}  // namespace

void StepControl::HandleStep(std::atomic<uint64_t>& counter) {
  // Only a step started or the job ended by the handler moves the counter: those are ordered
  // after this read by the run that handed the step here.
  const uint64_t before = counter.load();
  StepHandler* const handler = std::exchange(current_step_handler_, nullptr);
  if (handler == nullptr) {
    if (step_result_.GetHead() != nullptr) step_result_ = Common::Error();
    return;
  }
  // The step's result is taken out first, since the handler's next step may store its own; an
  // empty one needs no move.
  const HandlingScope handling(*this);
  Common::Error result =
      step_result_.GetHead() == nullptr ? SafeHandle(*handler, Common::Success) : SafeHandleTaken(*handler);
  // A step started or the job ended on this thread may have ended the object already: nothing
  // of it is read then. Otherwise it lives, and the counter tells of a move elsewhere.
  if (handling.Moved() || counter.load() != before) {
    // The handler started the next step or ended the job; that path reports.
    if (result.IsFailure()) {
      Common::SafeAssert("stepResult == Common::Success && \"Logic broken\"", "step_control", __LINE__);
    }
    return;
  }
  if (result.GetCode() == kStepsFinishedCode) result = Common::Success;
  completion_handler_->Completed(result);
}

Common::Error StepControl::SafeHandleTaken(StepHandler& handler) {
  const Common::Error previous = std::move(step_result_);
  return SafeHandle(handler, previous);
}

}  // namespace Async
