// Writing a plan-sized data record into a unit tree with the object-model serializer and reading
// it back with the deserializer, against nlohmann::json's to_json and from_json of the same
// record. Writers and readers have the shape of generated ones: a flags scope per nested field,
// object and reading scopes, keys with type meta-information, one catch per field.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "bench/plan_record.h"
#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/meta_info.h"
#include "enterprise/serialize/scopes.h"
#include "enterprise/serialize/serializer.h"

namespace {

using namespace Bench::PlanRecord;
using Serialization::Deserializer;
using Serialization::Key;
using Serialization::MetaInfo;
using Serialization::Serializer;

const MetaInfo& TypeInfo(const char* name) {
  static const MetaInfo plan = Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Dto::Plan"}});
  static const MetaInfo item = Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Dto::Item"}});
  static const MetaInfo schedule =
      Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Dto::Schedule"}});
  static const MetaInfo options =
      Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Configuration::ItemOptions"}});
  const std::string_view n(name);
  if (n == "Plan") return plan;
  if (n == "Item") return item;
  if (n == "Schedule") return schedule;
  return options;
}

void WriteEnum(Serializer& s, const char* field, const char* type, const char* name) {
  Serialization::ObjectScope object(s, Key(field, false));
  s.Write(Key(type, false), std::string(name));
}

void WriteOptions(Serializer& s, const ItemOptions& o) {
  s.Write(Key("Level", false), o.Level);
  s.Write(Key("Compress", false), o.Compress);
  s.Write(Key("Comment", false), o.Comment);
  Serialization::ObjectScope field(s, Key("Retries", false));
  Serialization::ObjectScope optional(s, Key("optional_type", false));
  s.Write(Key("is_null", false), !o.Retries.has_value());
  if (o.Retries) s.Write(Key("value", false), *o.Retries);
}

void WriteItem(Serializer& s, const Item& item) {
  s.Write(Key("Id", false), item.Id);
  s.Write(Key("Path", false), item.Path);
  s.Write(Key("Size", false), item.Size);
  s.Write(Key("Modified", false), item.Modified);
  s.Write(Key("Weight", false), item.Weight);
  WriteEnum(s, "Kind", "ItemKind", ItemKindName(item.Kind));
  Serialization::ObjectScope field(s, Key("Options", false));
  Serialization::ObjectScope optional(s, Key("optional_type", false));
  s.Write(Key("is_null", false), !item.Options.has_value());
  if (!item.Options) return;
  Serialization::FlagsScope flags(s, 57);
  Serialization::ObjectScope value(s, Key("value", flags.Flags(), TypeInfo("Options"), nullptr, false));
  WriteOptions(s, *item.Options);
}

void WritePlan(Serializer& s, const Plan& plan) {
  s.Write(Key("Id", false), plan.Id);
  s.Write(Key("Name", false), plan.Name);
  s.Write(Key("Description", false), plan.Description);
  s.Write(Key("Revision", false), plan.Revision);
  s.Write(Key("Created", false), plan.Created);
  {
    Serialization::FlagsScope flags(s, 1);
    Serialization::ObjectScope field(s, Key("Schedule", flags.Flags(), TypeInfo("Schedule"), nullptr, false));
    WriteEnum(s, "Kind", "ScheduleKind", plan.Plan_Schedule.Kind == ScheduleKind::kWeekly ? "Weekly" : "Daily");
    s.Write(Key("Interval", false), plan.Plan_Schedule.Interval);
    s.Write(Key("Start", false), plan.Plan_Schedule.Start);
    Serialization::ObjectScope days(s, Key("Days", false));
    Serialization::ObjectScope container(s, Key("vector", false));
    for (const uint32_t day : plan.Plan_Schedule.Days) s.Write(Key("item", false), day);
  }
  {
    Serialization::ObjectScope field(s, Key("Tags", false));
    Serialization::ObjectScope container(s, Key("map", false));
    for (const auto& [name, value] : plan.Tags) {
      Serialization::ObjectScope item(s, Key("item", false));
      s.Write(Key("first", false), name);
      s.Write(Key("second", false), value);
    }
  }
  {
    Serialization::ObjectScope field(s, Key("Marks", false));
    Serialization::ObjectScope container(s, Key("vector", false));
    for (const int64_t mark : plan.Marks) s.Write(Key("item", false), mark);
  }
  Serialization::ObjectScope field(s, Key("Items", false));
  Serialization::ObjectScope container(s, Key("vector", false));
  for (const Item& item : plan.Items) {
    Serialization::FlagsScope flags(s, 1);
    Serialization::ObjectScope element(s, Key("item", flags.Flags(), TypeInfo("Item"), nullptr, false));
    WriteItem(s, item);
  }
}

std::unique_ptr<Lyx::Construction::Unit> PlanToUnit(const Plan& plan) {
  std::unique_ptr<Lyx::Construction::Unit> unit;
  std::unique_ptr<Serializer> s = Lyx::Serialization::CreateSerializer(Lyx::GetDefaultUnitFactory(), unit);
  {
    Serialization::ObjectScope root(*s, Key("Root", 1, TypeInfo("Plan"), nullptr, false));
    WritePlan(*s, plan);
  }
  return unit;
}

template <typename F>
void Field(F&& read) {
  try {
    read();
  } catch (const Common::Error&) {
  }
}

std::string ReadEnum(Deserializer& d, const char* field, const char* type) {
  Serialization::DeserializationScope object(d, Key(field, false));
  std::string name;
  d.Read(Key(type, false), name);
  return name;
}

void ReadOptions(Deserializer& d, ItemOptions& o) {
  Field([&] { d.Read(Key("Level", false), o.Level); });
  Field([&] { d.Read(Key("Compress", false), o.Compress); });
  Field([&] { d.Read(Key("Comment", false), o.Comment); });
  Field([&] {
    Serialization::DeserializationScope field(d, Key("Retries", false));
    Serialization::DeserializationScope optional(d, Key("optional_type", false));
    o.Retries.reset();
    bool is_null = true;
    d.Read(Key("is_null", false), is_null);
    if (is_null) return;
    unsigned int retries = 0;
    d.Read(Key("value", false), retries);
    o.Retries = retries;
  });
}

void ReadItem(Deserializer& d, Item& item) {
  Field([&] { d.Read(Key("Id", false), item.Id); });
  Field([&] { d.Read(Key("Path", false), item.Path); });
  Field([&] {
    unsigned long long size = 0;
    d.Read(Key("Size", false), size);
    item.Size = size;
  });
  Field([&] {
    long long modified = 0;
    d.Read(Key("Modified", false), modified);
    item.Modified = modified;
  });
  Field([&] { d.Read(Key("Weight", false), item.Weight); });
  Field([&] {
    const std::string kind = ReadEnum(d, "Kind", "ItemKind");
    item.Kind = ItemKindFrom(kind);
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Key("Options", false));
    Serialization::DeserializationScope optional(d, Key("optional_type", false));
    item.Options.reset();
    bool is_null = true;
    d.Read(Key("is_null", false), is_null);
    if (is_null) return;
    ItemOptions options;
    Serialization::DeserializationScope value(d, Key("value", false));
    ReadOptions(d, options);
    item.Options = options;
  });
}

