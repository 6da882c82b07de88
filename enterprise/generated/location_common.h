// The location kind's writer, with the type records of the location unit. Nothing of the unit
// is read in this module.
#pragma once
#include <cstdint>
#include <span>

#include "enterprise/management_server/managers/location/impl/helper.h"
#include "enterprise/serialize/enum_names.h"

namespace Serialization {
class Serializer;
}

namespace Serialization::Detail {

// The names of the kinds 0 to 12, as LocationKindName gives them; built on first use.
struct LocationKindNames {
  operator std::span<const EnumName>() const;
};

}  // namespace Serialization::Detail

template <>
struct Serialization::EnumTable<LocationManagement::LocationKind> {
  static constexpr const char* kTypeName = "LocationKind";
  static constexpr Detail::LocationKindNames kNames{};
  static constexpr EnumSite kSite = {"location_common", 230};
};

namespace LocationManagement {

// Writes the narrow text "LocationKind" with the kind's name into the open object; a value
// above 12 is written as its number after the unknown-value report. Serializer errors pass
// through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const LocationKind& value);

}  // namespace LocationManagement
