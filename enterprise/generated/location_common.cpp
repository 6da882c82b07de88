// The location kind, with the type records of the location unit.
#include "enterprise/generated/location_common.h"

#include <array>
#include <cstddef>

#include "enterprise/serialize/meta_info.h"
#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kRecords[] = {
    Serialization::MakeTypeRecord("LocationManagement::AvailableSubscription"),
    Serialization::MakeTypeRecord("LocationManagement::ActivatedSubscription"),
    Serialization::MakeTypeRecord("LocationManagement::OnlineAccountStatistics"),
    Serialization::MakeTypeRecord("LocationManagement::LocationStats"),
    Serialization::MakeTypeRecord("LocationManagement::RemovableLocationSettings"),
    Serialization::MakeTypeRecord("LocationManagement::LocationSettings"),
    Serialization::MakeTypeRecord("LocationManagement::LocationInfo"),
    Serialization::MakeTypeRecord("LocationManagement::Location"),
    Serialization::MakeTypeRecord("LocationManagement::SortingOptions"),
    Serialization::MakeTypeRecord("LocationManagement::PagingOptions"),
    Serialization::MakeTypeRecord("LocationManagement::LocationFilter"),
    Serialization::MakeTypeRecord("LocationManagement::GetLocationsOptions"),
    Serialization::MakeTypeRecord("LocationManagement::AttachLocationOptions"),
    Serialization::MakeTypeRecord("LocationManagement::CreateLocationInputParameters"),
    Serialization::MakeTypeRecord("LocationManagement::CreateLocationOutputParameters"),
};

constexpr uint32_t kLastKind = static_cast<uint32_t>(LocationManagement::LocationKind::ESX_LOCATION);

}  // namespace

Serialization::Detail::LocationKindNames::operator std::span<const EnumName>() const {
  // LocationKindName gives views of literals, so each view's data is NUL-terminated.
  static const std::array<EnumName, kLastKind + 1> names = [] {
    std::array<EnumName, kLastKind + 1> built{};
    for (uint32_t value = 0; value <= kLastKind; ++value) {
      built[value] = {value, LocationManagement::LocationKindName(static_cast<LocationManagement::LocationKind>(value)).data()};
    }
    return built;
  }();
  return names;
}

namespace LocationManagement {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const LocationKind& value) {
  Serialization::WriteEnum(serializer, value);
  return serializer;
}

}  // namespace LocationManagement
