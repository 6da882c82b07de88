// Laying one unit over another: what the top holds replaces or extends the base.
//
//   std::unique_ptr<Lyx::Construction::Unit> merged = Lyx::Util::OverlayUnit(defaults, arguments, factory);
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// The base (taken over; may be null) with `top` walked into it by the overlay rules of
// Lyx::Util::UnitAccumulator: a property the base has is assigned in place, a missing one is
// added, an array is overwritten element by element, then extended. Errors of the factory and
// of the assignment (Lyx::ModuleError 0xfa0011 for a property of another kind) pass through;
// the base is then deleted.
std::unique_ptr<Construction::Unit> OverlayUnit(std::unique_ptr<Construction::Unit> base, const View::Unit& top,
                                                const Construction::UnitFactory& factory);
// The same over a deep copy of `base` made with the factory; `base` is not changed.
std::unique_ptr<Construction::Unit> OverlayUnit(const View::Unit& base, const View::Unit& top,
                                                const Construction::UnitFactory& factory);
// `a` itself when `b` is empty, `b` itself when `a` is empty (no copy: both pointers then
// share the unit; empty when both are), otherwise a new unit, OverlayUnit(*a, *b, factory).
std::shared_ptr<Construction::Unit> OverlayUnits(std::shared_ptr<Construction::Unit> a,
                                                 std::shared_ptr<Construction::Unit> b,
                                                 const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
