// Applying a diff to a unit tree: the merge yields the new unit as a new tree.
//
//   std::unique_ptr<Lyx::Construction::Unit> updated = Lyx::Util::Merge(*cached, *diff, factory);
//   cached = std::move(updated);
//
// The diff is the form Lyx::Util::Diff makes (its root must carry "PackedDiff"); the merge also
// takes diffs from other producers: trait values that are nested diffs or carry "Added" or
// "Removed", array elements marked "Added" or "Removed", and composite properties marked
// "AddOrUpdate", "StateDeclaration", "IncrementState", "DecrementState", "BitwiseAndState" or
// "BitwiseOrState" (the last four apply their trait's value to the target's number).
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// The merge of `diff` into `target`, every unit made by `factory`; never null. Both inputs are
// only read. A diff node nested deeper than kMaxDiffMergeNesting (unit_diff.h) is refused with
// 0xfa000c. Every Common::Error on the way is thrown as one Lyx::ModuleError 0xfa000c whose
// text names the path to the failing diff node (unless it is the root) and holds the printouts
// of target and diff, each cut after 4 KiB, and whose inner reason is the error itself; then
// nothing of the result is left. Other exceptions pass through unchanged.
std::unique_ptr<Construction::Unit> Merge(const View::Unit& target, const View::Unit& diff,
                                          const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
