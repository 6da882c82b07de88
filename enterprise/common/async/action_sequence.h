// Actions that run appended actions one after another: a sequence ends after its last action,
// a cycle starts again at its first; the first failure ends either.
//
//   Async::ActionSequence sequence;
//   sequence.Execute(first);
//   sequence.Execute(second);               // starts when `first` has succeeded
//   auto job = sequence.Perform(handler);   // handler: success, or the first failure
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/action_executor.h"

namespace Async {

// Performing runs every action appended so far, and those appended while the job runs, in
// order, each once the previous one succeeded. The handler gets success after the last action,
// the first failure otherwise, or success for a stop marker: 0xF9000E anywhere in the error's
// chain ends a sequence or a cycle, 0xF9000F a cycle. A failure an action reports inside its
// own Perform comes wrapped in 0xF90004 naming the job. With no actions the handler gets
// success at once and no job is returned. Actions that complete inside their Perform run in a
// loop at constant stack depth. Appending and performing are not thread-safe against each
// other; completions may arrive on any thread, and the next action runs on that thread. The
// caller holds the job until its handler has been called.
class ActionSequence : public Action, public ActionExecutor {
 public:
  ActionSequence() = default;
  ~ActionSequence() override = default;

  // As a cycle when IsCyclic says so.
  std::shared_ptr<Job> Perform(ActionHandler& handler) override;
  // Appends; an empty pointer is ignored.
  void Execute(const std::shared_ptr<Action>& action) override;
  virtual bool IsCyclic() const { return false; }

  // As a cycle, whatever IsCyclic says.
  std::shared_ptr<Job> PerformCyclic(ActionHandler& handler);

  class ActionSequenceJob;

 private:
  // An action stays where it is when the list grows: the list holds pointers to the actions.
  using ActionList = std::vector<std::shared_ptr<Action>>;

  std::shared_ptr<Job> Start(ActionHandler& handler, bool cyclic);

  std::shared_ptr<ActionList> list_;
};

// A sequence that starts again at its first action after its last one, until a failure, a
// cancel or a stop marker.
class ActionCycle : public ActionSequence {
 public:
  bool IsCyclic() const override { return true; }
};

// An action that completes at once with 0xF9000F each time: it ends an enclosing cycle.
std::shared_ptr<Action> MakeStopCycleAction();
// An action that completes at once with success.
std::shared_ptr<Action> MakeNullAction();

}  // namespace Async
