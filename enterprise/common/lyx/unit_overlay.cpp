// Laying one unit over another.
#include "enterprise/common/lyx/unit_overlay.h"

#include <utility>

#include "enterprise/common/lyx/hierarchy_walk.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_accumulator.h"
#include "enterprise/common/lyx/unit_building_walkers.h"
#include "enterprise/common/lyx/unit_copy.h"

namespace Lyx::Util {

// Merges two unit trees by walking the top one and replaying it into an accumulator that starts
// out holding the base. The walk has to finish before the result is taken, since the accumulator
// is filled only during it. The other two functions end up here: one copies its base first, the
// other calls that one when both of its units exist.
std::unique_ptr<Construction::Unit> OverlayUnit(std::unique_ptr<Construction::Unit> base, const View::Unit& top,
                                                const Construction::UnitFactory& factory) {
  UnitAccumulator accumulator(std::move(base), factory);
  UnitBuildingWalker walker(accumulator);
  WalkValueFirstGuide guide;
  WalkHierarchy(top, guide, walker);
  return accumulator.Result();
}

std::unique_ptr<Construction::Unit> OverlayUnit(const View::Unit& base, const View::Unit& top,
                                                const Construction::UnitFactory& factory) {
  return OverlayUnit(Copy(base, factory), top, factory);
}

std::shared_ptr<Construction::Unit> OverlayUnits(std::shared_ptr<Construction::Unit> a,
                                                 std::shared_ptr<Construction::Unit> b,
                                                 const Construction::UnitFactory& factory) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  // The merge goes into a copy of `a`, so other owners of `a` keep seeing it unchanged.
  return std::shared_ptr<Construction::Unit>(OverlayUnit(static_cast<const View::Unit&>(*a), *b, factory));
}

}  // namespace Lyx::Util
