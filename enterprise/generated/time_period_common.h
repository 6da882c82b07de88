// The time period record's writer and reader.
#pragma once
#include <tuple>

#include "enterprise/backup/archive/time_period.h"
#include "enterprise/serialize/field_table.h"

namespace Common {

// Writes "PeriodType" and "Value" (u32) into the open object.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const TimePeriod& value);
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, TimePeriod& value);

}  // namespace Common

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Common::TimePeriod>();

template <>
struct Serialization::Table<Common::TimePeriod> {
  using T = Common::TimePeriod;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field("PeriodType", &T::PeriodType), Field("Value", &T::Value));
};
