// Deletion of in-memory unit trees in a loop, whatever their depth.
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Detail {

// Deletes what `owned` holds, if anything, and leaves it null. While another release runs on
// the calling thread, a unit that may own more units is queued on the heap instead of deleted,
// so the containers of a tree are never deleted inside each other; the outermost release
// returns once all it queued is deleted, units entered in the order of a recursive deletion:
// a unit, its traits, then its value's elements or properties. Never throws: without memory to
// queue, a unit is deleted where it is.
void Release(std::unique_ptr<Construction::Unit>& owned) noexcept;
void Release(std::unique_ptr<Construction::Property>& owned) noexcept;
void Release(std::unique_ptr<View::Trait>& owned) noexcept;

}  // namespace Lyx::Detail
