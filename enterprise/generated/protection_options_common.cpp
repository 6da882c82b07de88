// The protection options and their common parameters.
#include "enterprise/generated/protection_options_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kCommonParametersRecord =
    Serialization::MakeTypeRecord("Vesk::Dto::CommonProtectionParameters");
const Serialization::MetaInfo kOptionsRecord = Serialization::MakeTypeRecord("Vesk::Dto::ProtectionOptions");
const Serialization::FieldMetaInfoMap kCommonParametersTraits(
    {{"Account", {{"TaskAffecting", Serialization::kNilValue, ""}}}});
const Serialization::FieldMetaInfoMap kOptionsTraits(
    {{"BackupOptions", {{"TaskAffecting", Serialization::kNilValue, ""}}}});

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::ProtectionOptions>() {
  return kOptionsRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vesk::Dto::CommonProtectionParameters>() {
  return kCommonParametersRecord;
}

const Serialization::FieldMetaInfoMap& Serialization::Table<Vesk::Dto::CommonProtectionParameters>::FieldTraits() {
  return kCommonParametersTraits;
}
const Serialization::FieldMetaInfoMap& Serialization::Table<Vesk::Dto::ProtectionOptions>::FieldTraits() {
  return kOptionsTraits;
}

namespace Vesk::Dto {

SERIALIZATION_FIELD_STREAMS(CommonProtectionParameters)
SERIALIZATION_FIELD_STREAMS(ProtectionOptions)

}  // namespace Vesk::Dto
