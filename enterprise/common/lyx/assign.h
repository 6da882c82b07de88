// Assignment of one unit's value into another unit of the same kind, in place.
//
//   Lyx::Util::Assign(*target, source, Lyx::GetDefaultUnitFactory());
#pragma once
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// Puts the source's value into the target, which keeps its kind, its traits and its place:
// scalar and complex values are overwritten, an array is refilled with copies of the source's
// elements (made with `factory`, each with its traits), and each property of a source
// composite is assigned into the target's property of that name; target properties that the
// source lacks keep their values. Traits are never written.
//
// The whole pair is checked before anything changes; the target is then left as it was, and
// Lyx::ModuleError is thrown: 0xfa0012 when a trait of the source (or of a source property's
// value) has no trait of its name and an equal value on the target side, 0xfa0011 when two
// kinds differ, 0xfa0010 when a target composite lacks a property of the source. Only running
// out of resources while copying can fail later, leaving the target partly assigned.
//
// The source may be the target itself or lie anywhere inside it: the target is then left
// unchanged, or assigned from the source as it was before the call.
void Assign(Modification::Unit& target, const View::Unit& source, const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
