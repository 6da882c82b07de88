// Static initialisation of the command framework's addon unit: its trigger joins the
// controller, so LoadAddons hands the host the plain-types addon first. Only the shared module
// links this file in whole.
#include <memory>

#include "enterprise/common/vum/plain_types_addon.h"

namespace {

[[maybe_unused]] const bool kTriggerAdded = [] {
  std::unique_ptr<Core::AddonLoadingTrigger> trigger = std::make_unique<Vum::Trigger>();
  Core::GetAddonController().AddTrigger(trigger);
  return true;
}();

}  // namespace
