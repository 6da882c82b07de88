// The backup plan's target and its type records.
#include "enterprise/generated/backup_set_common.h"

#include <array>

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;

// Built in this order after the constants, destroyed in reverse at unload.
const std::array<Serialization::MetaInfo, 5> kTypeRecords = {
    Serialization::MakeTypeRecord("Vesk::Dto::ProtectionSource"),
    Serialization::MakeTypeRecord("Vesk::Dto::BackupSource"),
    Serialization::MakeTypeRecord("Vesk::Dto::ProtectionSetOptions"),
    Serialization::MakeTypeRecord("Vesk::Dto::ProtectionSet"),
    Serialization::MakeTypeRecord("Vesk::Dto::BackupSet"),
};

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::BackupSource>() {
  return kTypeRecords[1];
}

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::BackupSet>() {
  return kTypeRecords[4];
}

namespace Vesk::Dto {

SERIALIZATION_FIELD_STREAMS(BackupSource)
SERIALIZATION_FIELD_STREAMS(BackupSet)

std::span<const Serialization::MetaInfo> BackupSetTypeRecords() { return kTypeRecords; }

}  // namespace Vesk::Dto
