// Walks a unit tree level by level: the root, then every unit at depth 1 in tree order, then
// depth 2, and so on.
#pragma once
#include "enterprise/common/lyx/forward.h"

namespace Lyx {

// Hands each unit to `processor`, level by level; array elements and property values lie one
// level below their unit, traits are not visited. A true answer ends the whole walk. Each
// unit is read once, without a call per level; the walk keeps the units of one level and of
// the next, so the tree must not change while it is walked.
void EnumerateUnitsByLevel(ItemProcessor<const View::Unit>& processor, const View::Unit& root);

}  // namespace Lyx
