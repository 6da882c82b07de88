// Writing a full backup plan into its argument unit and reading it back, against
// nlohmann::json's to_json and from_json of the same records with the same keys and nesting.
// Reads are checked once, untimed, against the plan they were written from.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <vector>

#include "bench/backup_plan_peer.h"
#include "bench/backup_plan_sample.h"
#include "bench/bench_registry.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/workflow/staging_command_data.h"

namespace {

using Vesk::Dto::BackupPlan;

// Scalar values of the plan as both sides write them (wrapper flags and enum names included).
size_t CountValues(const BackupPlan& plan) {
  nlohmann::json json;
  Bench::BackupPlanPeer::ToJson(plan, json);
  return Bench::BackupPlanPeer::CountValues(json);
}

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// The plan as the backup command's argument: "Root" with module 1 and the plan's type record.
std::unique_ptr<Lyx::Construction::Unit> PlanToUnit(const BackupPlan& plan) {
  return Lyx::Serialization::SerializeToUnit(plan, Factory());
}

void UnitToPlan(const Lyx::View::Unit& unit, BackupPlan& plan) {
  Lyx::Serialization::DeserializeFromUnit(unit, plan, Factory());
}

void WriteLyx(benchmark::State& state, const BackupPlan& plan) {
  for (auto _ : state) {
    std::unique_ptr<Lyx::Construction::Unit> unit = PlanToUnit(plan);
    benchmark::DoNotOptimize(unit.get());
  }
}

void ReadLyx(benchmark::State& state, const BackupPlan& source) {
  const std::unique_ptr<Lyx::Construction::Unit> unit = PlanToUnit(source);
  BackupPlan check;
  UnitToPlan(*unit, check);
  if (!(check == source)) state.SkipWithError("the plan read back differs");
  for (auto _ : state) {
    BackupPlan plan;
    UnitToPlan(*unit, plan);
    benchmark::DoNotOptimize(&plan);
  }
}

void WriteReadLyx(benchmark::State& state, const BackupPlan& source) {
  for (auto _ : state) {
    std::unique_ptr<Lyx::Construction::Unit> unit = PlanToUnit(source);
    BackupPlan plan;
    UnitToPlan(*unit, plan);
    benchmark::DoNotOptimize(&plan);
  }
}

// The plan as the staging request carries it: set on a fresh request, read back from its
// "BackupPlan" field.
const Lyx::View::Unit& RequestPlan(const Staging::Request& request) {
  return Lyx::Util::GetProperty(request.Branch(), Lyx::StaticName::Owning("BackupPlan")).GetValue();
}

void StagingRequestLyx(benchmark::State& state, const BackupPlan& source) {
  {
    Staging::Request request(Factory());
    request.SetBackupPlan(source);
    BackupPlan check;
    UnitToPlan(RequestPlan(request), check);
    if (!(check == source)) state.SkipWithError("the plan read back differs");
  }
  for (auto _ : state) {
    Staging::Request request(Factory());
    request.SetBackupPlan(source);
    BackupPlan plan;
    UnitToPlan(RequestPlan(request), plan);
    benchmark::DoNotOptimize(&plan);
  }
}

void WriteJson(benchmark::State& state, const BackupPlan& plan) {
  for (auto _ : state) {
    nlohmann::json json;
    Bench::BackupPlanPeer::ToJson(plan, json);
    benchmark::DoNotOptimize(&json);
  }
}

void ReadJson(benchmark::State& state, const BackupPlan& source) {
  nlohmann::json json;
  Bench::BackupPlanPeer::ToJson(source, json);
  BackupPlan check;
  Bench::BackupPlanPeer::FromJson(json, check);
  if (!(check == source)) state.SkipWithError("the plan read back differs");
  for (auto _ : state) {
    BackupPlan plan;
    Bench::BackupPlanPeer::FromJson(json, plan);
    benchmark::DoNotOptimize(&plan);
  }
}

void WriteReadJson(benchmark::State& state, const BackupPlan& source) {
  for (auto _ : state) {
    nlohmann::json json;
    Bench::BackupPlanPeer::ToJson(source, json);
    BackupPlan plan;
    Bench::BackupPlanPeer::FromJson(json, plan);
    benchmark::DoNotOptimize(&plan);
  }
}

// The same request as JSON: the record's other fields as a fresh request holds them, the plan
// set into "BackupPlan" and read back from there.
void StagingRequestJson(benchmark::State& state, const BackupPlan& source) {
  const auto make_request = [] {
    nlohmann::json request = nlohmann::json::object();
    request["RunType"] = {{"StagingRunType", "STAGING_RUN_TYPE_BEFORE_BACKUP"}};
    request["BackupPlan"] = nullptr;
    request["StageIndex"] = 0u;
    request["BackupSet"] = 0u;
    request["@Is"] = "Staging::Request";
    return request;
  };
  {
    nlohmann::json request = make_request();
    Bench::BackupPlanPeer::ToJson(source, request["BackupPlan"]);
    BackupPlan check;
    Bench::BackupPlanPeer::FromJson(request.at("BackupPlan"), check);
    if (!(check == source)) state.SkipWithError("the plan read back differs");
  }
  for (auto _ : state) {
    nlohmann::json request = make_request();
    Bench::BackupPlanPeer::ToJson(source, request["BackupPlan"]);
    BackupPlan plan;
    Bench::BackupPlanPeer::FromJson(request.at("BackupPlan"), plan);
    benchmark::DoNotOptimize(&plan);
  }
}

const std::vector<Bench::DataSet<BackupPlan>> kPlan = {{"full", &Bench::BackupPlanSample::FullPlan, &CountValues}};

[[maybe_unused]] const bool kRegistered =
    Bench::RegisterCase<BackupPlan>("PlanWrite", kPlan, {{"lyx", WriteLyx}, {"nlohmann", WriteJson}}) &&
    Bench::RegisterCase<BackupPlan>("PlanRead", kPlan, {{"lyx", ReadLyx}, {"nlohmann", ReadJson}}) &&
    Bench::RegisterCase<BackupPlan>("PlanWriteRead", kPlan, {{"lyx", WriteReadLyx}, {"nlohmann", WriteReadJson}}) &&
    Bench::RegisterCase<BackupPlan>("PlanStagingRequest", kPlan,
                                    {{"lyx", StagingRequestLyx}, {"nlohmann", StagingRequestJson}});

}  // namespace
