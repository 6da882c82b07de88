// The credentials and logon records.
#include "enterprise/generated/credentials_common.h"

#include <utility>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kCredentialsRecord = Serialization::MakeTypeRecord("Common::Credentials");
const Serialization::MetaInfo kLogonRecord = Serialization::MakeTypeRecord("AccessManagement::Logon");

template <typename Record>
void PrintRecord(const Record& value, std::ostream* out) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  Lyx::Util::PrintMasked(*Lyx::Serialization::SerializeToUnit(value, factory), " ", *out, false);
}

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Common::Credentials>() {
  return kCredentialsRecord;
}

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<AccessManagement::Logon>() {
  return kLogonRecord;
}

void Serialization::Codec<Core::Optional<Common::Credentials>>::Read(Deserializer& deserializer, const Key& key,
                                                                     Core::Optional<Common::Credentials>& value) {
  // Read over a logon copy of `value`, which is what the logon reader leaves on every path.
  Core::Optional<AccessManagement::Logon> logon;
  if (!value.IsNull) logon.Set({value.Value.UserName, value.Value.Password});
  const auto take_back = [&] {
    value.Reset();
    if (!logon.IsNull) value.Set({std::move(logon.Value.UserName), std::move(logon.Value.Password)});
  };
  try {
    Logons::Read(deserializer, key, logon);
  } catch (...) {
    take_back();
    throw;
  }
  take_back();
}

namespace Common {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Credentials& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Credentials& value) {
  Serialization::ReadFields(deserializer, value);
  return deserializer;
}

void PrintTo(const Credentials& value, std::ostream* out) { PrintRecord(value, out); }

}  // namespace Common

namespace AccessManagement {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Logon& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Logon& value) {
  Serialization::ReadFields(deserializer, value);
  return deserializer;
}

void PrintTo(const Logon& value, std::ostream* out) { PrintRecord(value, out); }

}  // namespace AccessManagement
