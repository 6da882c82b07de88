// Three-way ordering of unit trees: values first (kinds by their index), then traits.
//
// Every result is exactly -1, 0 or 1; 1 means the left unit comes after the right one. A unit
// is level with itself without being looked at. A double compares -1 only when less and 0 only
// when equal, so any pair with a NaN on either side gives 1, both ways round: with a NaN
// anywhere the order is not a strict weak order. Nothing throws of its own; an exception of a
// unit's operations passes through. Compare walks the values of in-memory arrays and composites
// in a loop, whatever their depth; traits, and units of other sources, go one call deeper each.
#pragma once
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// 0 for the same object; otherwise CompareValues, and CompareTraits when the values are level.
int Compare(const View::Unit& a, const View::Unit& b);
// True exactly when Compare(a, b) is -1; false for the same object.
bool Less(const View::Unit& a, const View::Unit& b);
// The values only; the traits of `a` and `b` themselves are left aside.
int CompareValues(const View::Unit& a, const View::Unit& b);
// The traits only: traits that the other unit matches (same name, equal value) are set aside;
// a unit with unmatched traits comes after one without; between two such units the first
// unmatched name of each decides, and under one name the least unmatched value of each.
int CompareTraits(const View::Unit& a, const View::Unit& b);
// The shorter array first; at equal lengths the first pair of elements that is not level.
int CompareArrays(const View::ArrayValue& a, const View::ArrayValue& b);
// One-sided properties first: the first name only `a` has against the first only `b` has (a
// composite with one comes after one without; the empty name is a name like any other, first of
// all); with the same names, the first pair of values in name order that is not level. Not
// transitive: {a, c} < {b} < {a, b} < {a, c}.
int CompareComposites(const View::CompositeValue& a, const View::CompositeValue& b);

}  // namespace Lyx::Util
