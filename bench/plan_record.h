// A plan-sized data record for the serialization benchmarks: nested types of two modules,
// vectors, a map, optionals, enumerations, GUIDs and texts, about 2,000 values in all.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/common/guid.h"
#include "enterprise/serialize/optional.h"

namespace Bench::PlanRecord {

enum class ItemKind : uint32_t { kFile = 0, kFolder = 1, kVolume = 2 };

// The enum names both serializations write.
inline const char* ItemKindName(ItemKind kind) {
  switch (kind) {
    case ItemKind::kFile:
      return "File";
    case ItemKind::kFolder:
      return "Folder";
    case ItemKind::kVolume:
      return "Volume";
  }
  return "File";
}

// The kind named `name`; kFile for any other text.
inline ItemKind ItemKindFrom(std::string_view name) {
  if (name == "Folder") return ItemKind::kFolder;
  if (name == "Volume") return ItemKind::kVolume;
  return ItemKind::kFile;
}
enum class ScheduleKind : uint32_t { kDaily = 0, kWeekly = 1 };

// Module 57.
struct ItemOptions {
  uint32_t Level = 0;
  bool Compress = false;
  std::u16string Comment;
  Core::Optional<uint32_t> Retries;
  bool operator==(const ItemOptions&) const = default;
};

// Module 1.
struct Item {
  Common::Guid Id;
  std::u16string Path;
  uint64_t Size = 0;
  int64_t Modified = 0;
  double Weight = 0;
  ItemKind Kind = ItemKind::kFile;
  Core::Optional<ItemOptions> Options;
  bool operator==(const Item&) const = default;
};

// Module 1.
struct Schedule {
  ScheduleKind Kind = ScheduleKind::kDaily;
  uint32_t Interval = 0;
  int64_t Start = 0;
  std::vector<uint32_t> Days;
  bool operator==(const Schedule&) const = default;
};

struct Plan {
  Common::Guid Id;
  std::u16string Name;
  std::u16string Description;
  uint32_t Revision = 0;
  int64_t Created = 0;
  Schedule Plan_Schedule;
  std::map<std::string, std::u16string> Tags;
  std::vector<int64_t> Marks;
  std::vector<Item> Items;
  bool operator==(const Plan&) const = default;
};

// The record every case uses, built once.
const Plan& SamplePlan();
// The number of scalar values the record holds.
size_t CountValues(const Plan& plan);

// The peer: nlohmann::json's to_json and from_json of the same record, in a translation unit
// of their own.
void ToJson(const Plan& plan, nlohmann::json& json);
void FromJson(const nlohmann::json& json, Plan& plan);

}  // namespace Bench::PlanRecord
