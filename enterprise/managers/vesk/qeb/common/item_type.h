// Item types and their unit form: "ID" (string), "ParentTypes" (an array of strings, optional)
// and "Extensions" (any unit, optional).
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/forward.h"

namespace Vesk::Qeb {

// Immutable once made; may be shared between threads.
class ItemType {
 public:
  ItemType(std::string id, std::vector<std::string> parent_types, std::shared_ptr<const Lyx::View::Unit> extensions)
      : ID(std::move(id)), ParentTypes(std::move(parent_types)), Extensions(std::move(extensions)) {}
  virtual ~ItemType() = default;

  // What item keys name in their item type.
  std::string ID;
  // No text twice, in order of first appearance.
  std::vector<std::string> ParentTypes;
  // Null when the type has none.
  std::shared_ptr<const Lyx::View::Unit> Extensions;
};

// The item type of a unit of that form, its extensions copied with `factory`. Any
// Common::Error of the reading becomes the reason of a thrown 0x14B000B.
std::unique_ptr<ItemType> Unit2Type(const Lyx::View::Unit& unit, const Lyx::Construction::UnitFactory& factory);

}  // namespace Vesk::Qeb
