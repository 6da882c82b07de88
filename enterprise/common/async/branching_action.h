// An action that performs one of two actions, chosen by a condition evaluated at each Perform,
// and the conditions it takes.
//
//   Async::BranchingAction branch(Async::Not(is_empty), copy_items, Async::MakeNullAction());
#pragma once
#include <functional>
#include <memory>

#include "enterprise/common/async/action.h"

namespace Async {

using Condition = std::function<bool()>;

Condition TrueCondition();
Condition FalseCondition();
// The negation of a copy of `condition`; evaluating it throws std::bad_function_call when that
// copy is empty.
Condition Not(const Condition& condition);

// Keeps no state of its own: each Perform evaluates the condition once and performs the then-
// or the else-action with the caller's handler, returning that action's job. An empty chosen
// action completes the handler at once with the undefined-result error 0xF90001. An empty
// condition throws std::bad_function_call out of Perform.
class BranchingAction final : public Action {
 public:
  BranchingAction(const Condition& condition, const std::shared_ptr<Action>& then_action,
                  const std::shared_ptr<Action>& else_action)
      : condition_(condition), then_action_(then_action), else_action_(else_action) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override;

 private:
  Condition condition_;
  std::shared_ptr<Action> then_action_;
  std::shared_ptr<Action> else_action_;
};

}  // namespace Async
