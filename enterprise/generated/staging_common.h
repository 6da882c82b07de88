// The staging run type, written by the names of its values.
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/serialize/enum_names.h"

namespace Serialization {
class Serializer;
}

enum StagingRunType : uint32_t {
  STAGING_RUN_TYPE_BEFORE_BACKUP = 0,
  STAGING_RUN_TYPE_AFTER_BACKUP = 1,
  STAGING_RUN_TYPE_ON_SCHEDULE = 2,
};

template <>
struct Serialization::EnumTable<StagingRunType> {
  static constexpr const char* kTypeName = "StagingRunType";
  static constexpr EnumName kNames[] = {
      {STAGING_RUN_TYPE_BEFORE_BACKUP, "STAGING_RUN_TYPE_BEFORE_BACKUP"},
      {STAGING_RUN_TYPE_AFTER_BACKUP, "STAGING_RUN_TYPE_AFTER_BACKUP"},
      {STAGING_RUN_TYPE_ON_SCHEDULE, "STAGING_RUN_TYPE_ON_SCHEDULE"},
  };
  static constexpr EnumSite kSite = {"staging_common", 35};
};

// Writes the narrow text "StagingRunType" with the value's name into the open object; a value
// above 2 is written as its number after the unknown-value report.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const StagingRunType& value);

// A run type in a unit of its own: "Root" with module number 0 and no type record, holding
// the name.
template <>
struct Lyx::Serialization::UnitForm<StagingRunType> {
  static constexpr uint64_t kModule = 0;
};
