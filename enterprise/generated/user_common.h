// The user record: its writer, reader and type record.
#pragma once
#include <cstdint>
#include <tuple>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/optional.h"

namespace Core {

// On whose behalf something runs; HasAdminPrivileges is empty when not known.
struct User {
  Common::String Name;
  Common::String UID;
  Optional<bool> HasAdminPrivileges;
  Common::Guid ProfileID;
  bool operator==(const User&) const = default;
};

// Writes "Name", "UID", "HasAdminPrivileges" { "optional_type" { "is_null", and "value" only
// when set } } and "ProfileID" into the open object; serializer errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const User& value);
// Reads them, each keeping its value when it fails; an entered "optional_type" empties the
// optional until its value is read whole.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, User& value);

}  // namespace Core

// "Is" = "Core::User"; read-only, any thread.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Core::User>();

template <>
struct Serialization::Table<Core::User> {
  using T = Core::User;
  static constexpr uint64_t kModule = 3;
  static constexpr auto kFields =
      std::make_tuple(Field("Name", &T::Name), Field("UID", &T::UID),
                      Field("HasAdminPrivileges", &T::HasAdminPrivileges), Field("ProfileID", &T::ProfileID));
};
