// A structural hash of unit trees that agrees with unit equality.
//
//   if (HashUnit(a) != HashUnit(b)) { /* Lyx::Util::UnitsEqual(a, b) is false */ }
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Detail {

// Units that Lyx::Util::UnitsEqual finds equal hash alike: values by kind and content (+0.0
// and -0.0 alike; every error that reads as success alike; an error otherwise by the codes and
// parameters that its comparison reads), composites whatever the order of their properties,
// traits as a set (an equal trait twice counts once). Unequal units may collide. Recursion
// follows the depth of the tree; error chains are walked in a loop. Throws only
// std::bad_alloc, for a unit with many traits.
uint64_t HashUnit(const View::Unit& unit);

}  // namespace Lyx::Detail
