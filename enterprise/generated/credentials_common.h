// The credentials and logon records' writers and readers, with the optional credentials value.
#pragma once
#include <cstdint>
#include <ostream>
#include <tuple>

#include "enterprise/backup/archive/credentials.h"
#include "enterprise/managers/access/logon.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/optional.h"

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Common::Credentials>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<AccessManagement::Logon>();

namespace Serialization::Detail {

// "UserName" then "Password", no field traits; both reads pass their failure on and the
// record is replaced only once both texts were read.
template <typename Record>
struct CredentialsTable {
  static constexpr uint64_t kModule = 1;
  static constexpr bool kReadWhole = true;
  static constexpr auto kFields = std::make_tuple(Field<FieldForm::kPlain, ReadRule::kNoCatch>("UserName", &Record::UserName),
                                                  Field<FieldForm::kPlain, ReadRule::kNoCatch>("Password", &Record::Password));
};

}  // namespace Serialization::Detail

template <>
struct Serialization::Table<Common::Credentials> : Serialization::Detail::CredentialsTable<Common::Credentials> {};
template <>
struct Serialization::Table<AccessManagement::Logon> : Serialization::Detail::CredentialsTable<AccessManagement::Logon> {};

namespace Common {

// Writes "UserName" and "Password" into the open object; serializer errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Credentials& value);
// Reads both texts; when either fails the error passes on and `value` keeps both old texts.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Credentials& value);
inline bool operator==(const Credentials& a, const Credentials& b) { return Serialization::FieldsEqual(a, b); }
// The record's unit form with the password shown as "***".
void PrintTo(const Credentials& value, std::ostream* out);

}  // namespace Common

namespace AccessManagement {

// As the credentials record's; only the type record differs.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Logon& value);
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Logon& value);
inline bool operator==(const Logon& a, const Logon& b) { return Serialization::FieldsEqual(a, b); }
void PrintTo(const Logon& value, std::ostream* out);

}  // namespace AccessManagement

// An optional credentials value: F { "optional_type" { "is_null", "value" } }, its "value" an
// object with module number 1 typed as a logon. Once "optional_type" is entered the value is
// null with empty texts until a logon has been read whole.
template <>
struct Serialization::Codec<Core::Optional<Common::Credentials>> {
  using Logons = Codec<Core::Optional<AccessManagement::Logon>>;
  static constexpr uint64_t kModule = 0;
  static const MetaInfo& TypeInfo() { return EmptyMetaInfo(); }
  static void Write(Serializer& serializer, const Key& key, const Core::Optional<Common::Credentials>& value) {
    Core::Optional<AccessManagement::Logon> logon;
    if (!value.IsNull) logon.Set({value.Value.UserName, value.Value.Password});
    Logons::Write(serializer, key, logon);
  }
  static void Read(Deserializer& deserializer, const Key& key, Core::Optional<Common::Credentials>& value);
};
