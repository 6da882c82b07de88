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

}  // namespace Bench
