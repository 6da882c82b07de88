// A plan's protection options and their common parameters, written and read through field
// tables, with their type records and field traits.
//
//   Serialization::ObjectScope object(serializer, key);  // the plan's "Options", module 1
//   serializer << plan.Options;  // "CommonParameters", "SpecificParameters", "BackupOptions", "ConversionToVM"
//
// "CommonParameters" and the account request module 1, "BackupOptions" 57 and "ConversionToVM"
// 11, each with its type's record; "SpecificParameters" is the kind-specific unit handed over
// whole. "BackupOptions" and the account carry the field trait "TaskAffecting".
#pragma once
#include <cstdint>
#include <tuple>

#include "enterprise/common/lyx/serialize/unit_field.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/meta_info.h"

// {"Is", StringValue, "Vesk::Dto::ProtectionOptions"} and {"Is", StringValue,
// "Vesk::Dto::CommonProtectionParameters"}: what the keys holding these objects carry.
// Read-only, any thread.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::ProtectionOptions>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::CommonProtectionParameters>();

// The records' field tables are in backup_plan.h.

namespace Vesk::Dto {

// The writers write the table's fields into the object the caller opened; serializer errors
// pass through with the opened objects ended and the flag word restored. The readers read them
// from the node the caller entered, each field in its own catch of Common::Error, so a missing
// or failing field keeps what it held (a nested record what its reader read before the
// failure; the account both texts or neither; the unit unless one was read whole).
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const CommonProtectionParameters& value);
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, CommonProtectionParameters& value);
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ProtectionOptions& value);
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, ProtectionOptions& value);

}  // namespace Vesk::Dto
