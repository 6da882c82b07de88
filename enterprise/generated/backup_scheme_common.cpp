// The backup scheme, the staging rules and configuration, and their group's type records.
#include "enterprise/generated/backup_scheme_common.h"

#include <array>

#include "enterprise/serialize/unit_constants.h"

namespace {

// Provides the stream operators of the backup scheme, the staging rules and the staging
// configuration, with the type records of their group. The operators work from field tables, and
// GetMetaInfo picks each type's record out of one array by a fixed position. The array and the
// trait map are built at load and only read afterwards.
const Serialization::UnitConstants kUnitConstants;

// Built in this order, destroyed in reverse at unload.
const std::array<Serialization::MetaInfo, 12> kTypeRecords = {
    Serialization::MakeTypeRecord("Vesk::Dto::Schedule"),
    Serialization::MakeTypeRecord("Vesk::Dto::BackupScheme"),
    Serialization::MakeTypeRecord("Vesk::Dto::BackupNowParameters"),
    Serialization::MakeTypeRecord("Vesk::Dto::TowerOfHanoiParameters"),
    Serialization::MakeTypeRecord("Vesk::Dto::GfsParameters"),
    Serialization::MakeTypeRecord("Vesk::Dto::BackupScheduleItem"),
    Serialization::MakeTypeRecord("Vesk::Dto::SimpleParameters"),
    Serialization::MakeTypeRecord("Vesk::Dto::CustomParameters"),
    Serialization::MakeTypeRecord("Vesk::Dto::DateTime"),
    Serialization::MakeTypeRecord("Vesk::Dto::RunOnceParameters"),
    Serialization::MakeTypeRecord("Vesk::Dto::StagingRules"),
    Serialization::MakeTypeRecord("Vesk::Dto::StagingConfiguration"),
};
// These positions count from zero and must match the array above. A record inserted before
// DateTime would move StagingRules from 10 to 11, and the old value 10 would then select
// RunOnceParameters.
constexpr size_t kBackupSchemeRecord = 1;
constexpr size_t kStagingRulesRecord = 10;
constexpr size_t kStagingConfigurationRecord = 11;

const Serialization::FieldMetaInfoMap kFieldTraits({
    {"ID", {{"PrimaryKey", Serialization::kNilValue, ""}, {"ProtectionSchedule", Serialization::kNilValue, ""}}},
});

}  // namespace

namespace Vesk::Dto {

std::span<const Serialization::MetaInfo> SchemeTypeRecords() { return kTypeRecords; }

const Serialization::FieldMetaInfoMap& SchemeFieldTraits() { return kFieldTraits; }

// Reader and writer of a type come from one field table, so a change of a field's name there
// affects both directions, including data already stored under the old name.
SERIALIZATION_FIELD_STREAMS(BackupScheme)
SERIALIZATION_FIELD_STREAMS(StagingRules)
SERIALIZATION_FIELD_STREAMS(StagingConfiguration)

}  // namespace Vesk::Dto

// Defined after the stream operators, which is fine because the header has already declared the
// specialization.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::BackupScheme>() {
  return kTypeRecords[kBackupSchemeRecord];
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::StagingRules>() {
  return kTypeRecords[kStagingRulesRecord];
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::StagingConfiguration>() {
  return kTypeRecords[kStagingConfigurationRecord];
}
