// Registration of benchmark cases with their peers.
#include "bench/bench_registry.h"

namespace Bench {
namespace {

size_t UnitCount(const Trees& trees) { return trees.unit_count; }

}  // namespace

bool RegisterCase(const std::string& name, const std::vector<std::pair<std::string, Body>>& implementations) {
  return RegisterCase<Trees>(name, {{"plan", &PlanTree, &UnitCount}, {"large", &LargeTree, &UnitCount}},
                             implementations);
}

bool RegisterCase(const std::string& name, const std::vector<size_t>& job_counts,
                  const std::vector<std::pair<std::string, CountBody>>& implementations) {
  for (const size_t jobs : job_counts) {
    for (const auto& [implementation, body] : implementations) {
      benchmark::RegisterBenchmark((name + "/" + std::to_string(jobs) + "/" + implementation).c_str(),
                                   [body, jobs](benchmark::State& state) {
                                     body(state, jobs);
                                     state.counters["units"] = static_cast<double>(jobs);
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}

}  // namespace Bench
