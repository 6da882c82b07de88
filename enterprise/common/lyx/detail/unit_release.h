// Deletion of in-memory unit trees in a loop, whatever their depth.
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Detail {

// Deletes what `owned` holds, if anything, and leaves it null. Releases nested up to a fixed
// number of levels on the calling thread delete at once; below that, a unit that may own more
// units is queued on the heap instead, and the release at the last direct level deletes what
// is queued in a loop before it returns. Units are entered in the order of a recursive
// deletion: a unit, its traits, then its value's elements or properties, each with all below
// it. Never throws: without memory to queue, a unit is deleted where it is.
void Release(std::unique_ptr<Construction::Unit>& owned) noexcept;
void Release(std::unique_ptr<Construction::Property>& owned) noexcept;
void Release(std::unique_ptr<View::Trait>& owned) noexcept;

}  // namespace Lyx::Detail
