// The file-level backup options.
#include "enterprise/generated/file_parameters_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kFileBackupOptionsRecord = Serialization::MakeTypeRecord("Vesk::Dto::FileBackupOptions");

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::FileBackupOptions>() {
  return kFileBackupOptionsRecord;
}

namespace Vesk::Dto {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const FileBackupOptions& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

}  // namespace Vesk::Dto
