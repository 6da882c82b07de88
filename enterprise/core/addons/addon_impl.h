// The base of the module's addons: the cast map and the shared initialisation.
#pragma once
#include "core/common/dynamic_caster.h"
#include "platform/addon.h"

namespace Core {

class AddonImpl : public Addon, public Common::DynamicCasterImpl {
 public:
  using Common::DynamicCasterImpl::DynamicCast;
  uint32_t GetVersion() const override { return 1; }
  // Stores the loader provider with the provider client and sets the process trace level.
  void Initialize(const AddonInitContext& context) override;
};

}  // namespace Core
