// The archive event record: its writer, reader and type record.
#pragma once
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <tuple>

#include "core/common/string.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/managers/access/logon.h"
#include "enterprise/serialize/field_table.h"

namespace NRV {

// One archive event: the archive or slice it is about, the credentials of the archive and of
// its location, and named attributes (keys unique, in byte order).
struct ArchiveEventInfo {
  Common::String Uri;
  AccessManagement::Logon LocationCredentials;
  AccessManagement::Logon ArchiveCredentials;
  std::map<std::string, Common::String> Attributes;
  bool operator==(const ArchiveEventInfo&) const = default;
};

// Writes "Uri", "ArchiveCredentials", "LocationCredentials" (each an object with module number
// 1 and the logon's type record) and "Attributes" { "map" { "item" { "first": narrow text,
// "second": text } ... } } into the open object; serializer errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ArchiveEventInfo& value);
// Reads them in that order, each keeping its value when it fails; a logon is replaced only
// when read whole; an entered "map" empties the attributes and a repeated key keeps its first
// value.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, ArchiveEventInfo& value);
// The record's unit form with the passwords shown as "***".
void PrintTo(const ArchiveEventInfo& value, std::ostream* out);

}  // namespace NRV

// "Is" = "NRV::ArchiveEventInfo"; read-only, any thread.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<NRV::ArchiveEventInfo>();

// The archive credentials go before the location credentials.
template <>
struct Serialization::Table<NRV::ArchiveEventInfo> {
  using T = NRV::ArchiveEventInfo;
  static constexpr uint64_t kModule = 8;
  static constexpr auto kFields =
      std::make_tuple(Field("Uri", &T::Uri), Field("ArchiveCredentials", &T::ArchiveCredentials),
                      Field("LocationCredentials", &T::LocationCredentials), Field("Attributes", &T::Attributes));
};
