// Reading a unit through a four-level path of a handle, against nlohmann::json's at() with a
// parsed JSON pointer to the same value.
#include "bench/bench_registry.h"
#include "bench/peer_libraries/unit_tree_peers.h"
#include "enterprise/common/lyx/const_unit.h"

namespace {

// The plan's item 45 (of 90), its options, their level. In JSON the item array sits under
// "value" of the object that carries its traits.
constexpr char16_t kPath[] = u".Items.45.Options.Level";
constexpr char kPointer[] = "/Items/value/45/Options/Level";

[[maybe_unused]] const bool kGetUnit = Bench::RegisterCase(
    "GetUnitByPath", {
                         {"lyx",
                          [](benchmark::State& state, const Bench::Trees& trees) {
                            const Lyx::ConstUnit level = Lyx::ConstUnit(*trees.unit)[kPath];
                            for (auto _ : state) {
                              const Lyx::View::Unit& unit = level.GetUnit();
                              benchmark::DoNotOptimize(&unit);
                            }
                          }},
                         {"nlohmann",
                          [](benchmark::State& state, const Bench::Trees& trees) {
                            const nlohmann::json::json_pointer pointer(kPointer);
                            for (auto _ : state) {
                              const nlohmann::json& value = Bench::NlohmannPeer::At(trees.json, pointer);
                              benchmark::DoNotOptimize(&value);
                            }
                          }},
                     });

}  // namespace
