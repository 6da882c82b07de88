// The diff of two unit trees: a unit tree that tells how the old unit becomes the new one.
//
//   std::unique_ptr<Lyx::Construction::Unit> diff = Lyx::Util::Diff(old_unit, new_unit, factory);
//   if (Lyx::Util::IsEmptyDiff(*diff)) ...  // the two were equal
//
// The root carries the flag trait "PackedDiff"; equal units give a nil root also marked
// "EmptyDiff". Below the root a node is a replacement value, a composite of the differing
// properties (a new one marked "Added", a gone one a nil marked "Removed"), a whole copy of a
// changed array marked "FullElementCopy" and "FixedTraitedFullCopy" with the new unit's traits,
// or an empty composite marked "TraitsOnlyDiff". Each differing trait becomes a trait of its name
// whose value is a composite marked "FullDiff" with the properties "PreviousValue" and
// "NewValue" (a nil marked "Added" or "Removed" on the side that lacks it).
#pragma once
#include <cstddef>
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// The deepest nesting of units that Diff and Merge walk (the roots count 1), as deep as the
// byte form reads; deeper trees are refused.
inline constexpr size_t kMaxDiffMergeNesting = 1000;

// The diff from `left` (old) to `right` (new), every unit of it made by `factory`; never null.
// Both inputs are only read and may be the same unit. Composites nested deeper than
// kMaxDiffMergeNesting in both throw Lyx::ModuleError 0xfa000c. An exception of the factory or
// of the inputs passes through, with everything made so far deleted.
std::unique_ptr<Construction::Unit> Diff(const View::Unit& left, const View::Unit& right,
                                         const Construction::UnitFactory& factory);
// True when the unit carries a trait "EmptyDiff".
bool IsEmptyDiff(const View::Unit& unit);

}  // namespace Lyx::Util
