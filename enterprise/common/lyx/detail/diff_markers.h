// The names of the marker traits and properties of the diff form, shared by the diff and the
// merge.
#pragma once
#include "enterprise/common/lyx/static_name.h"

namespace Lyx::Detail {

inline const StaticName kPackedDiffName("PackedDiff");
inline const StaticName kEmptyDiffName("EmptyDiff");
inline const StaticName kTraitsOnlyDiffName("TraitsOnlyDiff");
inline const StaticName kFullDiffName("FullDiff");
inline const StaticName kFullElementCopyName("FullElementCopy");
inline const StaticName kFixedTraitedFullCopyName("FixedTraitedFullCopy");
inline const StaticName kAddedName("Added");
inline const StaticName kRemovedName("Removed");
inline const StaticName kPreviousValueName("PreviousValue");
inline const StaticName kNewValueName("NewValue");

// Markers that only diffs from outside the module carry.
inline const StaticName kAddOrUpdateName("AddOrUpdate");
inline const StaticName kStateDeclarationName("StateDeclaration");
inline const StaticName kIncrementStateName("IncrementState");
inline const StaticName kDecrementStateName("DecrementState");
inline const StaticName kBitwiseAndStateName("BitwiseAndState");
inline const StaticName kBitwiseOrStateName("BitwiseOrState");

}  // namespace Lyx::Detail
