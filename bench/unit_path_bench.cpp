// Reading a unit through a four-level path, against nlohmann::json's at() with a JSON pointer to
// the same value, in two pairs: "GetUnitByPath" with the path parsed once, before the loop, on
// both sides (ours: the path's components, as the object model's walk of a property path hands
// them on, looked up step by step; the peer: a parsed json_pointer), and "GetUnitByPathText"
// with the path's text parsed on every lookup (ours: a handle at the path; the peer: a
// json_pointer made from its text each time).
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_registry.h"
#include "bench/peer_libraries/unit_tree_peers.h"
#include "core/common/number_parsing.h"
#include "core/common/string.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/strings/utf8.h"

namespace {

// The plan's item 45 (of 90), its options, their level. In JSON the item array sits under
// "value" of the object that carries its traits.
constexpr char16_t kPath[] = u".Items.45.Options.Level";
constexpr char kPointer[] = "/Items/value/45/Options/Level";

// One component of a parsed path: a property's name, and the index it reads as in an array.
struct Step {
  Lyx::StaticName name;
  bool has_index = false;
  uint64_t index = 0;
};

class StepCollector final : public Lyx::Util::PathWalker {
 public:
  void OnProperty(const Lyx::StaticName& name) override {
    Step step{name};
    const Common::String text = Common::MakeU16String(name.GetText());
    step.has_index = Common::StringToUInt64(step.index, text.c_str(), 10);
    steps.push_back(std::move(step));
  }
  void OnEmptyPath() override {}
  std::vector<Step> steps;
};

std::vector<Step> ParsePath(const char16_t* path) {
  StepCollector collector;
  Lyx::Util::WalkPath(path, collector);
  return std::move(collector.steps);
}

// The unit the steps lead to, or null: an index into an array, a property of a composite.
const Lyx::View::Unit* Follow(const std::vector<Step>& steps, const Lyx::View::Unit* unit) {
  for (const Step& step : steps) {
    if (Lyx::Util::IsArray(*unit)) {
      unit = step.has_index ? Lyx::GetArrayElement(*unit, step.index) : nullptr;
    } else {
      const Lyx::View::Property* property = Lyx::Util::FindProperty(*unit, step.name);
      unit = property != nullptr ? &property->GetValue() : nullptr;
    }
    if (unit == nullptr) return nullptr;
  }
  return unit;
}

// The same unit as the handle at the path finds, or the benchmark fails.
bool Check(benchmark::State& state, const Bench::Trees& trees, const Lyx::View::Unit* unit) {
  if (unit == &Lyx::ConstUnit(*trees.unit)[kPath].GetUnit()) return true;
  state.SkipWithError("the parsed path leads elsewhere");
  return false;
}

[[maybe_unused]] const bool kGetUnit = Bench::RegisterCase(
    "GetUnitByPath", {
                         {"lyx",
                          [](benchmark::State& state, const Bench::Trees& trees) {
                            const std::vector<Step> steps = ParsePath(kPath);
                            const Lyx::View::Unit* root = trees.unit.get();
                            if (!Check(state, trees, Follow(steps, root))) return;
                            for (auto _ : state) {
                              const Lyx::View::Unit* unit = Follow(steps, root);
                              benchmark::DoNotOptimize(unit);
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

[[maybe_unused]] const bool kGetUnitText = Bench::RegisterCase(
    "GetUnitByPathText", {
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
                                const std::string pointer(kPointer);
                                for (auto _ : state) {
                                  const nlohmann::json& value = Bench::NlohmannPeer::AtText(trees.json, pointer);
                                  benchmark::DoNotOptimize(&value);
                                }
                              }},
                         });

}  // namespace
