// The innermost unit of a chain of nested composites, reached through the first property of
// each.
//
//   // {Sort: {Name: string}} -> the string unit
//   Lyx::Construction::Unit* field = Lyx::FindLastProperty(*sort_key);
#pragma once
#include "enterprise/common/lyx/forward.h"

namespace Lyx {

// Follows the first property (by name) of every composite from `unit` down, and returns the
// unit where that ends: a unit of another kind (arrays are not entered) or an empty composite;
// `unit` itself when it is one. Never null; points into `unit`'s tree.
Construction::Unit* FindLastProperty(Construction::Unit& unit);

}  // namespace Lyx
