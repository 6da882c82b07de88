// Writing a plan-sized data record into a unit tree with the object-model serializer and reading
// it back with the deserializer, through the record's field tables, against nlohmann::json's
// to_json and from_json of the same record.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <tuple>

#include "bench/bench_registry.h"
#include "bench/plan_record.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/serialize/enum_names.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/meta_info.h"

namespace Bench::PlanRecord {
namespace {

// These four records live as long as the program, so the GetMetaInfo specialisations below can
// hand out references to them.
const Serialization::MetaInfo kPlanRecord = Serialization::MakeTypeRecord("Dto::Plan");
const Serialization::MetaInfo kItemRecord = Serialization::MakeTypeRecord("Dto::Item");
const Serialization::MetaInfo kScheduleRecord = Serialization::MakeTypeRecord("Dto::Schedule");
const Serialization::MetaInfo kOptionsRecord = Serialization::MakeTypeRecord("Configuration::ItemOptions");

}  // namespace
}  // namespace Bench::PlanRecord

using Bench::PlanRecord::Item;
using Bench::PlanRecord::ItemKind;
using Bench::PlanRecord::ItemOptions;
using Bench::PlanRecord::Plan;
using Bench::PlanRecord::Schedule;
using Bench::PlanRecord::ScheduleKind;

