// Registration of benchmark cases with their peers.
#include "bench/bench_registry.h"

namespace Bench {
namespace {

// Every implementation of a case divides by this same count, the peers too, so their per-unit
// figures compare directly.
size_t UnitCount(const Trees& trees) { return trees.unit_count; }

// The heap bytes per unit of the tree the implementation works on, or 0 if it has none.
double BytesPerUnit(const std::string& implementation, const Trees& trees) {
  // Both names share one figure, measured on a tree read back from `byte_form`.
  if (implementation == "lyx" || implementation == "lyx_read_tree") return trees.unit_bytes_per_unit;
  if (implementation == "nlohmann") return trees.json_bytes_per_unit;
  if (implementation == "msgpack") return trees.message_bytes_per_unit;
  return 0;
}

}  // namespace

bool RegisterCase(const std::string& name, const std::vector<std::pair<std::string, Body>>& implementations) {
  std::vector<std::pair<std::string, Body>> reporting;
  for (const auto& [implementation, body] : implementations) {
    // Copies the name and the body into the wrapper, because the benchmark runs after this
    // function and its arguments are gone.
    reporting.emplace_back(implementation, [implementation, body](benchmark::State& state, const Trees& trees) {
      body(state, trees);
      // Set after the body has run; an implementation without a figure gets 0 and so shows no
      // counter at all.
      if (const double bytes = BytesPerUnit(implementation, trees); bytes > 0) state.counters["bytes_per_unit"] = bytes;
    });
  }
  // The explicit template argument picks the template in the header, which adds "units" and
  // "mallocs_per_unit".
  return RegisterCase<Trees>(name, {{"plan", &PlanTree, &UnitCount}, {"large", &LargeTree, &UnitCount}}, reporting);
}


bool RegisterCase(const std::string& name, const std::vector<size_t>& job_counts,
                  const std::vector<std::pair<std::string, CountBody>>& implementations) {
  for (const size_t jobs : job_counts) {
    for (const auto& [implementation, body] : implementations) {
      // For example, "Post" with 1000 jobs and "module" becomes "Post/1000/module".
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
