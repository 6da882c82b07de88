// The script record.
#include "enterprise/generated/scripts_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kScriptRecord = Serialization::MakeTypeRecord("Core::Scripts::Dto::Script");
const Serialization::MetaInfo kResultRecord = Serialization::MakeTypeRecord("Core::Scripts::Dto::Result");

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Core::Scripts::Dto::Script>() {
  return kScriptRecord;
}

namespace Core::Scripts::Dto {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Script& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Script& value) {
  Serialization::ReadFields(deserializer, value);
  return deserializer;
}

}  // namespace Core::Scripts::Dto