// The specialisations of GetMetaInfo, EnumTable and Table have to stand before the first code that
// would instantiate them for these types, here PlanToUnit and UnitToPlan further down.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Plan>() {
  return Bench::PlanRecord::kPlanRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Item>() {
  return Bench::PlanRecord::kItemRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Schedule>() {
  return Bench::PlanRecord::kScheduleRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ItemOptions>() {
  return Bench::PlanRecord::kOptionsRecord;
}

// SamplePlan makes its kinds from 0 to 2, and each of these has a name here. The names are written
// out again in this table, apart from the JSON peer's own ItemKindName.
template <>
struct Serialization::EnumTable<ItemKind> {
  static constexpr const char* kTypeName = "ItemKind";
  static constexpr EnumName kNames[] = {{0, "File"}, {1, "Folder"}, {2, "Volume"}};
  static constexpr EnumSite kSite = {"plan_record", 1};
};
// The JSON peer spells the same two names, "Daily" and "Weekly", in its ToJson.
template <>
struct Serialization::EnumTable<ScheduleKind> {
  static constexpr const char* kTypeName = "ScheduleKind";
  static constexpr EnumName kNames[] = {{0, "Daily"}, {1, "Weekly"}};
  static constexpr EnumSite kSite = {"plan_record", 2};
};

// Pairs each field name with a pointer to its member, at compile time. Writing and reading both go
// through this one tuple, so a new member of the record needs an entry here as well as in the
// peer's ToJson and FromJson.
template <>
struct Serialization::Table<ItemOptions> {
  using T = ItemOptions;
  static constexpr uint64_t kModule = 57;
  static constexpr auto kFields = std::make_tuple(Field("Level", &T::Level), Field("Compress", &T::Compress),
                                                  Field("Comment", &T::Comment), Field("Retries", &T::Retries));
};
template <>
struct Serialization::Table<Item> {
  using T = Item;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields =
      std::make_tuple(Field("Id", &T::Id), Field("Path", &T::Path), Field("Size", &T::Size),
                      Field("Modified", &T::Modified), Field("Weight", &T::Weight), Field("Kind", &T::Kind),
                      Field("Options", &T::Options));
};
template <>
struct Serialization::Table<Schedule> {
  using T = Schedule;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field("Kind", &T::Kind), Field("Interval", &T::Interval),
                                                  Field("Start", &T::Start), Field("Days", &T::Days));
};
// The member Plan_Schedule goes by the name "Schedule", the same key the JSON peer uses.
template <>
struct Serialization::Table<Plan> {
  using T = Plan;
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(
      Field("Id", &T::Id), Field("Name", &T::Name), Field("Description", &T::Description),
      Field("Revision", &T::Revision), Field("Created", &T::Created), Field("Schedule", &T::Plan_Schedule),
      Field("Tags", &T::Tags), Field("Marks", &T::Marks), Field("Items", &T::Items));
};

namespace {

using namespace Bench::PlanRecord;

// Both directions use the same default factory, the one the unit trees are built with as well.
const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// The caller owns the new tree and pays for freeing it.
std::unique_ptr<Lyx::Construction::Unit> PlanToUnit(const Plan& plan) {
  return Lyx::Serialization::SerializeToUnit(plan, Factory());
}

void UnitToPlan(const Lyx::View::Unit& unit, Plan& plan) { Lyx::Serialization::DeserializeFromUnit(unit, plan, Factory()); }

// The tree dies at the end of each iteration, so the time covers building and freeing it.
// DoNotOptimize keeps the compiler from dropping work whose result nobody reads.
void WriteLyx(benchmark::State& state, const Plan& plan) {
  for (auto _ : state) {
    std::unique_ptr<Lyx::Construction::Unit> unit = PlanToUnit(plan);
    benchmark::DoNotOptimize(unit.get());
  }
}

// Frees its tree inside the iteration as well, so both sides pay for the same steps.
void WriteJson(benchmark::State& state, const Plan& plan) {
  for (auto _ : state) {
    nlohmann::json json;
    ToJson(plan, json);
    benchmark::DoNotOptimize(&json);
  }
}

// Writes the tree once outside the timed loop and reads it back once as a check, so that a fast
// but wrong reader cannot give a figure.
void ReadLyx(benchmark::State& state, const Plan& source) {
  const std::unique_ptr<Lyx::Construction::Unit> unit = PlanToUnit(source);
  Plan check;
  UnitToPlan(*unit, check);
  // After SkipWithError the loop below runs no iterations and the benchmark reports the error
  // instead of a time.
  if (!(check == source)) state.SkipWithError("the plan read back differs");
  for (auto _ : state) {
    // A new record each time, so no strings or vectors left from the last iteration spare the
    // reader its allocations.
    Plan plan;
    UnitToPlan(*unit, plan);
    benchmark::DoNotOptimize(&plan);
  }
}

// Makes the same check as ReadLyx, so both readers are known to restore the whole record before
// they are timed.
void ReadJson(benchmark::State& state, const Plan& source) {
  nlohmann::json json;
  ToJson(source, json);
  Plan check;
  FromJson(json, check);
  if (!(check == source)) state.SkipWithError("the plan read back differs");
  for (auto _ : state) {
    Plan plan;
    FromJson(json, plan);
    benchmark::DoNotOptimize(&plan);
  }
}

// Each iteration covers the whole round trip: building the tree, filling a new record and freeing
// both.
void WriteReadLyx(benchmark::State& state, const Plan& source) {
  for (auto _ : state) {
    std::unique_ptr<Lyx::Construction::Unit> unit = PlanToUnit(source);
    Plan plan;
    UnitToPlan(*unit, plan);
    benchmark::DoNotOptimize(&plan);
  }
}

void WriteReadJson(benchmark::State& state, const Plan& source) {
  for (auto _ : state) {
    nlohmann::json json;
    ToJson(source, json);
    Plan plan;
    FromJson(json, plan);
    benchmark::DoNotOptimize(&plan);
  }
}

// Shared by the three cases below. It has to be defined before kRegistered, because variables at
// namespace scope in one file are initialised in the order of their definitions.
const std::vector<Bench::DataSet<Plan>> kPlan = {{"plan", &SamplePlan, &CountValues}};

// Registration happens as a side effect of initialising this variable, which nothing reads. The
// chain goes on because RegisterCase returns true; the first name becomes
// "DataObjectWrite/plan/lyx".
[[maybe_unused]] const bool kRegistered =
    Bench::RegisterCase<Plan>("DataObjectWrite", kPlan, {{"lyx", WriteLyx}, {"nlohmann", WriteJson}}) &&
    Bench::RegisterCase<Plan>("DataObjectRead", kPlan, {{"lyx", ReadLyx}, {"nlohmann", ReadJson}}) &&
    Bench::RegisterCase<Plan>("DataObjectWriteRead", kPlan, {{"lyx", WriteReadLyx}, {"nlohmann", WriteReadJson}});

}  // namespace
