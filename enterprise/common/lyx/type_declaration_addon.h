// The interface of an addon that declares data types to the host.
#pragma once
#include <string>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/lyx/type_registry.h"
#include "platform/type_declaration.h"

namespace Lyx {

class TypeDeclarationAddon : private Common::NonCopyable {
 public:
  virtual ~TypeDeclarationAddon() = default;

  // Hands the receiver every type the addon declares.
  virtual Common::Error DeclareTypes(TypeDeclarationReceiver& receiver) = 0;
  // Empty for every addon of the module.
  virtual std::string GetTypeSource() const = 0;

 protected:
  TypeDeclarationAddon() = default;
};

// Hands the receiver each entry of `types` in map order (UTF-16 order of the names), the name
// as UTF-8. Success.
Common::Error DeclareRegisteredTypes(const RegisteredTypes& types, TypeDeclarationReceiver& receiver);

}  // namespace Lyx
