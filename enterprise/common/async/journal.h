// Actions recorded first and performed afterwards, in the order recorded, each after the
// previous one succeeded; recording may go on while a run is under way.
//
//   Async::Journal journal;
//   journal.Execute(open);
//   journal.BeginBranch(is_empty);           // true at run time: the run ends with success
//   journal.Execute(copy);
//   auto job = journal.Perform(handler);     // the journal may go before the run ends
#pragma once
#include <atomic>
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/action_executor.h"
#include "enterprise/common/async/action_sequence.h"
#include "enterprise/common/async/branching_action.h"
#include "enterprise/common/async/future.h"
#include "enterprise/common/async/wait_completion_handler.h"

namespace Async {

// An action that accepts further actions while it runs.
class Process : public Action {
 public:
  // Performed, completes with success once the current or next run has completed.
  virtual std::unique_ptr<Action> WaitCompletion() = 0;
  // Performed, completes with that run's result.
  virtual std::unique_ptr<Action> WaitResult() = 0;
  virtual void Execute(const std::shared_ptr<Action>& action) = 0;
  virtual void ExecuteFuture(const Future<std::unique_ptr<Action>>& future) = 0;
};

// Recording, branch points and Perform come from one thread or are serialized by the caller;
// runs complete on whatever thread completes their last step. The job Perform returns keeps
// the run's sequences and waiters alive, so the journal may be destroyed while a run goes on;
// the caller holds it until its handler has been called. Runs may overlap while the journal
// has no waiter; the waiters serve one run at a time.
class Journal : public Process, public ActionExecutor {
 public:
  Journal();
  ~Journal() override = default;

  // Runs the root sequence (as a cycle when IsCyclic), then tells the handler, then the
  // waiters of WaitCompletion, then those of WaitResult that exist at this call. Nothing
  // recorded: the handler gets success at once and the job is empty. With waiters, a Perform
  // before the previous run has told its handler is a logic error: its handler gets 0xF90001
  // at once and the job is empty.
  std::shared_ptr<Job> Perform(ActionHandler& handler) override;
  // Its job ignores Cancel.
  std::unique_ptr<Action> WaitCompletion() override;
  // Its job can be cancelled.
  std::unique_ptr<Action> WaitResult() override;
  // Records at the end of the current sequence; an empty pointer is ignored.
  void Execute(const std::shared_ptr<Action>& action) override;
  // The future's action is looked up only when the run reaches it.
  void ExecuteFuture(const Future<std::unique_ptr<Action>>& future) override;
  virtual bool IsCyclic() const { return false; }

  // Runs `action` when `condition` yields true at that moment; the run goes on either way.
  void ExecuteIf(const Condition& condition, const std::shared_ptr<Action>& action);
  // Everything recorded from now on runs only when `condition` yields false at run time;
  // true ends the run with success (a cyclic journal: ends the cycle with success).
  void BeginBranch(const Condition& condition);

 private:
  struct SequenceTree;

  // Makes a new sequence current and returns the previous current one.
  std::shared_ptr<ActionSequence> OpenSequence();

  // The root and every branch sequence; each run's job shares it.
  std::shared_ptr<SequenceTree> sequences_;
  std::shared_ptr<ActionSequence> current_;
  std::shared_ptr<WaitCompletionHandler> completion_waiter_;
  std::shared_ptr<WaitCompletionHandler> result_waiter_;
  // True from a Perform that links the waiters until its run reaches the caller's handler.
  std::shared_ptr<std::atomic<bool>> waiters_busy_;
};

// A journal that performs its recorded actions over and over, until a failure, a cancel or a
// branch point whose condition holds.
class CyclicJournal : public Journal {
 public:
  bool IsCyclic() const override { return true; }
};

}  // namespace Async
