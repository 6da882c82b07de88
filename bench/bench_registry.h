// Registration of benchmark cases with their peers, on the unit trees or on data sets of a
// case's own.
//
//   // In a new bench/NAME_bench.cpp, on the unit trees:
//   const bool kRegistered = Bench::RegisterCase("PathLookup", {
//       {"lyx", [](benchmark::State& state, const Bench::Trees& trees) { for (auto _ : state) ...; }},
//       {"nlohmann", [](benchmark::State& state, const Bench::Trees& trees) { ... }},
//   });
//   // On job counts (counted in "units"), the body gets the count:
//   const bool kJobs = Bench::RegisterCase("Post", std::vector<size_t>{1000, 1000000},
//       {{"module", [](benchmark::State& state, size_t jobs) { ... }}, {"asio", ...}});
//   // On data sets of its own (each built on first use, counted in "units"):
//   const bool kOwn = Bench::RegisterCase<Texts>("Parse",
//       {{"short", &ShortTexts, [](const Texts& t) { return t.size(); }}},
//       {{"module", [](benchmark::State& state, const Texts& texts) { ... }}, {"peer", ...}});
//
// Each implementation becomes the benchmark "CASE/DATASET/IMPLEMENTATION", registered side by
// side for each data set in turn (the plan tree, then the large tree), so one run measures each
// case beside its peers. "lyx" or "module" is ours, and so is a name that starts with "lyx_" or
// "module_" (ours on other data of the same content); bench/run prints the time of each of ours
// over each peer's.
// Each benchmark reports "mallocs_per_unit", the calls of the C allocator per iteration and
// unit made by the benchmark's thread (set-up outside the loop included, spread over the
// iterations; a body that counts other threads' calls sets it itself, one whose work runs in
// other processes sets "other_process" and reports none); on the unit trees "lyx",
// "lyx_read_tree", "nlohmann" and "msgpack" also report "bytes_per_unit", the heap bytes per
// unit of the in-memory tree their cases make.
#pragma once
#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_trees.h"
#include "bench/malloc_count.h"

namespace Bench {

template <typename Data>
using DataBody = std::function<void(benchmark::State&, const Data&)>;

// A data set of a case: its name in the benchmark name, the function that builds it (once, on
// first use; it must return the same object every time) and the count reported as "units".
template <typename Data>
struct DataSet {
  std::string name;
  const Data& (*get)();
  size_t (*units)(const Data&);
};

// Registers one case over `data_sets`; returns true, for use in a namespace-scope initialiser.
// `configure`, when given, sets each benchmark's own run settings (repetitions, its clock).
template <typename Data>
bool RegisterCase(const std::string& name, const std::vector<DataSet<Data>>& data_sets,
                  const std::vector<std::pair<std::string, DataBody<Data>>>& implementations,
                  void (*configure)(benchmark::internal::Benchmark*) = nullptr) {
  for (const DataSet<Data>& set : data_sets) {
    for (const auto& [implementation, body] : implementations) {
      benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(
          (name + "/" + set.name + "/" + implementation).c_str(),
          [body, set](benchmark::State& state) {
            const Data& data = set.get();
            const uint64_t mallocs_before = MallocCount();
            body(state, data);
            const double mallocs = static_cast<double>(MallocCount() - mallocs_before);
            const double units = static_cast<double>(set.units(data));
            state.counters["units"] = units;
            const double iterations = static_cast<double>(state.iterations());
            const bool counted =
                state.counters.count("mallocs_per_unit") != 0 || state.counters.count("other_process") != 0;
            if (!counted && iterations > 0 && units > 0)
              state.counters["mallocs_per_unit"] = mallocs / iterations / units;
          });
      registered->Unit(benchmark::kMicrosecond);
      if (configure != nullptr) configure(registered);
    }
  }
  return true;
}

using Body = DataBody<Trees>;

// Registers one case on the plan tree and the large tree.
bool RegisterCase(const std::string& name, const std::vector<std::pair<std::string, Body>>& implementations);

using CountBody = std::function<void(benchmark::State&, size_t)>;

// Registers one case for each count of jobs, in the given order, as "CASE/COUNT/IMPLEMENTATION";
// the count is reported as "units".
bool RegisterCase(const std::string& name, const std::vector<size_t>& job_counts,
                  const std::vector<std::pair<std::string, CountBody>>& implementations);

}  // namespace Bench
