// The addon that declares to the host every data type the module registered, and the trigger
// that hands it to the registrar when the module is loaded.
#pragma once
#include <string>

#include "enterprise/common/lyx/type_declaration_addon.h"
#include "enterprise/core/addons/addon_controller.h"
#include "enterprise/core/addons/addon_impl.h"

namespace Vum {

class PlainTypesAddon : public Core::AddonImpl, public Lyx::TypeDeclarationAddon {
 public:
  PlainTypesAddon();

  // "Vum::PlainTypesAddon".
  std::string GetName() const override;
  // The type registry's entries, in UTF-16 order of their names.
  Common::Error DeclareTypes(Lyx::TypeDeclarationReceiver& receiver) override;
  std::string GetTypeSource() const override;
};

// Offers the registrar a new PlainTypesAddon, deleted when the registrar does not take it.
class Trigger : public Core::AddonLoadingTrigger {
 public:
  void Run(Core::AddonRegistrar& registrar) override;
};

}  // namespace Vum
