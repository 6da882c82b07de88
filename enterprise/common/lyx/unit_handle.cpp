// Mutable handle on one unit of a shared unit tree.
#include "enterprise/common/lyx/unit_handle.h"

#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/handle_errors.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/lyx/unit_path_text.h"
#include "enterprise/common/lyx/unit_placement.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0xa13962fba9c1fa63ull;

// The outer pointer is what handles share and the inner one is the current root, so replacing the
// inner pointer reaches every handle. Without a root the box still exists and merely holds null,
// which is why the methods below dereference the box without testing it.
Detail::ConstructionRootBox MakeConstructionBox(std::shared_ptr<Construction::Unit> root) {
  return std::make_shared<std::shared_ptr<Construction::Unit>>(std::move(root));
}

Detail::ViewRootBox MakeViewBox() { return std::make_shared<std::shared_ptr<const View::Unit>>(); }

// Tells an array from the other kinds without a cast: `array` stays null unless the unit calls the
// ArrayValue overload. The using-declaration is needed because the override would otherwise hide
// the inherited Visit overloads.
class ArrayOf final : public Construction::NullVisitor {
 public:
  using NullVisitor::Visit;
  void Visit(Construction::ArrayValue& value) override { array = &value; }
  Construction::ArrayValue* array = nullptr;
};

}  // namespace

Unit::Unit() : ConstUnit(MakeViewBox(), Common::String(), GetViewUnitFactory()), construction_box_(MakeConstructionBox(nullptr)) {}

Unit::Unit(std::unique_ptr<Construction::Unit> root)
    : ConstUnit(MakeViewBox(), Common::String(), GetViewUnitFactory()),
      construction_box_(MakeConstructionBox(std::move(root))) {
  // The initializers filled only the mutable box. This puts the same pointer into the view box, so
  // both own one tree under one count.
  ConstUnit::ResetRoot(*construction_box_, Common::String());
}

Unit::Unit(NewCompositeRoot) : Unit(GetViewUnitFactory()->CreateComposite()) {}

Unit::Unit(NewArrayRoot) : Unit(GetViewUnitFactory()->CreateArray()) {}

// The delegated constructor leaves the path empty, so Set takes its root branch and the copy
// becomes the root.
Unit::Unit(const View::Unit& source) : Unit() { Set(source); }

Unit::Unit(Detail::ConstructionRootBox construction_box, Detail::ViewRootBox box, Common::String path,
           const Construction::UnitFactory* factory)
    : ConstUnit(std::move(box), std::move(path), factory), construction_box_(std::move(construction_box)) {}

Unit Unit::operator[](const StaticName& name) const {
  // Nothing is looked up here. A handle may name a place that has no unit yet, and a later Set can
  // fill it.
  return Unit(construction_box_, GetRootBox(), Util::MakeChildPath(GetPath(), name), GetUnitFactory());
}

Unit Unit::operator[](std::u16string_view relative_path) const { return Child(relative_path); }

Unit Unit::operator[](const char* text) const {
  // The cast keeps bytes above 0x7f from turning negative where char is signed.
  if (text != nullptr && Util::IsPathSeparator(static_cast<unsigned char>(text[0]))) {
    return Child(Common::MakeU16String(text));
  }
  // The text "a.b" ends here as one property of that name, while ".a.b" took the branch above and
  // goes down two levels.
  return (*this)[StaticName::Owning(text != nullptr ? text : "")];
}

Unit Unit::operator[](const std::string& text) const { return (*this)[text.c_str()]; }

Unit Unit::Child(std::u16string_view relative_path) const {
  if (relative_path.empty()) return *this;
  Common::String path = GetPath();
  // From the path ".State", "Value" gives ".State.Value" and "^t" gives ".State^t".
  if (!Util::IsPathSeparator(relative_path[0])) path += Util::kPropertySeparator;
  path += relative_path;
  return Unit(construction_box_, GetRootBox(), std::move(path), GetUnitFactory());
}

Construction::Unit* Unit::FindMutableUnit() const {
  // The box is read again on each call, so a root replaced through another handle is seen at once.
  Construction::Unit* root = construction_box_->get();
  return root != nullptr ? Util::FindUnitByPath(GetPath(), root) : nullptr;
}

Construction::Unit& Unit::GetUnit() const {
  Construction::Unit* unit = FindMutableUnit();
  if (unit == nullptr) throw UnitMissingPropertyAccess(GetPath());
  return *unit;
}

