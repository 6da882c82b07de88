// Mutable handle on one unit of a shared unit tree, addressed by a path from the root; it
// reads, places, removes and marks units.
//
//   Lyx::Unit pattern(Lyx::kNewCompositeRoot);
//   pattern["State"].Set(factory.CreateDWord(5));     // composites on the way are made
//   pattern.GetTrait("Is").Add("Vum::Activity");
//   std::shared_ptr<Lyx::Construction::Unit> result = pattern.GetShared();
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "core/common/string.h"
#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/detail/root_box.h"
#include "enterprise/common/lyx/detail/value_constraint.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/trait_handle.h"

namespace Lyx {

// Tags of the constructors that make a new empty root with the view unit factory.
struct NewCompositeRoot {
  explicit NewCompositeRoot() = default;
};
struct NewArrayRoot {
  explicit NewArrayRoot() = default;
};
inline constexpr NewCompositeRoot kNewCompositeRoot{};
inline constexpr NewArrayRoot kNewArrayRoot{};

// A read-only handle plus a second shared box holding the same root as a mutable unit. Every
// handle derived from one handle (children, copies, trait handles) shares both boxes, so a
// root put in or taken out is seen by all. The root is deleted with the last reference: the
// boxes, and the pointers from GetShared of either layer.
//
// Reads resolve the path in the mutable tree ('^t' is then the property 't'); Exists, Has and
// the other tests of ConstUnit resolve it in the read-only one. Not safe for concurrent use,
// nor is the tree; the counts are atomic, so handles, GetShared pointers and their trees may
// be released on any thread.
class Unit : public ConstUnit {
 public:
  // No root; the view unit factory.
  Unit();
  // `root` taken over as the root; the view unit factory.
  explicit Unit(std::unique_ptr<Construction::Unit> root);
  // A new empty composite or array root made with the view unit factory.
  explicit Unit(NewCompositeRoot);
  explicit Unit(NewArrayRoot);
  // A deep copy of `source` made with the view unit factory as the root.
  explicit Unit(const View::Unit& source);
  // A handle sharing both boxes, at `path`.
  Unit(Detail::ConstructionRootBox construction_box, Detail::ViewRootBox box, Common::String path,
       const Construction::UnitFactory* factory);

  // The property `name`: the path, ".", and the escaped name.
  Unit operator[](const StaticName& name) const;
  // Child(relative_path).
  Unit operator[](std::u16string_view relative_path) const;
  // A text beginning with '.' or '^' is a relative path (UTF-8); any other text is one
  // property name, escaped. Null reads as the empty text.
  Unit operator[](const char* text) const;
  Unit operator[](const std::string& text) const;
  // The empty text gives a copy; a text beginning with '.' or '^' is appended as it is; any
  // other text is appended after a '.', not escaped.
  Unit Child(std::u16string_view relative_path) const;

  // The unit at the path; throws Common::Error UnitMissingPropertyAccess without a root or a
  // unit there.
  Construction::Unit& GetUnit() const;
  // Its array value; a unit of another kind throws Common::Error UnitArrayExpected.
  Construction::ArrayValue& GetArrayValue() const;
  // The unit at the path, keeping the root alive also after the handles are gone or the root
  // is replaced; empty when Exists() is false.
  std::shared_ptr<Construction::Unit> GetShared() const;
  using ConstUnit::Copy;
  // A deep copy made with `factory`, owned by the caller; null without a unit.
  std::unique_ptr<Construction::Unit> Copy(const Construction::UnitFactory& factory) const;
  // Calls the constraint's Apply with this handle, then deletes it. Null throws Common::Error
  // MatchTraitPatternNullPointer.
  void ApplyConstraint(std::unique_ptr<Detail::ValueConstraint> constraint);
  // The traits named `name` of the handle's unit.
  Trait GetTrait(const StaticName& name) const;

  // At the root (empty path) removes the root from both boxes, for every handle sharing them;
  // a pointer from GetShared keeps the old tree alive. Elsewhere deletes the property the path
  // names (RemoveUnitAtPath) when a unit is there, and does nothing otherwise.
  void Remove();

  // At the root `unit` becomes the root (null leaves no root). Elsewhere a deep copy of it,
  // made with the handle's factory, is put at the path (PutUnitInLocation: the unit there is
  // replaced, a missing root and composites on the way are made) and `unit` is deleted; null
  // throws Lyx::ModuleError 0xfa000b. A failure leaves the tree and the boxes as they were.
  void Set(std::unique_ptr<Construction::Unit> unit);
  // The same with a deep copy of `source`, which may lie in this handle's tree.
  void Set(const View::Unit& source);

  // When the other's unit exists: at the root this handle takes over the other's location
  // (AssignLocation, nothing is copied); elsewhere a copy of the other's unit is Set here. When
  // it does not: at the root the root is removed; elsewhere the unit here is removed if there
  // is one. A failure to read the other's unit leaves everything unchanged.
  void Assign(const Unit& other);
  // Makes this handle share both of the other's boxes, at its path.
  void AssignLocation(const Unit& other);
  // Puts `root` into both shared boxes (seen by every handle sharing them), then sets this
  // handle's path.
  void ResetRoot(std::shared_ptr<Construction::Unit> root, Common::String path);

  const Detail::ConstructionRootBox& GetConstructionRootBox() const { return construction_box_; }

 private:
  Construction::Unit* FindMutableUnit() const;

  Detail::ConstructionRootBox construction_box_;
};

// A new nil unit of `factory`.
std::unique_ptr<Construction::Unit> MakeNilUnit(const Construction::UnitFactory& factory);

// Replaces the unit at `handle` (value and traits) by a new text unit of `text`, made with the
// handle's factory; composites on the way are made as Set makes them.
void SetUnitText(const Unit& handle, const Common::String& text);

}  // namespace Lyx
