// The process-wide registry of declarable data types.
#include "enterprise/common/lyx/type_registry.h"

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx {
namespace {

class ConstructionDynamicContext : private Detail::NonCopyable {
 public:
  ConstructionDynamicContext() = default;
  virtual ~ConstructionDynamicContext() = default;

  RegisteredTypes types;
};

// Made on first use under the language's one-time guard, so a registration from any file's
// static initialiser finds it, whatever the order of initialisation.
ConstructionDynamicContext& Registry() {
  static ConstructionDynamicContext registry;
  return registry;
}

}  // namespace

void RegisterType(const Common::String& type_name, DeclarationBuilder builder) {
  Registry().types.insert_or_assign(type_name, builder);
}

RegisteredTypes GetRegisteredTypes() { return Registry().types; }

Common::String MakeTypeName(const char* literal) { return Common::String(Common::WidenCopy(literal).get()); }

}  // namespace Lyx
