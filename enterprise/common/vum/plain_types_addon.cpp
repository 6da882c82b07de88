#include "enterprise/common/vum/plain_types_addon.h"

#include <memory>

#include "enterprise/common/lyx/type_registry.h"

namespace Vum {

PlainTypesAddon::PlainTypesAddon() {
  RegisterInterface("PN3Lyx20TypeDeclarationAddonE", static_cast<Lyx::TypeDeclarationAddon*>(this));
}

std::string PlainTypesAddon::GetName() const { return "Vum::PlainTypesAddon"; }

Common::Error PlainTypesAddon::DeclareTypes(Lyx::TypeDeclarationReceiver& receiver) {
  return Lyx::DeclareRegisteredTypes(Lyx::GetRegisteredTypes(), receiver);
}

std::string PlainTypesAddon::GetTypeSource() const { return std::string(); }

void Trigger::Run(Core::AddonRegistrar& registrar) {
  std::unique_ptr<Core::Addon> addon = std::make_unique<PlainTypesAddon>();
  registrar.RegisterAddon(addon);
}

}  // namespace Vum
