// Resolution of unit paths in read-only and mutable trees, and the walk of a property path.
//
//   const Lyx::View::Unit* z = Lyx::Util::FindUnitByPath(u".x.y^t", &root);  // or null
//
// Resolution reads a first component without a separator as a property, takes a doubled
// separator as part of a name, and unescapes each name. In a read-only tree '^' steps to the
// value of the unit's only trait of that name; a mutable tree reads every component as a
// property name or an array index, so there '^t' is the property 't'. An array component is a
// decimal index ("0x1" and "1h" read as hexadecimal); text that is no number gives null. No
// state is kept between calls; trees are only read.
#pragma once
#include <memory>
#include <string_view>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// The unit at `path` below `unit`, or null when a step finds nothing, a step meets a kind
// other than array and composite, or `unit` is null. The empty path, "." and "^" give `unit`.
// An index at or past an array's end throws the array's index error (Lyx::ModuleError
// 0xfa000f); a trait component throws Lyx::ModuleError 0xfa001d when the unit has no trait of
// that name and 0xfa001c when it has several.
const View::Unit* FindUnitByPath(std::u16string_view path, const View::Unit* unit);
// The same in a mutable tree, where a '^' component is read as a property; only the index
// error is thrown.
Construction::Unit* FindUnitByPath(std::u16string_view path, Construction::Unit* unit);

// FindUnitByPath(path, unit) != null, read-only resolution.
bool HasUnitAtPath(std::u16string_view path, const View::Unit* unit);
bool HasUnitAtPath(std::u16string_view path, const std::shared_ptr<const View::Unit>& root);
bool HasUnitAtPath(std::u16string_view path, const std::shared_ptr<Construction::Unit>& root);

// `unit` when it is not null; otherwise throws Lyx::ModuleError 0xfa001b naming `path`.
const View::Unit& CheckBranchValidity(const View::Unit* unit, std::u16string_view path);
Construction::Unit& CheckBranchValidity(Construction::Unit* unit, std::u16string_view path);

// Gets the components of a property path from WalkPath, each once, in order.
class PathWalker : private ::Lyx::Detail::NonCopyable {
 public:
  PathWalker() = default;
  virtual ~PathWalker() = default;

  // One component's unescaped name (owning its text, hash 0); may be empty.
  virtual void OnProperty(const StaticName& name) = 0;
  // The path was empty; nothing else is called then.
  virtual void OnEmptyPath() = 0;
};

// Hands `walker` the components of `path`, split at every '.' ('^' is part of a name here,
// and ".." gives an empty name). The empty path calls OnEmptyPath alone. Throws
// Lyx::ModuleError 0xfa0001 naming the path when it does not begin with '.' or is "." (before
// any call), and when it ends with '.' (after the components before it were handed on).
// Whatever the walker throws passes through.
void WalkPath(std::u16string_view path, PathWalker& walker);

}  // namespace Lyx::Util
