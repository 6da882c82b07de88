// Marking a unit as a data-management key.
#include "enterprise/common/lyx/primary_key.h"

#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx {
namespace {

const StaticName kPrimaryKey("PrimaryKey");
const StaticName kType("Type");

}  // namespace

// The handle is const, but the tree it refers to is changed.
Unit MarkPrimaryKey(const Unit& unit) {
  Unit marked(unit);
  const Trait key = marked.GetTrait(kPrimaryKey);
  // The check makes marking repeatable: a second call finds the trait and adds nothing.
  if (!key.Exists()) {
    const Construction::UnitFactory& factory = *marked.GetUnitFactory();
    Construction::Unit& owner = key.GetOwner();
    Util::AddTrait(owner, kPrimaryKey, factory.CreateNil(), factory);
  }
  return marked;
}

Unit MarkPrimaryKeyOfType(const Unit& unit, const StaticName& type_name) {
  // The type goes in first, and the handle returned comes from the marking step. Calling this
  // twice with one type name leaves a single "Type" and a single "PrimaryKey".
  unit.GetTrait(kType).Add(unit.GetUnitFactory()->CreateString(Common::MakeU16String(type_name.GetText())));
  return MarkPrimaryKey(unit);
}

}  // namespace Lyx
