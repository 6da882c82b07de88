// Asking about, adding, copying and removing the traits of units.
//
//   Lyx::Util::AddFlagTrait(unit, "Nil", factory);
//   if (Lyx::Util::HasTrait(unit, "Nil")) ...
//   const Lyx::View::Unit& type = Lyx::Util::GetUniqueTraitByName(unit, "Is");
//
// Names are matched by their texts, byte by byte. None of these keeps state between calls;
// owned arguments are taken over even when the call throws.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// True when the unit has at least one trait.
bool HasTraits(const View::Unit& unit);
// True when the unit itself has a trait of that name, whatever its value.
bool HasTrait(const View::Unit& unit, const StaticName& name);
// True when a trait of that name has a value equal to `value` by ValuesEqual (same kind and
// value; the traits of the values play no part).
bool HasTraitWithValue(const View::Unit& unit, const StaticName& name, const View::Unit& value);
// The same against a string value holding `value`.
bool HasTraitWithValue(const View::Unit& unit, const StaticName& name, const Common::String& value);
// True when the unit or the value of any property below it, through nested composites, has a
// trait of that name. Array elements and trait values are not searched.
bool HasTraitAnywhere(const View::Unit& unit, const StaticName& name);
// The value of the unit's only trait of that name, valid while the unit and its traits are
// unchanged. Throws Lyx::ModuleError 0xfa001c for a second trait of the name and 0xfa001d
// when there is none, each naming the trait.
const View::Unit& GetUniqueTraitByName(const View::Unit& unit, const StaticName& name);

// Adds a trait of that name holding `value`, made with the factory's CreateTrait, in its place
// in the unit's traits; an equivalent trait already there (same name, equal value) is kept and
// the new one dropped. A null `value` throws Lyx::ModuleError 0xfa000b.
void AddTrait(Construction::Unit& unit, const StaticName& name, std::unique_ptr<Construction::Unit> value,
              const Construction::UnitFactory& factory);
// Adds `trait` as above.
void AddTrait(Construction::Unit& unit, std::unique_ptr<View::Trait> trait);
// Adds a trait of that name with a new nil value: a flag.
void AddFlagTrait(Construction::Unit& unit, const StaticName& name, const Construction::UnitFactory& factory);
// Removes every trait of that name from the unit itself.
void RemoveTrait(Construction::Unit& unit, const StaticName& name);
// Removes every trait of that name from the unit and from every unit below it (property values
// and array elements at any depth; trait values are not explored). Returns how many it removed.
uint32_t RemoveTraitEverywhere(Construction::Unit& unit, const StaticName& name);
// Adds to the destination a deep copy of every trait of the source, in the source's order. A
// destination trait of the same name with another value stays, so the name may then occur
// twice. The source may be the destination itself.
void ApplyTraits(const View::Unit& source, Construction::Unit& destination, const Construction::UnitFactory& factory);
// The same, leaving out each source trait for which the destination already has a trait of
// that name whose value is equal by ValuesEqual.
void ApplyMissingTraits(const View::Unit& source, Construction::Unit& destination,
                        const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
