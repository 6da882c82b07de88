// The environment handed to a sub-command: the caller's, with a patch laid over it.
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Vum {

class ActivityContext;

// The context's environment itself when `patch` is empty; otherwise the patch overlaid on it with
// the host's view unit factory (the patch itself when the context has no environment). Throws
// Common::Error when the context's services or the overlay fail.
std::shared_ptr<const Lyx::View::Unit> MakeSubCommandEnvironment(ActivityContext& context,
                                                                 std::shared_ptr<const Lyx::View::Unit> patch);

}  // namespace Vum
