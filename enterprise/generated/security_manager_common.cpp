// The certificate record.
#include "enterprise/generated/security_manager_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kCertificateRecord =
    Serialization::MakeTypeRecord("SecurityManagement::X509Certificate");
const Serialization::MetaInfo kServiceInfoRecord = Serialization::MakeTypeRecord("SecurityManagement::ServiceInfo");
const Serialization::MetaInfo kTicketRecord = Serialization::MakeTypeRecord("SecurityManagement::Ticket");
const Serialization::FieldMetaInfoMap kCertificateTraits({{"Key", {{"Obscured", Serialization::kNilValue, ""}}}});

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<SecurityManagement::X509Certificate>() {
  return kCertificateRecord;
}

const Serialization::FieldMetaInfoMap& Serialization::Table<SecurityManagement::X509Certificate>::FieldTraits() {
  return kCertificateTraits;
}

namespace SecurityManagement {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const X509Certificate& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, X509Certificate& value) {
  Serialization::ReadFields(deserializer, value);
  return deserializer;
}

}  // namespace SecurityManagement
