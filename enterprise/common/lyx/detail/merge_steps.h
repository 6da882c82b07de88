// The steps of the merge, which call each other for nested diff nodes.
#pragma once
#include <memory>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util::Detail {

// One step from a diff node to a nested one: a property, or the value of a trait.
struct MergeStep {
  const StaticName* name;
  bool trait;
};

// What one merge keeps while it runs: the steps from the root to the node being merged. A step
// is taken off only when its node was merged, so after a failure they lead to the failing node;
// their number is the node's level below the root.
struct MergeContext {
  std::vector<MergeStep> path;
};

// The merge of one diff node into `target`: a copy of the target ("EmptyDiff"), the node in
// full ("FullElementCopy"), or the merged value with merged traits. With `packed_required` a
// node without "PackedDiff" is the malformed-diff error; a node more than kMaxDiffMergeNesting
// levels below the root (the root counts 1) is the nesting error. Never null.
std::unique_ptr<Construction::Unit> InternalMerge(const View::Unit& target, const View::Unit& diff,
                                                  const Construction::UnitFactory& factory, bool packed_required,
                                                  MergeContext& context);
// InternalMerge of the node one `step` below the current one.
std::unique_ptr<Construction::Unit> NestedMerge(const View::Unit& target, const View::Unit& diff,
                                                const Construction::UnitFactory& factory, MergeStep step,
                                                MergeContext& context);
// Adds to `result` the traits of `target` as the trait diffs of `diff` keep, change or drop them,
// then the traits that `diff` marks as added.
void MergeTraits(const View::Unit& target, const View::Unit& diff, Construction::Unit& result,
                 const Construction::UnitFactory& factory, MergeContext& context);
// The merged value without traits: arrays and composites merged element and property-wise when
// both sides have that kind, otherwise a copy of the diff's value.
std::unique_ptr<Construction::Unit> MergeValues(const View::Unit& target, const View::Unit& diff,
                                                const Construction::UnitFactory& factory, MergeContext& context);
// The diff's elements marked "Added", then the target's elements that no element marked
// "Removed" equals by value; the removed elements are looked up by the hash of their values.
std::unique_ptr<Construction::Unit> MergeArrays(const View::ArrayValue& target, const View::ArrayValue& diff,
                                                const Construction::UnitFactory& factory);
// The target's properties merged with the diff's property of their name, then the diff's added
// properties.
std::unique_ptr<Construction::Unit> MergeComposites(const View::CompositeValue& target,
                                                    const View::CompositeValue& diff,
                                                    const Construction::UnitFactory& factory, MergeContext& context);

// Lyx::Util::Copy that refuses a source without a value with the type mismatch, as
// Lyx::ModuleError, instead of giving null.
std::unique_ptr<Construction::Unit> CopyWhole(const View::Unit& source, const Construction::UnitFactory& factory);
// The malformed-diff error (0xfa000c) of the site at `location`.
Common::Error MakeMalformedDiffError(const Common::ErrorLocation& location) noexcept;

}  // namespace Lyx::Util::Detail
