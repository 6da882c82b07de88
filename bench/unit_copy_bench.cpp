// Deep copy and equality of a unit tree, against nlohmann::json's copy and == of the same tree.
// Equality's "lyx" compares two trees built in code, unit by unit; "lyx_read_tree" two trees
// read from the byte form, each in one arena.
#include "bench/bench_registry.h"
#include "bench/peer_libraries/unit_tree_peers.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"

namespace {

// Registers two benchmark cases, Copy and Equal, that time our unit functions beside
// nlohmann::json on trees handed in by the registry. Registration is a side effect of initializing
// the namespace-scope constants, so no code here has to call it. Both lyx comparisons go through
// the Equal function and differ only in the pair of trees they pass.
[[maybe_unused]] const bool kCopy = Bench::RegisterCase(
    "Copy", {
                {"lyx",
                 [](benchmark::State& state, const Bench::Trees& trees) {
                   const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
                   for (auto _ : state) {
                     // The copy is destroyed at the end of each pass, inside the timed loop, so
                     // the figure covers both building and freeing a tree, and memory does not
                     // grow with the number of iterations.
                     std::unique_ptr<Lyx::Construction::Unit> copy = Lyx::Util::Copy(*trees.unit, factory);
                     benchmark::DoNotOptimize(copy.get());
                   }
                 }},
                {"nlohmann",
                 [](benchmark::State& state, const Bench::Trees& trees) {
                   for (auto _ : state) benchmark::DoNotOptimize(Bench::NlohmannPeer::CopyAndDestroy(trees.json));
                 }},
            });

void Equal(benchmark::State& state, const Lyx::View::Unit& unit, const Lyx::View::Unit& twin) {
  for (auto _ : state) {
    bool equal = Lyx::Util::UnitsEqual(unit, twin);
    benchmark::DoNotOptimize(equal);
    // The twins must be equal: a comparison that met a difference could stop early and time only
    // part of the tree, so a false result is reported as an error.
    if (!equal) state.SkipWithError("the twin trees differ");
  }
}

[[maybe_unused]] const bool kEqual =
    Bench::RegisterCase("Equal", {
                                     {"lyx",
                                      [](benchmark::State& state, const Bench::Trees& trees) {
                                        Equal(state, *trees.unit, *trees.unit_twin);
                                      }},
                                     {"lyx_read_tree",
                                      [](benchmark::State& state, const Bench::Trees& trees) {
                                        Equal(state, *trees.read_unit, *trees.read_unit_twin);
                                      }},
                                     {"nlohmann",
                                      [](benchmark::State& state, const Bench::Trees& trees) {
                                        for (auto _ : state) {
                                          bool equal = Bench::NlohmannPeer::Equal(trees.json, trees.json_twin);
                                          benchmark::DoNotOptimize(equal);
                                          if (!equal) state.SkipWithError("the twin trees differ");
                                        }
                                      }},
                                 });

}  // namespace
