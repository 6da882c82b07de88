#include "enterprise/common/async/branching_action.h"

#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"

namespace Async {

Condition TrueCondition() {
  return [] { return true; };
}

Condition FalseCondition() {
  return [] { return false; };
}

Condition Not(const Condition& condition) {
  return [condition] { return !condition(); };
}

std::shared_ptr<Job> BranchingAction::Perform(ActionHandler& handler) {
  const Condition condition = condition_;
  const std::shared_ptr<Action> then_action = then_action_;
  const std::shared_ptr<Action> else_action = else_action_;
  if (!condition) throw std::bad_function_call();
  const std::shared_ptr<Action>& chosen = condition() ? then_action : else_action;
  if (!chosen) return CompleteImmediately(handler, UndefinedResultError::Get());
  return chosen->Perform(handler);
}

}  // namespace Async
