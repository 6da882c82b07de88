// Item types and their unit form.
#include "enterprise/managers/vesk/qeb/common/item_type.h"

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/managers/vesk/qeb/common/item_key_unit.h"

namespace Vesk::Qeb {
namespace {

const Lyx::StaticName kId("ID");
const Lyx::StaticName kParentTypes("ParentTypes");
const Lyx::StaticName kExtensions("Extensions");

// "ID" is looked up with GetProperty, so a unit without it throws; the two optional properties
// come from FindProperty, where null means absent and is no error.
std::unique_ptr<ItemType> ReadType(const Lyx::View::Unit& unit, const Lyx::Construction::UnitFactory& factory) {
  const Lyx::View::Property& id = Lyx::Util::GetProperty(unit, kId);
  const Lyx::View::Property* parent_types = Lyx::Util::FindProperty(unit, kParentTypes);
  const Lyx::View::Property* extensions = Lyx::Util::FindProperty(unit, kExtensions);
  std::string type_id = ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(id.GetValue()));
  std::vector<std::string> parents;
  // Unit2ItemTypeIDs drops repeats, which keeps the promise of ParentTypes: "a", "b", "a" gives
  // "a", "b". An absent property leaves the list empty, but one that is present and no array
  // throws.
  if (parent_types != nullptr) parents = Unit2ItemTypeIDs(parent_types->GetValue());
  std::shared_ptr<const Lyx::View::Unit> extensions_copy;
  // `extensions` points into the caller's unit, so the type gets a copy of its own that it can
  // share after that unit is gone.
  if (extensions != nullptr) extensions_copy = Lyx::Util::Copy(extensions->GetValue(), factory);
  return std::make_unique<ItemType>(std::move(type_id), std::move(parents), std::move(extensions_copy));
}

}  // namespace

std::unique_ptr<ItemType> Unit2Type(const Lyx::View::Unit& unit, const Lyx::Construction::UnitFactory& factory) {
  // Only Common::Error is translated; another exception, such as std::bad_alloc, reaches the
  // caller unchanged.
  try {
    return ReadType(unit, factory);
  } catch (const Common::Error& reason) {
    Common::Error error(kErrorItemUnitUnreadable, Common::LookupLocalizedText(Common::Texts::kQebItemUnitUnreadable),
                        COMMON_ERROR_LOCATION());
    // Keeps the cause, for instance a missing "ID" as against one that holds no string, since the
    // outer error is the same for both.
    error.SetReason(reason);
    throw error;
  }
}

}  // namespace Vesk::Qeb
