// Registration of benchmark cases with their peers.
#include "bench/bench_registry.h"

namespace Bench {

bool RegisterCase(const std::string& name, const std::vector<std::pair<std::string, Body>>& implementations) {
  const std::pair<const char*, const Trees& (*)()> trees[] = {{"plan", &PlanTree}, {"large", &LargeTree}};
  for (const auto& [tree_name, tree] : trees) {
    for (const auto& [implementation, body] : implementations) {
      benchmark::RegisterBenchmark((name + "/" + tree_name + "/" + implementation).c_str(),
                                   [body, tree](benchmark::State& state) {
                                     const Trees& data = tree();
                                     body(state, data);
                                     state.counters["units"] = static_cast<double>(data.unit_count);
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}

}  // namespace Bench
