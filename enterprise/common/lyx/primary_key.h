// Marking a unit as a data-management key: the traits "PrimaryKey" (nil value) and "Type".
//
//   Lyx::MarkPrimaryKeyOfType(object["Id"], "Vum::Activity");
#pragma once
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/unit_handle.h"

namespace Lyx {

// Adds a trait "PrimaryKey" with a nil value (made by the handle's factory) to the handle's
// unit unless it has one, and returns a copy of the handle. Throws Common::Error
// EmptyUnitTraitAccess without a root and UnitMissingTraitAccess without a unit, adding
// nothing.
Unit MarkPrimaryKey(const Unit& unit);
// Adds a trait "Type" holding the type name as a string (an equal one already there is kept
// once), then MarkPrimaryKey. Fails as MarkPrimaryKey does, adding nothing.
Unit MarkPrimaryKeyOfType(const Unit& unit, const StaticName& type_name);

}  // namespace Lyx
