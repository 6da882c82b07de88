// The certificate record: a body and a key that travels obscured.
#pragma once
#include <cstdint>
#include <tuple>
#include <vector>

#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/serialize/field_table.h"

namespace SecurityManagement {

struct X509Certificate {
  std::vector<uint8_t> Body;
  std::vector<uint8_t> Key;
  bool operator==(const X509Certificate&) const = default;
};

// Writes "Body" and then "Key" as the current obscurer obscures it; an obscurer or serializer
// error passes through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const X509Certificate& value);
// Reads both; "Key" is unobscured before it replaces Key, so a failure keeps the old Key.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, X509Certificate& value);

}  // namespace SecurityManagement

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<SecurityManagement::X509Certificate>();

template <>
struct Serialization::Table<SecurityManagement::X509Certificate> {
  using T = SecurityManagement::X509Certificate;
  // The security types' module: what an element or field holding a certificate carries.
  static constexpr uint64_t kModule = 3;
  static constexpr auto kFields =
      std::make_tuple(Field("Body", &T::Body), Field<FieldForm::kObscured>("Key", &T::Key));
  static const FieldMetaInfoMap& FieldTraits();
};

// A certificate in a unit of its own: "Root" with the flag word 0 and the certificate's type
// record.
template <>
struct Lyx::Serialization::UnitForm<SecurityManagement::X509Certificate> {
  static constexpr uint64_t kModule = 0;
};
