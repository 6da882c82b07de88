// In-place arithmetic on numeric units: add, subtract, bitwise AND and OR with an operand unit
// of the same kind.
//
//   Lyx::Util::Increment(*counter, *Lyx::GetDefaultUnitFactory().CreateDWord(1));
#pragma once
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// Each replaces the target's value by (target op operand). Integer kinds wrap around at their
// width (signed kinds in two's complement); doubles follow IEEE 754, NaN and infinities
// included. The operand must have the target's kind: the eight integer kinds for all four
// operations, double for Increment and Decrement only. Any other pair throws a plain
// Common::Error 0xfa000c before anything is written. Traits are neither read nor changed.
void Increment(Modification::Unit& target, const View::Unit& operand);
// The operand is subtracted from the target.
void Decrement(Modification::Unit& target, const View::Unit& operand);
void BitwiseAnd(Modification::Unit& target, const View::Unit& operand);
void BitwiseOr(Modification::Unit& target, const View::Unit& operand);

}  // namespace Lyx::Util
