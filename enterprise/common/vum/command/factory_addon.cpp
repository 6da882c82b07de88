#include "enterprise/common/vum/command/factory_addon.h"

#include <utility>

#include "enterprise/common/runtime/service_holder.h"

namespace Vum {

BaseFactoryAddon::BaseFactoryAddon() {
  RegisterInterface("PN3Vum12FactoryAddonE", static_cast<FactoryAddon*>(this));
}

BaseFactoryAddon::~BaseFactoryAddon() {
  services_.reset();
  factory_.reset();
}

std::unique_ptr<BaseCommandFactory> BaseFactoryAddon::CreateFactory() { return nullptr; }

void BaseFactoryAddon::OnRelease(void*) {}

Common::Error BaseFactoryAddon::GetFactory(Runtime::ServiceProvider* provider, CommandFactory*& out) {
  if (factory_ != nullptr) {
    out = factory_.get();
    return Common::Success;
  }
  try {
    services_ = std::make_unique<Runtime::ServiceHolder>(provider);
    std::unique_ptr<CommandFactory> made;
    if (std::unique_ptr<BaseCommandFactory> base = CreateFactory()) {
      base->SetProvider(provider);
      made = std::move(base);
    } else {
      made = CreateFactory(provider);
    }
    factory_ = std::move(made);
    out = factory_.get();
    return Common::Success;
  } catch (const Common::Error& failure) {
    return failure;
  }
}

void BaseFactoryAddon::ReleaseFactory(void* argument) {
  OnRelease(argument);
  factory_.reset();
}

}  // namespace Vum