Construction::ArrayValue& Unit::GetArrayValue() const {
  ArrayOf array_of;
  GetUnit().Accept(array_of);
  if (array_of.array == nullptr) throw UnitArrayExpected(GetPath());
  return *array_of.array;
}

std::shared_ptr<Construction::Unit> Unit::GetShared() const {
  if (!Exists()) return nullptr;
  Construction::Unit* unit = FindMutableUnit();
  if (unit == nullptr) return nullptr;
  // Shares the root's count but points at the inner unit. That unit belongs to its tree, and a
  // count of its own would delete it twice.
  return std::shared_ptr<Construction::Unit>(*construction_box_, unit);
}

std::unique_ptr<Construction::Unit> Unit::Copy(const Construction::UnitFactory& factory) const {
  const View::Unit* unit = FindUnit();
  return unit != nullptr ? Util::Copy(*unit, factory) : nullptr;
}

void Unit::ApplyConstraint(std::unique_ptr<Detail::ValueConstraint> constraint) {
  if (constraint == nullptr) throw MatchTraitPatternNullPointer(GetPath());
  constraint->Apply(*this);
}

Trait Unit::GetTrait(const StaticName& name) const { return Trait(ConstUnit::GetTrait(name), construction_box_); }

void Unit::Remove() {
  if (!GetPath().empty()) {
    const std::shared_ptr<Construction::Unit>& root = *construction_box_;
    // The tree is changed in place and the root pointer stays, so the view box needs no update.
    if (root != nullptr && Util::HasUnitAtPath(GetPath(), root)) Util::RemoveUnitAtPath(root.get(), GetPath());
    return;
  }
  // Both boxes have to be emptied; otherwise reads through the view box would still find the old
  // tree.
  construction_box_->reset();
  ConstUnit::ResetRoot(nullptr, Common::String());
}

void Unit::Set(std::unique_ptr<Construction::Unit> unit) {
  if (GetPath().empty()) {
    ResetRoot(std::move(unit), Common::String());
    return;
  }
  if (unit == nullptr) {
    throw ModuleError(Detail::MakeObjectModelError(kErrorNullItem, Common::LookupLocalizedText(Common::Texts::kLyxNullItem),
                                                   COMMON_ERROR_LOCATION_AT(kFileConstant, "Set", __LINE__)));
  }
  Set(static_cast<const View::Unit&>(*unit));
}

void Unit::Set(const View::Unit& source) {
  if (GetPath().empty()) {
    // The copy is complete before either box changes, so `source` may lie in the tree being
    // replaced, and a throwing copy changes nothing.
    ResetRoot(Util::Copy(source, *GetUnitFactory()), Common::String());
    return;
  }
  std::shared_ptr<Construction::Unit> root =
      Util::PutUnitInLocation(*construction_box_, source, GetPath(), *GetUnitFactory());
  // The returned root goes into both boxes, since it is a new one when there was none before.
  ResetRoot(std::move(root), GetPath());
}

void Unit::Assign(const Unit& other) {
  if (other.Exists()) {
    if (GetPath().empty()) {
      AssignLocation(other);
      return;
    }
    const Construction::Unit& unit = other.GetUnit();
    // Keeps the other's tree alive while it is copied, also when it is this handle's tree.
    const std::shared_ptr<Construction::Unit> keep_alive = other.GetShared();
    Set(static_cast<const View::Unit&>(unit));
    return;
  }
  if (GetPath().empty() || Exists()) Remove();
}

void Unit::AssignLocation(const Unit& other) {
  // Both boxes and the path move together, so reads and changes stay on one tree. Handles that
  // shared the former boxes keep them and no longer follow this one.
  construction_box_ = other.construction_box_;
  SetLocation(other.GetRootBox(), other.GetPath());
}

// `root` is taken by value and copied into the mutable box before it is moved on. Moving it first
// would leave that box null.
void Unit::ResetRoot(std::shared_ptr<Construction::Unit> root, Common::String path) {
  *construction_box_ = root;
  ConstUnit::ResetRoot(std::move(root), std::move(path));
}

std::unique_ptr<Construction::Unit> MakeNilUnit(const Construction::UnitFactory& factory) { return factory.CreateNil(); }

void SetUnitText(const Unit& handle, const Common::String& text) {
  // Set is not const, so it is called on a copy. Even at the root the change shows through
  // `handle`, because it lands in the shared boxes.
  Unit target = handle;  // shares the handle's boxes
  target.Set(handle.GetUnitFactory()->CreateString(text));
}

}  // namespace Lyx
