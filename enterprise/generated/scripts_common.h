// The script record: a script's text and its file path.
#pragma once
#include <string>
#include <tuple>

#include "core/common/string.h"
#include "enterprise/serialize/field_table.h"

namespace Core::Scripts::Dto {

struct Script {
  std::string Body;
  Common::String FilePath;
  bool operator==(const Script&) const = default;
};

// Writes "Body" and "FilePath" into the open object; serializer errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Script& value);
// Reads them, each keeping its value when it fails.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Script& value);

}  // namespace Core::Scripts::Dto

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Core::Scripts::Dto::Script>();

template <>
struct Serialization::Table<Core::Scripts::Dto::Script> {
  using T = Core::Scripts::Dto::Script;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field("Body", &T::Body), Field("FilePath", &T::FilePath));
};
