// The addon interface the host and the module share: a named object the host initialises and
// asks for further interfaces by type name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/dynamic_caster.h"

namespace Core {

class AddonLoaderProvider;

// What the host passes to Initialize.
struct AddonInitContext {
  AddonLoaderProvider* loader_provider;  // borrowed
  int32_t trace_level;
};

class Addon : public virtual Common::DynamicCaster {
 public:
  ~Addon() override = default;

  virtual std::string GetName() const = 0;
  // 1 for every addon of the module.
  virtual uint32_t GetVersion() const = 0;
  virtual void Initialize(const AddonInitContext& context) = 0;
};

// The host's registrar, which LoadAddons hands every addon of the module.
class AddonRegistrar {
 public:
  // Takes the addon by clearing `addon`; an addon still held when the call returns stays the
  // caller's.
  virtual void RegisterAddon(std::unique_ptr<Addon>& addon) = 0;

 protected:
  ~AddonRegistrar() = default;
};

}  // namespace Core
