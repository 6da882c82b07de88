// The backup plan's target: the included sources, each with its options unit, and the excluded
// items, written and read through field tables.
//
//   Serialization::ObjectScope target(serializer, key);  // the plan's "Target", module 1
//   serializer << plan.Target;  // "Inclusions" { "vector" { "item" ... } }, "Exclusions" { ... }
//
// An included source's "item" requests module 1 and carries the source's type record; an
// excluded item's "item" requests nothing and carries none. Items travel as their units, a
// source's options as its unit whole. A container-aware serializer gets each vector once.
#pragma once
#include <cstdint>
#include <span>
#include <tuple>

#include "enterprise/generated/qeb_common.h"
#include "enterprise/common/lyx/serialize/unit_field.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/meta_info.h"

namespace Vesk::Dto {

// Writes "Item" and "Options" into the open object; errors of the serializer and of the item
// writer pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const BackupSource& value);
// Reads "Item" and "Options", each in its own catch: a field that fails keeps what it held.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, BackupSource& value);

// Writes "Inclusions" and "Exclusions" into the open object; errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const BackupSet& value);
// Reads both vectors, each in its own catch. A vector is emptied once its field and "vector"
// are entered; every "item" is read into a default element appended first, so a failing item
// ends the vector with it as far as it was read.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, BackupSet& value);

// The group's five type records in the order they are built: "Vesk::Dto::ProtectionSource",
// "Vesk::Dto::BackupSource", "Vesk::Dto::ProtectionSetOptions", "Vesk::Dto::ProtectionSet",
// "Vesk::Dto::BackupSet"; each holds one trait {"Is", StringValue, qualified name}.
std::span<const Serialization::MetaInfo> BackupSetTypeRecords();

}  // namespace Vesk::Dto

// Read-only, any thread. The source's record is what the included sources' items carry.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::BackupSet>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::BackupSource>();

// The records' field tables are in backup_plan.h.
