// The time period record's writer and reader.
#include "enterprise/generated/time_period_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kTimePeriodRecord = Serialization::MakeTypeRecord("Common::TimePeriod");
const Serialization::MetaInfo kTimeIntervalRecord = Serialization::MakeTypeRecord("Common::TimeInterval");

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Common::TimePeriod>() {
  return kTimePeriodRecord;
}

namespace Common {

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const TimePeriod& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, TimePeriod& value) {
  Serialization::ReadFields(deserializer, value);
  return deserializer;
}

}  // namespace Common
