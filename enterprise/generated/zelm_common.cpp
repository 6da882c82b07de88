// The one-click recovery configuration, with the recovery parameters' type record.
#include "enterprise/generated/zelm_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kOneClickRecoveryConfigRecord =
    Serialization::MakeTypeRecord("ZelmManagement::OneClickRecoveryConfig");
const Serialization::MetaInfo kZelmParametersRecord = Serialization::MakeTypeRecord("ZelmManagement::ZelmParameters");

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ZelmManagement::OneClickRecoveryConfig>() {
  return kOneClickRecoveryConfigRecord;
}

namespace ZelmManagement {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const OneClickRecoveryConfig& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

}  // namespace ZelmManagement
