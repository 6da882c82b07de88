// The backup scheme of a plan and the staging rules and configuration of a stage, written and
// read through field tables, with the type records of their group.
//
//   Serialization::ObjectScope object(serializer, key);   // the caller's key, module 1
//   serializer << stage.Configuration;                    // "StagingRulesSet", ..., "TaskExecutionWindow"
//
// The three records' keys request module 1; a rule's "RetentionSchedule" module 7, its time
// periods module 1, the configuration's execution window module 57 and the "value" of its
// maintenance window module 7, each with that type's record. A rule list read anew starts each
// "item" at a new rule's defaults, appended before it is read; an optional is null from the
// moment its "optional_type" node is entered until its value has been read.
#pragma once
#include <cstdint>
#include <span>
#include <tuple>

#include "enterprise/common/lyx/serialize/unit_field.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/meta_info.h"

namespace Vesk::Dto {

// The group's 12 type records in the order they are built, "Vesk::Dto::Schedule" first; each
// holds one trait {"Is", StringValue, qualified name}. Read-only, any thread.
std::span<const Serialization::MetaInfo> SchemeTypeRecords();
// "ID" with {"PrimaryKey", NilValue, ""} then {"ProtectionSchedule", NilValue, ""}; no key
// written here carries it.
const Serialization::FieldMetaInfoMap& SchemeFieldTraits();

}  // namespace Vesk::Dto

// The StagingRules record is put on the rule list's "item" keys.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::BackupScheme>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::StagingRules>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::StagingConfiguration>();

// The records' field tables are in backup_plan.h.

namespace Vesk::Dto {

// The writers write the table's fields into the object the caller opened; serializer errors
// pass through with the opened objects ended. The readers read them from the node the caller
// entered, each field in its own catch of Common::Error, so a missing or failing field keeps
// what it held; "Parameters" is replaced only by a unit read whole (null when the node says
// empty).
#define SCHEME_STREAMS(Type)                                                                         \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value);  \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value)

SCHEME_STREAMS(BackupScheme);
SCHEME_STREAMS(StagingRules);
SCHEME_STREAMS(StagingConfiguration);

#undef SCHEME_STREAMS

}  // namespace Vesk::Dto
