// Removing the property a path names, and deep copies without the properties whose units carry
// a trait.
//
//   auto copy = Lyx::Util::CopyWithoutTrait(object, "Nil", factory);  // every "Nil" field left out
#pragma once
#include <memory>

#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// Splits the last component off `path` (in place, SplitLastPathComponent) and deletes the
// property of that name from the unit at the rest of the path (mutable resolution). A missing
// parent does nothing; a parent that is not a composite throws the type mismatch (expected
// composite) as Common::Error.
void RemovePropertyAtPath(Construction::Unit& unit, Common::String& path);

// A deep copy of `unit` made with `factory`, without every property whose unit carries a
// trait named `trait_name` (trait values are not searched). `unit` is never changed. A unit
// carrying the trait whose parent is an array throws the type mismatch (expected composite,
// actual array) as Common::Error; a unit that visits no value gives null.
std::unique_ptr<Construction::Unit> CopyWithoutTrait(const View::Unit& unit, const StaticName& trait_name,
                                                     const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
