// The activity origin and the activity time period.
#include "enterprise/generated/activity_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kOriginRecord = Serialization::MakeTypeRecord("Vum::ActivityOrigin");
const Serialization::MetaInfo kTimePeriodRecord = Serialization::MakeTypeRecord("Vum::ActivityTimePeriod");
const Serialization::FieldMetaInfoMap kTimePeriodTraits({
    {"CreationTime", {{"Measure", Serialization::kStringValue, "seconds"}}},
    {"StartTime", {{"Measure", Serialization::kStringValue, "seconds"}}},
    {"FinishTime", {{"Measure", Serialization::kStringValue, "seconds"}}},
});

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vum::ActivityOrigin>() {
  return kOriginRecord;
}

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vum::ActivityTimePeriod>() {
  return kTimePeriodRecord;
}

const Serialization::FieldMetaInfoMap& Serialization::Table<Vum::ActivityTimePeriod>::FieldTraits() {
  return kTimePeriodTraits;
}

namespace Vum {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ActivityOrigin& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, ActivityOrigin& value) {
  Serialization::ReadFields(deserializer, value);
  return deserializer;
}

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ActivityTimePeriod& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, ActivityTimePeriod& value) {
  Serialization::ReadFields(deserializer, value);
  return deserializer;
}

}  // namespace Vum
