#include "enterprise/common/async/delegating_action_handler.h"

#include "core/common/safe_assert.h"

namespace Async {

Common::Error DelegatingActionHandler::Transform(const Common::Error& result) { return result; }

void DelegatingActionHandler::Completed(const Common::Error& result) {
  Common::Error forwarded;
  try {
    forwarded = Transform(result);
  } catch (const Common::Error& thrown) {
    if (thrown.GetHead() == nullptr) {
      forwarded = result;
    } else {
      // The head alone: its own inner reasons give way to the received result.
      forwarded = thrown;
      forwarded.SetReason(result);
    }
  }
  if (target_ == nullptr) {
    Common::SafeAssert("Handler && \"Invalid Delegating Action Handler state.\"", "delegating_action_handler",
                       __LINE__);
    return;
  }
  target_->Completed(forwarded);
}

}  // namespace Async
