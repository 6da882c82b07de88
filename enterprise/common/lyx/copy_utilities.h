// Deep copies in the forms that data-object code asks for: a composite from a unit that may be
// missing, and a copy under shared ownership.
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// A new empty composite when `unit` is null, otherwise a deep copy of it (Copy). A unit of
// another kind throws the type mismatch (expected "composite") as Lyx::ModuleError. Failures
// of the factory pass through.
std::unique_ptr<Construction::Unit> CopyComposite(const View::Unit* unit, const Construction::UnitFactory& factory);
// A deep copy (Copy) held by a shared pointer; null when the unit visits no value.
std::shared_ptr<Construction::Unit> CopyShared(const View::Unit& unit, const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
