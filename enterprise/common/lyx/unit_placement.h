// Removing the unit at a path of a mutable tree, and putting a copy of a unit at a path,
// making the composites on the way.
//
//   root = Lyx::Util::PutUnitInLocation(root, source, u".x.y.z", factory);  // x, y made when missing
#pragma once
#include <memory>
#include <string_view>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// Deletes the property that `path` addresses (mutable resolution, so '^t' is the property
// 't'). Nothing happens when no unit is there, for the empty path, or for a null root; the
// root itself is never removed. An index past an array's end throws the index error; a parent
// that is not a composite (an array element, for one) throws the type mismatch (expected
// composite) as Common::Error; nothing changes then.
void RemoveUnitAtPath(Construction::Unit* root, std::u16string_view path);

// Puts a deep copy of `source`, made with `factory`, at `path` below `root` and returns the
// root after the change: for the empty path a new root holding the copy (`root` is neither
// used nor changed), otherwise `root`, or a new empty composite when `root` is empty. The unit
// at the path is removed first; composites missing on the way are made; the copy replaces a
// property of its name. Only '.' separates components here, and the path must begin with '.'.
//
// Everything is checked before anything changes, so a failure leaves the tree as it was, and
// `source` may lie anywhere in the tree, even at `path`. Errors: those of RemoveUnitAtPath,
// then those of WalkPath, then Common::Error 0xfa0001 (not Lyx::ModuleError) when a unit on
// the way is not a composite, naming the path and the component to be entered next, then the
// type mismatch when the unit to put the copy into is no composite; failures of the factory
// and of a source that visits no value (Lyx::ModuleError 0xfa000b) pass through.
std::shared_ptr<Construction::Unit> PutUnitInLocation(std::shared_ptr<Construction::Unit> root, const View::Unit& source,
                                                      std::u16string_view path, const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
