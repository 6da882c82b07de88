// An action whose job ignores Cancel, so the inner action always runs to its end.
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"

namespace Async {

// Takes `action` over. The job each Perform returns does nothing on Cancel; the caller's handler
// receives the inner action's own result. The caller holds that job until its handler has been
// called.
std::unique_ptr<Action> DisableCancel(std::unique_ptr<Action> action);

}  // namespace Async
