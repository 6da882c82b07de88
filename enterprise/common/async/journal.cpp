#include "enterprise/common/async/journal.h"

#include <utility>
#include <vector>

#include "core/common/safe_assert.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/detail/keep_alive.h"
#include "enterprise/common/async/error.h"

namespace Async {
namespace {

// The last link of a run that the waiters serve: frees them for the next Perform (also one
// from inside the caller's Completed), then tells the caller.
class RunEnd final : public ActionHandler {
 public:
  RunEnd(ActionHandler& caller, std::shared_ptr<std::atomic<bool>> busy) : caller_(caller), busy_(std::move(busy)) {}
  void Completed(const Common::Error& result) override {
    busy_->store(false);
    caller_.Completed(result);
  }

 private:
  ActionHandler& caller_;
  const std::shared_ptr<std::atomic<bool>> busy_;
};

}  // namespace

// Each sequence holds the branch opened from it through its branching action, a chain as long
// as the branch points are many. Released from the root outwards, each release frees one
// sequence: the next one is still held here.
struct Journal::SequenceTree {
  SequenceTree() = default;
  SequenceTree(const SequenceTree&) = delete;
  SequenceTree& operator=(const SequenceTree&) = delete;
  ~SequenceTree() {
    root.reset();
    for (std::shared_ptr<ActionSequence>& branch : branches) branch.reset();
  }

  std::shared_ptr<ActionSequence> root = std::make_shared<ActionSequence>();
  // In the order opened.
  std::vector<std::shared_ptr<ActionSequence>> branches;
};

Journal::Journal()
    : sequences_(std::make_shared<SequenceTree>()),
      current_(sequences_->root),
      waiters_busy_(std::make_shared<std::atomic<bool>>(false)) {}

std::shared_ptr<ActionSequence> Journal::OpenSequence() {
  auto fresh = std::make_shared<ActionSequence>();
  sequences_->branches.push_back(fresh);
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
  // Copies taken first: the run may complete, and its caller destroy the journal, inside.
  std::shared_ptr<SequenceTree> sequences = sequences_;
  ActionSequence& root = *sequences->root;
  if (!completion_waiter_ && !result_waiter_) {
    return Detail::KeepAlive([&] { return IsCyclic() ? root.PerformCyclic(handler) : root.Perform(handler); },
                             std::move(sequences));
  }
  // A waiter hands its completion to one target: a second run would take the first one's.
  if (waiters_busy_->exchange(true)) {
    Common::SafeAssert("!\"Journal logic broken. Second Perform() called while a run is outstanding.\"", "journal",
                       __LINE__);
    return CompleteImmediately(handler, UndefinedResultError::Get());
  }
  // Nothing has started while these throw: the next run may come.
  struct BusyUntilStarted {
    std::atomic<bool>* busy;
    ~BusyUntilStarted() {
      if (busy != nullptr) busy->store(false);
    }
  } busy_until_started{waiters_busy_.get()};
  auto run_end = std::make_shared<RunEnd>(handler, waiters_busy_);
  ActionHandler* next = run_end.get();
  if (completion_waiter_) {
    completion_waiter_->SetTarget(next);
    next = completion_waiter_.get();
  }
  if (result_waiter_) {
    result_waiter_->SetTarget(next);
    next = result_waiter_.get();
  }
  std::shared_ptr<WaitCompletionHandler> completion_waiter = completion_waiter_;
  std::shared_ptr<WaitCompletionHandler> result_waiter = result_waiter_;
  return Detail::KeepAlive(
      [&] {
        busy_until_started.busy = nullptr;
        return IsCyclic() ? root.PerformCyclic(*next) : root.Perform(*next);
      },
      std::move(sequences), std::move(run_end), std::move(completion_waiter), std::move(result_waiter));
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
