#include "enterprise/common/async/journal.h"

#include <utility>

#include "enterprise/common/async/detail/keep_alive.h"

namespace Async {
namespace {

struct RootOwnership {
  std::shared_ptr<ActionSequence> previous_root;
  std::shared_ptr<ActionSequence> branch;
};

}  // namespace

Journal::Journal() {
  OpenSequence();
  root_ = current_;
}

std::shared_ptr<ActionSequence> Journal::OpenSequence() {
  auto fresh = std::make_shared<ActionSequence>();
  if (root_) {
    // The root pointer also owns every branch sequence, so each lives as long as the root.
    auto ownership = std::make_shared<RootOwnership>(RootOwnership{root_, fresh});
    ActionSequence* const root = root_.get();
    root_ = std::shared_ptr<ActionSequence>(std::move(ownership), root);
  }
  return std::exchange(current_, std::move(fresh));
}

void Journal::Execute(const std::shared_ptr<Action>& action) {
  const std::shared_ptr<ActionSequence> current = current_;
  current->Execute(action);
}

void Journal::ExecuteFuture(const Future<std::unique_ptr<Action>>& future) {
  Execute(std::make_shared<Detail::FutureActionAdaptor<Future<std::unique_ptr<Action>>>>(future));
}

void Journal::ExecuteIf(const Condition& condition, const std::shared_ptr<Action>& action) {
  current_->Execute(std::make_shared<BranchingAction>(condition, action, MakeNullAction()));
}

void Journal::BeginBranch(const Condition& condition) {
  std::shared_ptr<Action> finish = IsCyclic() ? MakeStopCycleAction() : MakeNullAction();
  const std::shared_ptr<ActionSequence> previous = OpenSequence();
  previous->Execute(std::make_shared<BranchingAction>(condition, std::move(finish), current_));
}

std::shared_ptr<Job> Journal::Perform(ActionHandler& handler) {
  ActionHandler* next = &handler;
  if (completion_waiter_) {
    completion_waiter_->SetTarget(next);
    next = completion_waiter_.get();
  }
  if (result_waiter_) {
    result_waiter_->SetTarget(next);
    next = result_waiter_.get();
  }
  // Copies taken first: the run may complete, and its caller destroy the journal, inside.
  std::shared_ptr<ActionSequence> root = root_;
  std::shared_ptr<WaitCompletionHandler> completion_waiter = completion_waiter_;
  std::shared_ptr<WaitCompletionHandler> result_waiter = result_waiter_;
  std::shared_ptr<Job> job = IsCyclic() ? root->PerformCyclic(*next) : root->Perform(*next);
  return Detail::KeepAlive(std::move(job), std::move(root), std::move(completion_waiter), std::move(result_waiter));
}

std::unique_ptr<Action> Journal::WaitCompletion() {
  if (!completion_waiter_) completion_waiter_ = std::make_shared<WaitCompletionHandler>();
  return completion_waiter_->MakeUncancellableWaitAction();
}

std::unique_ptr<Action> Journal::WaitResult() {
  if (!result_waiter_) {
    result_waiter_ = std::make_shared<WaitCompletionHandler>();
    result_waiter_->SetPropagateResult(true);
  }
  return result_waiter_->MakeWaitAction();
}

}  // namespace Async
