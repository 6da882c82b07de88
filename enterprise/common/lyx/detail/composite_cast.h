// The composite value of a unit, for operations that need one.
#pragma once
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Detail {

// The unit's composite value; any other kind, or no value, throws the type mismatch (expected
// "composite") as Common::Error.
const View::CompositeValue& RequireComposite(const View::Unit& unit);
Construction::CompositeValue& RequireComposite(Construction::Unit& unit);
// The unit's composite value, or null for any other kind.
const View::CompositeValue* AsComposite(const View::Unit& unit);
Construction::CompositeValue* AsComposite(Construction::Unit& unit);

}  // namespace Lyx::Detail
