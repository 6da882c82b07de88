// An object that accepts actions for later execution.
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"

namespace Async {

class ActionExecutor {
 public:
  ActionExecutor() = default;
  ActionExecutor(const ActionExecutor&) = delete;
  ActionExecutor& operator=(const ActionExecutor&) = delete;
  virtual ~ActionExecutor() = default;

  virtual void Execute(const std::shared_ptr<Action>& action) = 0;
};

}  // namespace Async
