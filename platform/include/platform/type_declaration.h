// The host's receiver of the data types a module declares, as the module and the host see it.
#pragma once
#include <string>

namespace Lyx {

namespace Util {
class UnitBuilderRef;
}  // namespace Util

// Writes a class's declaration into the handle and returns it.
using DeclarationBuilder = Util::UnitBuilderRef (*)(Util::UnitBuilderRef handle);

class TypeDeclarationReceiver {
 public:
  TypeDeclarationReceiver() = default;
  TypeDeclarationReceiver(const TypeDeclarationReceiver&) = delete;
  TypeDeclarationReceiver& operator=(const TypeDeclarationReceiver&) = delete;
  virtual ~TypeDeclarationReceiver() = default;

  // One declared type: its UTF-8 name and the builder of its declaration.
  virtual void DeclareType(const std::string& name, DeclarationBuilder builder) = 0;
};

}  // namespace Lyx
