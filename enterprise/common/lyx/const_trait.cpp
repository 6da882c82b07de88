// Read-only handle on the traits of one name of a unit in a shared tree.
#include "enterprise/common/lyx/const_trait.h"

#include <utility>

#include "enterprise/common/lyx/handle_errors.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/lyx/unit_value_getter.h"

namespace Lyx {

// Resolves the owner of a named trait anew on each call, from whatever root the shared box holds
// at that moment. HasOwner and GetOwner both walk the owner path, and Exists goes through GetOwner
// before it looks for the name.
ConstTrait::ConstTrait(Detail::ViewRootBox box, const Construction::UnitFactory* factory, Common::String owner_path,
                       StaticName name)
    : box_(std::move(box)), factory_(factory), owner_path_(std::move(owner_path)), name_(std::move(name)) {}

// The null test comes first because the second operand dereferences the root.
bool ConstTrait::HasOwner() const { return *box_ != nullptr && Util::HasUnitAtPath(owner_path_, *box_); }

const View::Unit& ConstTrait::GetOwner() const {
  if (*box_ == nullptr) throw EmptyUnitTraitAccess(name_, owner_path_);
  const View::Unit* owner = Util::FindUnitByPath(owner_path_, box_->get());
  if (owner == nullptr) throw UnitMissingTraitAccess(name_, owner_path_);
  return *owner;
}

bool ConstTrait::Exists() const {
  // Tested here because GetOwner would turn an empty box into an EmptyUnitTraitAccess.
  if (*box_ == nullptr) return false;
  return Util::HasTrait(GetOwner(), name_);
}

unsigned long long ConstTrait::ReadQWord(const View::Unit& unit, const Construction::UnitFactory&) {
  return Util::GetValue<unsigned long long>(unit);
}

}  // namespace Lyx
