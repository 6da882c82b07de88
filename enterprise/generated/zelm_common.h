// The one-click recovery configuration: its writer and type record. Nothing of it is read in
// this module.
#pragma once
#include <cstdint>
#include <tuple>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/managers/access/logon.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/optional.h"

namespace ZelmManagement {

// Which archive the start-up recovery boots from, where it lies and with which credentials.
// ArchivePassword and Password are plain texts without a field trait: the start-up recovery
// manager reads them so. PlanID is empty when the configuration belongs to no plan.
struct OneClickRecoveryConfig {
  Common::String ArchiveName;
  Common::String ArchivePassword;
  Common::String LocationUri;
  uint32_t LocationType = 0;
  AccessManagement::Logon LocationCredentials;
  Common::String Password;
  AccessManagement::Logon ArchivePasswordLink;
  AccessManagement::Logon PasswordLink;
  Core::Optional<Common::Guid> PlanID;
};

// Writes the nine fields in member order into the open object, every one also when empty;
// each logon is an object with module number 1 and the logon's type record, and "PlanID" is
// { "optional_type" { "is_null", and "value" only when set } }. Serializer errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const OneClickRecoveryConfig& value);

}  // namespace ZelmManagement

// "Is" = "ZelmManagement::OneClickRecoveryConfig"; read-only, any thread.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ZelmManagement::OneClickRecoveryConfig>();

template <>
struct Serialization::Table<ZelmManagement::OneClickRecoveryConfig> {
  using T = ZelmManagement::OneClickRecoveryConfig;
  static constexpr uint64_t kModule = 6;
  static constexpr auto kFields = std::make_tuple(
      Field("ArchiveName", &T::ArchiveName), Field("ArchivePassword", &T::ArchivePassword),
      Field("LocationUri", &T::LocationUri), Field("LocationType", &T::LocationType),
      Field("LocationCredentials", &T::LocationCredentials), Field("Password", &T::Password),
      Field("ArchivePasswordLink", &T::ArchivePasswordLink), Field("PasswordLink", &T::PasswordLink),
      Field("PlanID", &T::PlanID));
};
