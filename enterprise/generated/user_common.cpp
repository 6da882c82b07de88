// The user record.
#include "enterprise/generated/user_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kUserRecord = Serialization::MakeTypeRecord("Core::User");

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Core::User>() {
  return kUserRecord;
}

namespace Core {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const User& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, User& value) {
  Serialization::ReadFields(deserializer, value);
  return deserializer;
}

}  // namespace Core
