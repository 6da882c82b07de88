// Questions about the kind of a unit's value.
#pragma once
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// True when the kind indexes (GetValueTypeIndex) are equal; two units that visit no value
// have the same kind.
bool HaveSameKind(const View::Unit& a, const View::Unit& b);
bool IsArray(const View::Unit& unit);
bool IsComposite(const View::Unit& unit);
// An array with a trait "Searchable".
bool IsSearchableArray(const View::Unit& unit);

}  // namespace Lyx::Util
