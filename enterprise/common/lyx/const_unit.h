// Read-only handle on one unit of a shared unit tree, addressed by a path from the root.
//
//   Lyx::ConstUnit root(shared_tree);
//   if (root["a"]["b"].Exists()) Use(root["a"]["b"].GetUnit());    // path u".a.b"
//   for (auto it = root.BeginProperties(); it.IsValid(); it.Next()) Use(it.Current().first);
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/const_trait.h"
#include "enterprise/common/lyx/detail/root_box.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx {

// Holds the root through a box shared by every handle derived from it (children, copies, trait
// handles, iterators) and resolves its path on every call; no unit is cached. Copies share the
// box and copy the path and the factory pointer (not owned).
//
// Not safe for concurrent use, nor is the tree. The counts of the box and of the root are
// atomic, so handles sharing a box, and pointers from GetShared, may be copied and released on
// different threads.
class ConstUnit {
 public:
  class Iterator;
  class IteratorState;
  // One property of an iteration: its name and a handle on its value.
  using Item = std::pair<StaticName, ConstUnit>;

  // A new box holding `root` (may be null); the view unit factory.
  explicit ConstUnit(std::shared_ptr<const View::Unit> root);
  // A new box holding `root` without owning it: the caller keeps it alive as long as any handle
  // derived from this one. The view unit factory.
  explicit ConstUnit(const View::Unit& root);
  // A new box without a root; `factory` is kept, not owned.
  explicit ConstUnit(const Construction::UnitFactory& factory);
  // A handle sharing `box`, at `path` from its root.
  ConstUnit(Detail::ViewRootBox box, Common::String path, const Construction::UnitFactory* factory);

  const ConstUnit& AsConstUnit() const { return *this; }

  // The property `name`: the path, ".", and the escaped name.
  ConstUnit operator[](const StaticName& name) const;
  // Child(relative_path).
  ConstUnit operator[](std::u16string_view relative_path) const;
  // A text beginning with '.' or '^' is a relative path (UTF-8); any other text is one
  // property name, escaped. Null reads as the empty text.
  ConstUnit operator[](const char* text) const;
  ConstUnit operator[](const std::string& text) const;
  // The empty text gives a copy; a text beginning with '.' or '^' is appended as it is; any
  // other text is appended after a '.', not escaped.
  ConstUnit Child(std::u16string_view relative_path) const;
  ConstTrait GetTrait(const StaticName& name) const;

  // True when the box holds a root and a unit is at the path. The resolution's errors pass
  // through: an index past an array's end, a trait component with none or several traits.
  bool Exists() const;
  explicit operator bool() const { return Exists(); }
  // False without a root; otherwise whether a unit is at the path followed by `relative_path`
  // as it is (give a text beginning with a separator).
  bool Has(std::u16string_view relative_path) const;
  bool Has(const StaticName& name) const;
  // A text beginning with '.' or '^' is a relative path, any other text a property name.
  bool Has(const char* text) const;

  // The unit at the path; throws Common::Error UnitMissingPropertyAccess without a root or a
  // unit there. Valid while the tree is unchanged.
  const View::Unit& GetUnit() const;
  // The GUID value at the path. Fails as GetUnit does; a unit of another kind throws
  // Lyx::ModuleError 0xfa0018 "Failed to convert unit at '{0}'" with the path.
  Common::Guid GetGuid() const;
  // The text value at the path, a copy. Fails as GetGuid does.
  Common::String GetString() const;
  // False without a root or a unit; otherwise whether it is a composite with a property.
  bool HasProperties() const;
  // False without a root or a unit; otherwise the kind test.
  bool IsComposite() const;
  bool IsArray() const;
  // The composite value of the unit. Fails as GetUnit does, and throws Common::Error
  // UnitCompositeExpected for a unit of another kind.
  const View::CompositeValue& GetCompositeValue() const;
  // Positioned on the first property; fails as GetCompositeValue does. The iterator keeps the
  // tree it iterates alive.
  Iterator BeginProperties() const;

  // The unit at the path, keeping the root it was found under alive, also after the box is
  // reset or every handle is gone; empty without a root or a unit.
  std::shared_ptr<const View::Unit> GetShared() const;
  // A deep copy made with the handle's factory, owned by the caller; null without a root or a
  // unit.
  std::unique_ptr<Construction::Unit> Copy() const;
  // The same into `slot`, which is emptied first.
  void Copy(std::unique_ptr<Construction::Unit>& slot) const;

  const Construction::UnitFactory* GetUnitFactory() const { return factory_; }
  const Common::String& GetPath() const { return path_; }
  const Detail::ViewRootBox& GetRootBox() const { return box_; }

  // Makes this handle share `box`, at `path`.
  void SetLocation(Detail::ViewRootBox box, Common::String path);
  // Puts `root` into the shared box, so every handle sharing it sees the new root, then sets
  // this handle's path.
  void ResetRoot(std::shared_ptr<const View::Unit> root, Common::String path);

 protected:
  // The unit at the path, or null without a root or a unit.
  const View::Unit* FindUnit() const;

 private:
  Detail::ViewRootBox box_;
  Common::String path_;
  const Construction::UnitFactory* factory_;
};

// Walks the properties of a composite in their order. Copies share one position.
class ConstUnit::Iterator {
 public:
  // The current property; throws Common::Error InvalidIteratorAccessAttempt when !IsValid().
  Item Current() const;
  void Next() const;
  bool IsValid() const;

 private:
  friend class ConstUnit;
  explicit Iterator(std::shared_ptr<IteratorState> state) : state_(std::move(state)) {}

  std::shared_ptr<IteratorState> state_;
};

}  // namespace Lyx
