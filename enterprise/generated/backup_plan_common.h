// The backup plan with its data route and stages, written and read through field tables, with
// the type records and field traits of the plan's group.
//
//   Serialization::ObjectScope route(serializer, key);  // the plan's "Route", module 1
//   serializer << plan.Route;  // "Stages" { "list" { "item" ... } }, "MaintenanceWindow", "ArchiveSlicing"
//
// A stage's "item" requests module 1 and carries the stage's type record; inside it the logon
// and the staging configuration request 1, the validation "value" 11 and the script's "value"
// 1; the route's window "value" requests 7. A container-aware serializer gets the stage list
// once, its items without module or record. A stage's post action travels as its unit whole.
// A plan or a stage alone travels under "Root" with module 1 and its record
// (Lyx::Serialization::SerializeToUnit and DeserializeFromUnit). The plan's reader resets no
// field: one that is missing or fails keeps what the plan held.
#pragma once
#include <cstdint>
#include <span>
#include <tuple>

#include "enterprise/common/lyx/serialize/unit_field.h"
#include "enterprise/generated/backup_scheme_common.h"
#include "enterprise/generated/backup_set_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/generated/protection_options_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/generated/scripts_common.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/managers/vesk/backupers/backup_command/stage_post_action.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/meta_info.h"

namespace Vesk::Dto {

// The group's six type records in the order they are built: "Vesk::Dto::Stage",
// "Vesk::Dto::DataRoute", "Vesk::Dto::ProtectionPlan", "Vesk::Dto::BackupPlan",
// "Vesk::Dto::BackupKind", "Vesk::Dto::ItemsBackupRestriction"; each holds one trait {"Is",
// StringValue, qualified name}. Read-only, any thread.
std::span<const Serialization::MetaInfo> PlanTypeRecords();
// "ID": PrimaryKey; "Name": TemplateSource "Plan Name"; "Scheme" and "Enabled": TaskAffecting.
// No key written here carries them.
const Serialization::FieldMetaInfoMap& ProtectionPlanFieldTraits();

}  // namespace Vesk::Dto

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::Stage>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::DataRoute>();

// A post action: F holding the action's unit as a data object's field (an action without unit
// as an empty one). Reading replaces the action by one that shares the unit read (none when
// the field is empty); a failure leaves it as it was.
template <>
struct Serialization::Codec<Vesk::Dto::Action> {
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const Vesk::Dto::Action& value);
  static void Read(Deserializer& deserializer, const Key& key, Vesk::Dto::Action& value);
};

// The records' field tables are in backup_plan.h.

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::BackupPlan>();

namespace Vesk::Dto {

// The writers write the table's fields into the object the caller opened; serializer errors
// pass through with the opened objects ended and the flag word put back. The readers read
// them from the node the caller entered, each field in its own catch of Common::Error, so a
// missing or failing field keeps what it held. The stage list is emptied once "Stages" and
// "list" are entered and each "item" is read into a default stage appended first; an optional
// is absent from the moment its "optional_type" node is entered until its value was read whole.
#define PLAN_STREAMS(Type)                                                                           \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value);  \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value)

PLAN_STREAMS(Stage);
PLAN_STREAMS(DataRoute);
PLAN_STREAMS(BackupPlan);

#undef PLAN_STREAMS

}  // namespace Vesk::Dto
