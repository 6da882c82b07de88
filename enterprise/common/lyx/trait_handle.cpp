// Mutable handle on the traits of one name of a unit in a shared tree.
#include "enterprise/common/lyx/trait_handle.h"

#include <utility>

#include "enterprise/common/lyx/handle_errors.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx {

// Adds traits to a unit that is addressed by root box and path rather than by a stored pointer.
// The overloads turn a view unit, another handle or UTF-8 text into an owned unit, then meet in
// the overload that takes ownership, which looks the owner up and attaches the trait.
Trait::Trait(ConstTrait trait, Detail::ConstructionRootBox construction_box)
    : ConstTrait(std::move(trait)), construction_box_(std::move(construction_box)) {}

Construction::Unit& Trait::GetOwner() const {
  Construction::Unit* root = construction_box_->get();
  if (root == nullptr) throw EmptyUnitTraitAccess(GetName(), GetOwnerPath());
  // Looked up again on every call, so a root replaced in the box or a unit moved in the tree is
  // noticed.
  Construction::Unit* owner = Util::FindUnitByPath(GetOwnerPath(), root);
  if (owner == nullptr) throw UnitMissingTraitAccess(GetName(), GetOwnerPath());
  return *owner;
}

void Trait::Add(std::unique_ptr<Construction::Unit> value) const {
  // Must come before the value is moved on: when this throws, `value` is still owned here and is
  // freed.
  Construction::Unit& owner = GetOwner();
  Util::AddTrait(owner, GetName(), std::move(value), *GetUnitFactory());
}

void Trait::Add(const View::Unit& value) const { Add(Util::Copy(value, *GetUnitFactory())); }

void Trait::Add(const Unit& other) const {
  // An absent source returns before the owner is looked up, so a missing owner goes unreported in
  // that case.
  if (other.Exists()) Add(other.AsConstUnit().GetUnit());
}

void Trait::Add(const char* text) const {
  Common::String units;
  if (text != nullptr) Common::Utf8ToUtf16(units, text, Common::kUpToNul);
  Add(GetUnitFactory()->CreateString(units));
}

}  // namespace Lyx
