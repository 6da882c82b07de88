// The activity origin and the activity time period: their writers, readers and type records.
#pragma once
#include <cstdint>
#include <tuple>

#include "core/common/guid.h"
#include "enterprise/serialize/field_table.h"

namespace Vum {

// Where an activity comes from.
struct ActivityOrigin {
  Common::Guid ParentProcess;
  Common::Guid ParentActivity;
  bool operator==(const ActivityOrigin&) const = default;
};

// When an activity was created, started and finished, in seconds.
struct ActivityTimePeriod {
  int64_t CreationTime = 0;
  int64_t StartTime = 0;
  int64_t FinishTime = 0;
  bool operator==(const ActivityTimePeriod&) const = default;
};

// Writes "ParentProcess" and "ParentActivity" into the open object; serializer errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ActivityOrigin& value);
// Reads them, each keeping its value when it fails.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, ActivityOrigin& value);

// Writes "CreationTime", "StartTime" and "FinishTime" (i64), each key carrying the field trait
// "Measure" = "seconds"; serializer errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ActivityTimePeriod& value);
// Reads them, each keeping its value when it fails.
Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, ActivityTimePeriod& value);

}  // namespace Vum

// "Is" = "Vum::ActivityOrigin" and "Vum::ActivityTimePeriod"; read-only, any thread.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vum::ActivityOrigin>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Vum::ActivityTimePeriod>();

template <>
struct Serialization::Table<Vum::ActivityOrigin> {
  using T = Vum::ActivityOrigin;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields =
      std::make_tuple(Field("ParentProcess", &T::ParentProcess), Field("ParentActivity", &T::ParentActivity));
};

template <>
struct Serialization::Table<Vum::ActivityTimePeriod> {
  using T = Vum::ActivityTimePeriod;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field("CreationTime", &T::CreationTime),
                                                  Field("StartTime", &T::StartTime), Field("FinishTime", &T::FinishTime));
  static const FieldMetaInfoMap& FieldTraits();
};
