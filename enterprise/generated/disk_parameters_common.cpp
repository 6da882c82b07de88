// The disk-level backup options.
#include "enterprise/generated/disk_parameters_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kDiskBackupOptionsRecord = Serialization::MakeTypeRecord("Vesk::Dto::DiskBackupOptions");

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::DiskBackupOptions>() {
  return kDiskBackupOptionsRecord;
}

namespace Vesk::Dto {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const DiskBackupOptions& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

}  // namespace Vesk::Dto
