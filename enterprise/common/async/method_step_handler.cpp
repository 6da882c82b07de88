/*
 * Reports a step handler that was reached without an object: a success as previous result adds a
 * first report of its own, and the result is then handed back either way.
 */
#include "enterprise/common/async/method_step_handler.h"

#include "core/common/safe_assert.h"

namespace Async::Detail {

Common::Error PassThroughWithoutObject(const Common::Error& previous) {
  if (previous.IsSuccess()) {
    Common::SafeAssert("result != Common::Success && \"Logic broken\"", "method_step_handler", __LINE__);
  }
  Common::SafeAssert("!\"Don't think about rollback in the middle of action. Initialize it from the begining.\"",
                     "method_step_handler", __LINE__);
  return previous;
}

}  // namespace Async::Detail
