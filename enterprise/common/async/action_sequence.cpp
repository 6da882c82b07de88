#include "enterprise/common/async/action_sequence.h"

#include <utility>

#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/tail_recursion_controller.h"

namespace Async {

// One run over the shared list. Its position is an index: the list may grow while it runs.
class ActionSequence::ActionSequenceJob final : public BaseJob,
                                                private ActionHandler,
                                                private TailRecursionController,
                                                public std::enable_shared_from_this<ActionSequenceJob> {
 public:
  ActionSequenceJob(ActionHandler& outer, std::shared_ptr<ActionList> list, bool cyclic)
      : TailRecursionController(/*hold_in_every_loop=*/false), outer_(outer), list_(std::move(list)), cyclic_(cyclic) {}

  void Cancel() override { step_control_.Cancel(); }
  // The first step, on the calling thread.
  void Begin() { ProcessLoop(); }

 private:
  std::shared_ptr<void> GetSelf() override { return shared_from_this(); }
  // The job ends only in Completed: in a pass, once the step's job control may end the run
  // elsewhere, nothing here touches the job.
  void Process() override { PerformStep(); }
  void PerformStep();
  void Completed(const Common::Error& error) override;

  ActionHandler& outer_;
  const std::shared_ptr<ActionList> list_;
  const bool cyclic_;
  size_t position_ = 0;
  JobControl step_control_;
};

void ActionSequence::ActionSequenceJob::PerformStep() {
  // The action itself, not its element: the list may grow while the action runs.
  Action& action = *(*list_)[position_];
  step_control_.Perform(action, *this, this);
}

void ActionSequence::ActionSequenceJob::Completed(const Common::Error& error) {
  if (error.IsSuccess()) {
    ++position_;
    if (position_ < list_->size()) {
      Continue();
      return;
    }
    if (cyclic_) {
      position_ = 0;
      Continue();
      return;
    }
    outer_.Completed(Common::Success);
    return;
  }
  if (ChainHoldsCode(error, kSequenceEndCode) || (cyclic_ && ChainHoldsCode(error, kCyclicSequenceEndCode))) {
    outer_.Completed(Common::Success);
    return;
  }
  outer_.Completed(error);
}

void ActionSequence::Execute(const std::shared_ptr<Action>& action) {
  if (!action) return;
  if (!list_) list_ = std::make_shared<ActionList>();
  list_->push_back(action);
}

std::shared_ptr<Job> ActionSequence::Perform(ActionHandler& handler) { return Start(handler, IsCyclic()); }

std::shared_ptr<Job> ActionSequence::PerformCyclic(ActionHandler& handler) { return Start(handler, true); }

std::shared_ptr<Job> ActionSequence::Start(ActionHandler& handler, bool cyclic) {
  if (!list_ || list_->empty()) return CompleteImmediatelyWithSuccess(handler);
  auto job = std::make_shared<ActionSequenceJob>(handler, list_, cyclic);
  job->Begin();
  return job;
}

std::shared_ptr<Action> MakeStopCycleAction() { return MakeImmediateResultAction(CyclicSequenceEndError::Get()); }

std::shared_ptr<Action> MakeNullAction() { return MakeSuccessAction(); }

}  // namespace Async