void ReadPlan(Deserializer& d, Plan& plan) {
  Field([&] { d.Read(Key("Id", false), plan.Id); });
  Field([&] { d.Read(Key("Name", false), plan.Name); });
  Field([&] { d.Read(Key("Description", false), plan.Description); });
  Field([&] { d.Read(Key("Revision", false), plan.Revision); });
  Field([&] {
    long long created = 0;
    d.Read(Key("Created", false), created);
    plan.Created = created;
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Key("Schedule", false));
    Schedule& schedule = plan.Plan_Schedule;
    Field([&] { schedule.Kind = ReadEnum(d, "Kind", "ScheduleKind") == "Weekly" ? ScheduleKind::kWeekly : ScheduleKind::kDaily; });
    Field([&] { d.Read(Key("Interval", false), schedule.Interval); });
    Field([&] {
      long long start = 0;
      d.Read(Key("Start", false), start);
      schedule.Start = start;
    });
    Field([&] {
      Serialization::DeserializationScope days(d, Key("Days", false));
      Serialization::DeserializationScope container(d, Key("vector", false));
      schedule.Days.clear();
      const Key item("item", true);
      for (Key next = d.GetNextKey(); next == item; next = d.GetNextKey()) {
        schedule.Days.emplace_back();
        d.Read(next, schedule.Days.back());
      }
    });
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Key("Tags", false));
    Serialization::DeserializationScope container(d, Key("map", false));
    plan.Tags.clear();
    const Key item("item", true);
    for (Key next = d.GetNextKey(); next == item; next = d.GetNextKey()) {
      Serialization::DeserializationScope entry(d, next);
      std::string name;
      std::u16string value;
      d.Read(Key("first", false), name);
      d.Read(Key("second", false), value);
      plan.Tags.emplace(std::move(name), std::move(value));
    }
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Key("Marks", false));
    Serialization::DeserializationScope container(d, Key("vector", false));
    plan.Marks.clear();
    const Key item("item", true);
    for (Key next = d.GetNextKey(); next == item; next = d.GetNextKey()) {
      long long mark = 0;
      d.Read(next, mark);
      plan.Marks.push_back(mark);
    }
  });
  Field([&] {
    Serialization::DeserializationScope field(d, Key("Items", false));
    Serialization::DeserializationScope container(d, Key("vector", false));
    plan.Items.clear();
    const Key item("item", true);
    for (Key next = d.GetNextKey(); next == item; next = d.GetNextKey()) {
      Item& element = plan.Items.emplace_back();
      Serialization::DeserializationScope scope(d, next);
      ReadItem(d, element);
    }
  });
}

