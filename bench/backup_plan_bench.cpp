// Writing a full backup plan into its argument unit and reading it back, against
// nlohmann::json's to_json and from_json of the same records with the same keys and nesting.
// Reads are checked once, untimed, against the plan they were written from.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <vector>

#include "bench/backup_plan_peer.h"
#include "bench/backup_plan_sample.h"
#include "bench/bench_registry.h"

namespace {

using Vesk::Dto::BackupPlan;

// Scalar values of the plan as both sides write them (wrapper flags and enum names included).
size_t CountValues(const BackupPlan& plan) {
  nlohmann::json json;
  Bench::BackupPlanPeer::ToJson(plan, json);
  return Bench::BackupPlanPeer::CountValues(json);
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

const std::vector<Bench::DataSet<BackupPlan>> kPlan = {{"full", &Bench::BackupPlanSample::FullPlan, &CountValues}};

[[maybe_unused]] const bool kRegistered =
    Bench::RegisterCase<BackupPlan>("PlanWrite", kPlan, {{"nlohmann", WriteJson}}) &&
    Bench::RegisterCase<BackupPlan>("PlanRead", kPlan, {{"nlohmann", ReadJson}}) &&
    Bench::RegisterCase<BackupPlan>("PlanWriteRead", kPlan, {{"nlohmann", WriteReadJson}});

}  // namespace
