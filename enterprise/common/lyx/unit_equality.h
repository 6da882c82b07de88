// Equality of unit trees: the same value of the same kind and the same traits, at every level.
//
// A unit equals itself without being looked at, even when it holds a NaN; a NaN equals nothing
// else. None of these throws of its own; an exception of a unit's operations passes through.
// UnitsEqual walks the elements and properties of in-memory arrays and composites in a loop,
// whatever their depth; trait values, and units of other sources, go one call deeper each.
#pragma once
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// True when `a` and `b` are the same object, or their traits and their values are equal.
bool UnitsEqual(const View::Unit& a, const View::Unit& b);
// True when the values are of one kind and equal; the traits of `a` and `b` themselves are
// left aside (traits inside the values count).
bool ValuesEqual(const View::Unit& a, const View::Unit& b);
// True when every trait of `first` has a trait of its name on `second` whose value unit is
// equal (UnitsEqual). Multiplicity and order play no part; no traits is included in anything.
bool TraitsIncluded(const View::Unit& first, const View::Unit& second);
// TraitsIncluded both ways, `a` in `b` first; the second is not evaluated when the first fails.
bool TraitsEqual(const View::Unit& a, const View::Unit& b);
// Same length and equal elements (UnitsEqual) in the same order.
bool ArrayValuesEqual(const View::ArrayValue& a, const View::ArrayValue& b);
// Same property names and equal values (UnitsEqual) under each name.
bool CompositeValuesEqual(const View::CompositeValue& a, const View::CompositeValue& b);

}  // namespace Lyx::Util