void UnitToPlan(const Lyx::View::Unit& unit, Plan& plan) {
  std::unique_ptr<Deserializer> d = Lyx::Serialization::CreateDeserializer(&unit, 0, Lyx::GetDefaultUnitFactory());
  Serialization::DeserializationScope root(*d, Key("Root", false));
  ReadPlan(*d, plan);
}

void Report(benchmark::State& state) {
  state.counters["units"] = static_cast<double>(CountValues(SamplePlan()));
}

void WriteLyx(benchmark::State& state) {
  const Plan& plan = SamplePlan();
  for (auto _ : state) {
    std::unique_ptr<Lyx::Construction::Unit> unit = PlanToUnit(plan);
    benchmark::DoNotOptimize(unit.get());
  }
  Report(state);
}

void WriteJson(benchmark::State& state) {
  const Plan& plan = SamplePlan();
  for (auto _ : state) {
    nlohmann::json json;
    ToJson(plan, json);
    benchmark::DoNotOptimize(&json);
  }
  Report(state);
}

void ReadLyx(benchmark::State& state) {
  const std::unique_ptr<Lyx::Construction::Unit> unit = PlanToUnit(SamplePlan());
  Plan check;
  UnitToPlan(*unit, check);
  if (!(check == SamplePlan())) state.SkipWithError("the plan read back differs");
  for (auto _ : state) {
    Plan plan;
    UnitToPlan(*unit, plan);
    benchmark::DoNotOptimize(&plan);
  }
  Report(state);
}

void ReadJson(benchmark::State& state) {
  nlohmann::json json;
  ToJson(SamplePlan(), json);
  Plan check;
  FromJson(json, check);
  if (!(check == SamplePlan())) state.SkipWithError("the plan read back differs");
  for (auto _ : state) {
    Plan plan;
    FromJson(json, plan);
    benchmark::DoNotOptimize(&plan);
  }
  Report(state);
}

void WriteReadLyx(benchmark::State& state) {
  const Plan& source = SamplePlan();
  for (auto _ : state) {
    std::unique_ptr<Lyx::Construction::Unit> unit = PlanToUnit(source);
    Plan plan;
    UnitToPlan(*unit, plan);
    benchmark::DoNotOptimize(&plan);
  }
  Report(state);
}

void WriteReadJson(benchmark::State& state) {
  const Plan& source = SamplePlan();
  for (auto _ : state) {
    nlohmann::json json;
    ToJson(source, json);
    Plan plan;
    FromJson(json, plan);
    benchmark::DoNotOptimize(&plan);
  }
  Report(state);
}

[[maybe_unused]] const bool kRegistered = [] {
  benchmark::RegisterBenchmark("DataObjectWrite/plan/lyx", WriteLyx)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("DataObjectWrite/plan/nlohmann", WriteJson)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("DataObjectRead/plan/lyx", ReadLyx)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("DataObjectRead/plan/nlohmann", ReadJson)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("DataObjectWriteRead/plan/lyx", WriteReadLyx)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("DataObjectWriteRead/plan/nlohmann", WriteReadJson)->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
