// The module's one exported function.
#include "enterprise/core/addons/addon_controller.h"

extern "C" __attribute__((visibility("default"))) void LoadAddons(Core::AddonRegistrar& registrar) {
  Core::LoadAddonsThroughController(registrar);
}
