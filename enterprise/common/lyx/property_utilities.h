// Finding, getting, adding, setting and removing the properties of composite units.
//
//   Lyx::Util::AddProperty(unit, "Name", factory.CreateString(u"x"), factory);
//   const Lyx::View::Property& name = Lyx::Util::GetProperty(unit, "Name");
//
// Names are matched by their texts, byte by byte. The forms that take a unit throw the type
// mismatch (expected "composite") as Common::Error for a unit of any other kind, unless said
// otherwise. Owned arguments are taken over even when the call throws. Returned properties are
// valid until the composite changes.
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// The property of that name, or null.
const View::Property* FindProperty(const View::Unit& unit, const StaticName& name);
Construction::Property* FindProperty(Construction::Unit& unit, const StaticName& name);
const View::Property* FindProperty(const View::CompositeValue& composite, const StaticName& name);
Construction::Property* FindProperty(Construction::CompositeValue& composite, const StaticName& name);

// The property of that name; a missing one throws Lyx::ModuleError 0xfa000d naming it.
const View::Property& GetProperty(const View::Unit& unit, const StaticName& name);
Construction::Property& GetProperty(Construction::Unit& unit, const StaticName& name);
const View::Property& GetProperty(const View::CompositeValue& composite, const StaticName& name);
// `property` itself when it is not null; otherwise throws Lyx::ModuleError 0xfa000d naming
// `name`.
const View::Property& CheckPropertyValidity(const View::Property* property, const StaticName& name);
Construction::Property& CheckPropertyValidity(Construction::Property* property, const StaticName& name);

bool HasProperty(const View::Unit& unit, const StaticName& name);
bool HasProperty(const View::CompositeValue& composite, const StaticName& name);
// True for a composite with at least one property; false for any other kind, without error.
bool HasProperties(const View::Unit& unit);
// Hands every property of a composite to the processor in name order until it returns true;
// does nothing for any other kind.
void EnumerateProperties(const View::Unit& unit, ItemProcessor<const View::Property>& processor);
void EnumerateProperties(Construction::Unit& unit, ItemProcessor<Construction::Property>& processor);
// True when the value of the property of that name has a trait `trait_name`; a missing property
// throws as GetProperty does.
bool PropertyHasTrait(const View::CompositeValue& composite, const StaticName& property_name,
                      const StaticName& trait_name);

// Sets `property` into the composite: in its place by name, replacing one of the same name.
void AddProperty(Construction::Unit& unit, std::unique_ptr<Construction::Property> property);
// The same with a property made by the factory; a null `value` throws Lyx::ModuleError 0xfa000b.
void AddProperty(Construction::Unit& unit, const StaticName& name, std::unique_ptr<Construction::Unit> value,
                 const Construction::UnitFactory& factory);
// The same with a deep copy of `value` made by the factory.
void AddPropertyCopy(Construction::Unit& unit, const StaticName& name, const View::Unit& value,
                     const Construction::UnitFactory& factory);
void SetProperty(Construction::CompositeValue& composite, const StaticName& name,
                 std::unique_ptr<Construction::Unit> value, const Construction::UnitFactory& factory);
// SetProperty with a new nil value.
void SetNilProperty(Construction::CompositeValue& composite, const StaticName& name,
                    const Construction::UnitFactory& factory);
// Deletes the property of that name; a missing one is no error.
void RemoveProperty(Construction::Unit& unit, const StaticName& name);
// Adds a flag trait (nil value) `trait_name` to the value of the property `property_name`; a
// missing property throws Lyx::ModuleError 0xfa000d naming it, with nothing changed.
void AddFlagTraitToProperty(Construction::Unit& unit, const StaticName& property_name, const StaticName& trait_name,
                            const Construction::UnitFactory& factory);
void AddFlagTraitToProperty(Construction::CompositeValue& composite, const StaticName& property_name,
                            const StaticName& trait_name, const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
