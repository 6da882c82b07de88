// The backup plan, its data route and stages, and the type records and field traits of the plan's group.
#include "enterprise/generated/backup_plan_common.h"

#include <array>

#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/serialize/unit_constants.h"

namespace {

// Gives the backup plan, its data route and its stages their stream operators, type records and
// field traits, and defines how a stage's post action is stored. The stream operators work from
// field tables, which reach this file's private maps and records through FieldTraits and
// GetMetaInfo. The post action has a codec of its own because it travels as a ready unit and not
// field by field. The tables, records and maps are shared, read-only state that is built at load.
const Serialization::UnitConstants kUnitConstants;

// Built in this order after the constants, destroyed in reverse at unload.
const std::array<Serialization::MetaInfo, 6> kTypeRecords = {
    Serialization::MakeTypeRecord("Vesk::Dto::Stage"),
    Serialization::MakeTypeRecord("Vesk::Dto::DataRoute"),
    Serialization::MakeTypeRecord("Vesk::Dto::ProtectionPlan"),
    Serialization::MakeTypeRecord("Vesk::Dto::BackupPlan"),
    Serialization::MakeTypeRecord("Vesk::Dto::BackupKind"),
    Serialization::MakeTypeRecord("Vesk::Dto::ItemsBackupRestriction"),
};
// Zero-based positions in kTypeRecords, which must follow any change to its order. A record
// inserted at position 2 moves BackupPlan to 4, and a kBackupPlanRecord left at 3 would then
// select ProtectionPlan without a compile error.
constexpr size_t kStageRecord = 0;
constexpr size_t kDataRouteRecord = 1;
constexpr size_t kBackupPlanRecord = 3;

using Serialization::kNilValue;
using Serialization::kStringValue;

// The escaped literal "\\/:" holds three characters: a backslash, a slash and a colon.
const Serialization::FieldMetaInfoMap kStageTraits({
    {"LocationUri",
     {{"CDPAffecting", kNilValue, ""},
      {"TemplateInstantiation", kNilValue, ""},
      {"TemplateProhibitedExclusions", kStringValue, "\\/:"}}},
    {"ArchiveName", {{"TemplateInstantiation", kNilValue, ""}, {"CDPAffecting", kNilValue, ""}}},
    {"ArchiveDisplayName", {{"TemplateInstantiation", kNilValue, ""}}},
    {"Configuration", {{"TaskAffecting", kNilValue, ""}}},
    {"ValidationOptions", {{"TaskAffecting", kNilValue, ""}}},
    {"LocationScript", {{"TemplateSource", kStringValue, "Location Script"}}},
});
const Serialization::FieldMetaInfoMap kDataRouteTraits({
    {"MaintenanceWindow", {{"TaskAffecting", kNilValue, ""}}},
});
const Serialization::FieldMetaInfoMap kProtectionPlanTraits({
    {"ID", {{"PrimaryKey", kNilValue, ""}}},
    {"Name", {{"TemplateSource", kStringValue, "Plan Name"}}},
    {"Scheme", {{"TaskAffecting", kNilValue, ""}}},
    {"Enabled", {{"TaskAffecting", kNilValue, ""}}},
});

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::Stage>() {
  return kTypeRecords[kStageRecord];
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::DataRoute>() {
  return kTypeRecords[kDataRouteRecord];
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::BackupPlan>() {
  return kTypeRecords[kBackupPlanRecord];
}

// Table is explicitly specialized for this type, so its member is defined as an ordinary function,
// without template<>. The definition has to be here because the map has internal linkage.
const Serialization::FieldMetaInfoMap& Serialization::Table<Vesk::Dto::Stage>::FieldTraits() { return kStageTraits; }
const Serialization::FieldMetaInfoMap& Serialization::Table<Vesk::Dto::DataRoute>::FieldTraits() {
  return kDataRouteTraits;
}

void Serialization::Codec<Vesk::Dto::Action>::Write(Serializer& serializer, const Key& key,
                                                    const Vesk::Dto::Action& value) {
  Lyx::Serialization::WriteObject(serializer, key, value);
}

// Everything is read into a local loader and the action is assigned last, so an exception on the
// way leaves the caller's action untouched.
void Serialization::Codec<Vesk::Dto::Action>::Read(Deserializer& deserializer, const Key& key,
                                                   Vesk::Dto::Action& value) {
  Lyx::Serialization::BranchLoader loader;
  Lyx::Serialization::ReadObject(deserializer, key, loader);
  // Has to come before the next statement, which dereferences loader.Factory and overwrites the
  // action.
  Lyx::Serialization::EnsureBranchLoaderIsValid(loader);
  // The action shares the unit read.
  value = Vesk::Dto::Action(Lyx::PlainObjectData(loader.Root, *loader.Factory));
}

namespace Vesk::Dto {

// The span refers to the array itself and copies nothing; it stays valid until the array is
// destroyed at unload.
std::span<const Serialization::MetaInfo> PlanTypeRecords() { return kTypeRecords; }

const Serialization::FieldMetaInfoMap& ProtectionPlanFieldTraits() { return kProtectionPlanTraits; }

// These lines supply the operators that PLAN_STREAMS declares in the header. They belong inside
// Vesk::Dto, where argument-dependent lookup finds them for these types.
SERIALIZATION_FIELD_STREAMS(Stage)
SERIALIZATION_FIELD_STREAMS(DataRoute)
SERIALIZATION_FIELD_STREAMS(BackupPlan)

}  // namespace Vesk::Dto
