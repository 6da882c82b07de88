// Finding, getting, adding, setting and removing the properties of composite units.
#include "enterprise/common/lyx/property_utilities.h"

#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/detail/name_error.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_property_enumerator.h"

namespace Lyx::Util {
namespace {

using ::Lyx::Detail::kUtilsFileConstant;
using ::Lyx::Detail::RequireComposite;

// Keeps the property it is handed.
template <typename P>
class PropertyResolver final : public ItemProcessor<P> {
 public:
  // Keeps a pointer to a property that the composite still owns, so the result is valid only while
  // the property stays there. True ends the visit.
  bool Process(P& property) override {
    found = &property;
    return true;
  }
  // Stays null when no property is handed over, which is how a missing name is reported.
  P* found = nullptr;
};

// Notes that it saw a property and stops.
class AnyProperty final : public ItemProcessor<const View::Property> {
 public:
  // The assignment is also the return value: it records the sighting and asks to stop, so one
  // property is enough.
  bool Process(const View::Property&) override { return found = true; }
  bool found = false;
};

}  // namespace

// An in-memory composite is searched in its sorted list directly, without a visit.
const View::Property* FindProperty(const View::Unit& unit, const StaticName& name) {
  // Other kinds of unit go through RequireComposite, which throws on a unit that is not a
  // composite. Null therefore means "composite without this property" and never "wrong kind of
  // unit".
  if (const auto* object = Object<CompositeValueHolder>::From(unit)) return object->GetValue().Named(name);
  return FindProperty(RequireComposite(unit), name);
}

Construction::Property* FindProperty(Construction::Unit& unit, const StaticName& name) {
  // The tag identifies the concrete type, which is what makes the static_cast below valid; the two
  // must name the same holder type.
  if (unit.InMemoryTag() == ::Lyx::Detail::kInMemoryTagOf<CompositeValueHolder>) {
    return static_cast<Object<CompositeValueHolder>&>(unit).GetValue().Named(name);
  }
  return FindProperty(RequireComposite(unit), name);
}

const View::Property* FindProperty(const View::CompositeValue& composite, const StaticName& name) {
  // Tested again here because callers may come with a composite value directly, without passing
  // through the unit overloads. Other implementations are searched by FindNamed, which hands a
  // match to the resolver.
  if (const CompositeValueHolder* holder = CompositeValueHolder::From(composite)) return holder->Named(name);
  PropertyResolver<const View::Property> resolver;
  composite.FindNamed(name, resolver);
  return resolver.found;
}

Construction::Property* FindProperty(Construction::CompositeValue& composite, const StaticName& name) {
  if (CompositeValueHolder* holder = CompositeValueHolder::From(composite)) return holder->Named(name);
  PropertyResolver<Construction::Property> resolver;
  composite.FindNamed(name, resolver);
  return resolver.found;
}

// The getting functions are the finding ones plus a check that turns null into an exception. Use
// Find where absence is normal, Get where it is an error. The name is passed on just for the error
// text.
const View::Property& GetProperty(const View::Unit& unit, const StaticName& name) {
  return CheckPropertyValidity(FindProperty(unit, name), name);
}

Construction::Property& GetProperty(Construction::Unit& unit, const StaticName& name) {
  return CheckPropertyValidity(FindProperty(unit, name), name);
}

const View::Property& GetProperty(const View::CompositeValue& composite, const StaticName& name) {
  return CheckPropertyValidity(FindProperty(composite, name), name);
}

const View::Property& CheckPropertyValidity(const View::Property* property, const StaticName& name) {
  if (property != nullptr) return *property;
  // Thrown as ModuleError, unlike the plain Common::Error of the default error handler for the
  // same code. The mutable overload gives the same location, so the id does not tell which of the
  // two failed.
  throw ModuleError(::Lyx::Detail::MakeNameError(kErrorPropertyNotFound, Common::Texts::kLyxPropertyNotFound, name,
                                                 COMMON_ERROR_LOCATION_AT(kUtilsFileConstant, "CheckPropertyValidity", 660)));
}

Construction::Property& CheckPropertyValidity(Construction::Property* property, const StaticName& name) {
  if (property != nullptr) return *property;
  throw ModuleError(::Lyx::Detail::MakeNameError(kErrorPropertyNotFound, Common::Texts::kLyxPropertyNotFound, name,
                                                 COMMON_ERROR_LOCATION_AT(kUtilsFileConstant, "CheckPropertyValidity", 660)));
}

// Answers false only for a composite lacking the name; a unit that is not a composite throws, as
// in FindProperty.
bool HasProperty(const View::Unit& unit, const StaticName& name) { return FindProperty(unit, name) != nullptr; }

bool HasProperty(const View::CompositeValue& composite, const StaticName& name) {
  return FindProperty(composite, name) != nullptr;
}

// Goes by visiting the unit and not through RequireComposite, so a unit of another kind is handled
// by the enumerator's rules and not by that check.
bool HasProperties(const View::Unit& unit) {
  AnyProperty any;
  EnumerateProperties(unit, any);
  return any.found;
}

void EnumerateProperties(const View::Unit& unit, ItemProcessor<const View::Property>& processor) {
  // The enumerator is the visitor the unit accepts and passes properties on to the processor. It
  // lives for this call only, while the processor keeps whatever it gathered.
  UnitPropertyEnumerator<const View::Property> enumerator(processor);
  unit.Accept(enumerator);
}

void EnumerateProperties(Construction::Unit& unit, ItemProcessor<Construction::Property>& processor) {
  UnitPropertyEnumerator<Construction::Property> enumerator(processor);
  unit.Accept(enumerator);
}

bool PropertyHasTrait(const View::CompositeValue& composite, const StaticName& property_name,
                      const StaticName& trait_name) {
  // The trait is looked for on the property's value unit. A missing property throws instead of
  // giving false.
  return HasTrait(GetProperty(composite, property_name).GetValue(), trait_name);
}

void AddProperty(Construction::Unit& unit, std::unique_ptr<Construction::Property> property) {
  // The same composite Set call that SetProperty ends in, so a name already present is treated
  // alike by both. If the unit is not a composite, the throw destroys the property, which this
  // function already owns.
  RequireComposite(unit).Set(std::move(property));
}

void AddProperty(Construction::Unit& unit, const StaticName& name, std::unique_ptr<Construction::Unit> value,
                 const Construction::UnitFactory& factory) {
  // The property is built before the unit's kind is checked, so the value is used up even when the
  // call then fails.
  AddProperty(unit, factory.CreateProperty(name, std::move(value)));
}

void AddPropertyCopy(Construction::Unit& unit, const StaticName& name, const View::Unit& value,
                     const Construction::UnitFactory& factory) {
  // The copy is complete before the composite is touched, so the value may itself lie inside the
  // unit being changed. Later edits to the source do not reach the added property.
  AddProperty(unit, name, Copy(value, factory), factory);
}

void SetProperty(Construction::CompositeValue& composite, const StaticName& name,
                 std::unique_ptr<Construction::Unit> value, const Construction::UnitFactory& factory) {
  // The property is made first; should the factory throw, the composite has not been changed.
  composite.Set(factory.CreateProperty(name, std::move(value)));
}

// The property remains, with a nil unit as its value, unlike RemoveProperty, which takes the
// property away. No "Nil" trait is added here; that mark is a separate matter.
void SetNilProperty(Construction::CompositeValue& composite, const StaticName& name,
                    const Construction::UnitFactory& factory) {
  SetProperty(composite, name, factory.CreateNil(), factory);
}

void RemoveProperty(Construction::Unit& unit, const StaticName& name) { RequireComposite(unit).Remove(name); }

void AddFlagTraitToProperty(Construction::Unit& unit, const StaticName& property_name, const StaticName& trait_name,
                            const Construction::UnitFactory& factory) {
  // Checks the unit's kind, then leaves the work to the overload for composite values.
  AddFlagTraitToProperty(RequireComposite(unit), property_name, trait_name, factory);
}

void AddFlagTraitToProperty(Construction::CompositeValue& composite, const StaticName& property_name,
                            const StaticName& trait_name, const Construction::UnitFactory& factory) {
  // A flag is a trait whose presence is the message, hence the nil value. It is made before the
  // lookup and simply freed if the property turns out to be missing.
  std::unique_ptr<View::Trait> trait = factory.CreateTrait(trait_name, factory.CreateNil());
  // Looked up with Find and checked by hand, so that this failure carries a location of its own
  // instead of the one in CheckPropertyValidity.
  Construction::Property* property = FindProperty(composite, property_name);
  if (property == nullptr) {
    throw ModuleError(::Lyx::Detail::MakeNameError(kErrorPropertyNotFound, Common::Texts::kLyxPropertyNotFound,
                                                   property_name, COMMON_ERROR_LOCATION_AT(kUtilsFileConstant, "Visit", 341)));
  }
  // The trait goes on the value unit, where PropertyHasTrait looks for it, and so it is tied to
  // that unit and not to the property's name. No search for an existing trait of the name is made
  // here, unlike in MarkPrimaryKey.
  property->GetValue().GetTraits().Add(std::move(trait));
}

}  // namespace Lyx::Util
