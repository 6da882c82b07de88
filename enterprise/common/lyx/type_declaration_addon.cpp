/*
 * Converts registered names one at a time, forwarding each with its builder.
 */
#include "enterprise/common/lyx/type_declaration_addon.h"

#include "enterprise/common/strings/utf8.h"

namespace Lyx {

Common::Error DeclareRegisteredTypes(const RegisteredTypes& types, TypeDeclarationReceiver& receiver) {
  // Reused across entries, so each conversion replaces the previous name.
  std::string name;
  for (const auto& [type_name, builder] : types) {
    Common::Utf16ToUtf8(name, type_name.data(), type_name.size());
    receiver.DeclareType(name, builder);
  }
  // An empty map also gives this.
  return Common::Success;
}

}  // namespace Lyx
