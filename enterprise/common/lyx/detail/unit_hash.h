// A structural hash of unit trees that agrees with unit equality.
//
//   if (HashUnit(a) != HashUnit(b)) { /* Lyx::Util::UnitsEqual(a, b) is false */ }
#pragma once
#include <cstdint>
#include <optional>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Detail {

// Units that Lyx::Util::UnitsEqual finds equal hash alike: values by kind and content (+0.0
// and -0.0 alike; every error that reads as success alike; an error otherwise by the codes and
// parameters that its comparison reads), composites whatever the order of their properties,
// traits as a set (an equal trait twice counts once). Unequal units may collide. The
// elements and properties of in-memory arrays and composites are walked in a loop, as are
// error chains; trait values, and units of other sources, one call deeper each. Throws only
// std::bad_alloc, for a unit with many traits.
uint64_t HashUnit(const View::Unit& unit);
// The hash of the unit's value alone: values that Lyx::Util::ValuesEqual finds equal hash
// alike, the unit's own traits left aside (traits inside the value count). Null when the value
// equals no other unit: it holds a NaN at some depth outside its own traits, or some unit in it
// visits no value. Recursion and throws as HashUnit.
std::optional<uint64_t> HashMatchableValue(const View::Unit& unit);

}  // namespace Lyx::Detail
