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

// One step of the counter. Its moves follow one another (a step starts, completes, and its
// handler starts the next), each on a thread that has seen the one before, so a load and a
// store make the increment without a read-modify-write.
void CountStep(std::atomic<uint64_t>& counter) {
  counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

}  // namespace

void StepControl::CountMove() {
  CountStep(*step_counter_);
  // The handler's run sees the move: its step control may be gone once the handler returns.
  if (bool* const moved = std::exchange(handling_moved_, nullptr)) *moved = true;
}

StepControl::StepControl()
    : TailRecursionController(/*hold_in_every_loop=*/false),
      step_counter_(std::make_shared<std::atomic<uint64_t>>(0)) {}

void StepControl::Setup(ActionHandler* completion, StepHandler* error_handler, const DescriptiveEntity* entity) {
  completion_handler_ = completion;
  error_step_handler_ = error_handler;
  entity_ = entity;
}

void StepControl::PerformStep(Action& action, StepHandler* handler) {
  CountMove();
  current_step_handler_ = handler;
  job_control_.Perform(action, *this, entity_);
}

void StepControl::Cancel() { job_control_.Cancel(); }

void StepControl::CompleteSuccessfully() {
  CountMove();
  completion_handler_->Completed(Common::Success);
}

void StepControl::Completed(const Common::Error& result) {
  // Most steps succeed into an empty result: nothing to copy.
  if (result.GetHead() != nullptr || step_result_.GetHead() != nullptr) [[unlikely]] {
    step_result_ = result;
  }
  StepHandler* const handler = current_step_handler_;
  if (handler != nullptr && (result.IsSuccess() || handler->AcceptsFailure())) {
    Continue();
    return;
  }
  CompletedUnhandled(result);
}

void StepControl::CompletedUnhandled(const Common::Error& result) {
  CountMove();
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

// The handler's result, or the error it threw described as the step's. Made inline: each step
// runs it.
[[gnu::always_inline]] inline Common::Error SafeHandle(StepHandler& handler, const Common::Error& previous) {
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
  bool moved = false;
  // Leaves the flag to nobody when the handler's run ends unmoved, by a throw too.
  class Handling {
   public:
    Handling(bool*& slot, bool& moved) : slot_(slot), moved_(moved) { slot_ = &moved_; }
    ~Handling() {
      if (!moved_) slot_ = nullptr;
    }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

   private:
    bool*& slot_;
    bool& moved_;
  };
  Common::Error result = [&] {
    const Handling handling(handling_moved_, moved);
    return step_result_.GetHead() == nullptr ? SafeHandle(*handler, Common::Success) : SafeHandleTaken(*handler);
  }();
  // A step started or the job ended by the handler may have ended the object already: nothing
  // of it is touched then. Otherwise it lives, and the counter tells of a move elsewhere.
  if (moved) {
    if (result.IsFailure()) {
      Common::SafeAssert("stepResult == Common::Success && \"Logic broken\"", "step_control", __LINE__);
    }
    return;
  }
  if (counter.load() != before) {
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
