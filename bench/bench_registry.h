// Registration of benchmark cases with their peers, on every tree.
//
//   // In a new bench/NAME_bench.cpp:
//   const bool kRegistered = Bench::RegisterCase("PathLookup", {
//       {"lyx", [](benchmark::State& state, const Bench::Trees& trees) { for (auto _ : state) ...; }},
//       {"nlohmann", [](benchmark::State& state, const Bench::Trees& trees) { ... }},
//   });
//
// Each implementation becomes the benchmark "CASE/TREE/IMPLEMENTATION", registered side by side
// for the plan tree and then the large tree, so one run measures each case beside its peers.
// "lyx" is ours; bench/run prints its time over each peer's.
#pragma once
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_trees.h"

namespace Bench {

using Body = std::function<void(benchmark::State&, const Trees&)>;

// Registers one case; returns true, for use in a namespace-scope initialiser.
bool RegisterCase(const std::string& name, const std::vector<std::pair<std::string, Body>>& implementations);

}  // namespace Bench
