// The data objects under the module's configuration records.
#include "enterprise/common/configuration/option_records.h"

#include <memory>
#include <utility>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/static_instance.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/serialize/serializer.h"

namespace Configuration {
namespace {

// These names are initialized in order with the rest of this file's globals, so they must stay
// above `kRegistered`, whose initializer reads them.
const Common::String kOptionTypeName = Lyx::MakeTypeName("Configuration::Option");
const Common::String kOptionSetTypeName = Lyx::MakeTypeName("Configuration::OptionSet");
const Common::String kFilterTypeName = Lyx::MakeTypeName("Configuration::Filter");

const Lyx::StaticName kValues("Values");
const Lyx::StaticName kIncludeDomains("IncludeDomains");
const Lyx::StaticName kIncludeClasses("IncludeClasses");

// Fills a StaticInstance: builds a temporary record the ordinary way and hands out a copy of its
// unit, since the record is gone when this returns.
template <typename Record>
void CreateDefault(std::unique_ptr<Lyx::Construction::Unit>& unit) {
  // The record's constructor passes on the address of its default getter instead of calling it, so
  // building the default does not ask for the default again.
  const Record record(Lyx::GetDefaultUnitFactory(), nullptr);
  unit = record.Copy();
}

// `constinit` guarantees constant initialization, so each holder already has its function pointer
// before any dynamic initializer runs. The unit itself is made at first use.
constinit Lyx::Util::StaticInstance option_default(&CreateDefault<Option>);
constinit Lyx::Util::StaticInstance option_set_default(&CreateDefault<OptionSet>);
constinit Lyx::Util::StaticInstance filter_default(&CreateDefault<Filter>);

const Lyx::Construction::Unit* OptionDefault() { return option_default.Get(); }
const Lyx::Construction::Unit* OptionSetDefault() { return option_set_default.Get(); }
const Lyx::Construction::Unit* FilterDefault() { return filter_default.Get(); }

// The initializer runs for its side effect: it ties each type name to the function that writes
// that type's declaration.
const bool kRegistered = [] {
  Lyx::RegisterType(kOptionTypeName, &Option::MakeTypeDescription);
  Lyx::RegisterType(kOptionSetTypeName, &OptionSet::MakeTypeDescription);
  Lyx::RegisterType(kFilterTypeName, &Filter::MakeTypeDescription);
  return true;
}();

// Returns the handle at the level it came in on, the composite still open, so that calls can be
// nested: a filter gets "Is", then "IncludeDomains", then "IncludeClasses".
Lyx::Util::UnitBuilderRef AddType(Lyx::Util::UnitBuilderRef handle, const Common::String& type_name) {
  const Lyx::StaticName is("Is");
  return handle.Trait(is).String(type_name).End();
}

// An empty array marked "Nil", as the property `name`.
Lyx::Util::UnitBuilderRef AddUnsetList(Lyx::Util::UnitBuilderRef handle, const Lyx::StaticName& name) {
  // The trait is opened inside the array, so "Nil" marks the array and not the record. The first
  // End closes the trait, the second the array.
  const Lyx::StaticName nil("Nil");
  return handle.Property(name).BeginArray().Trait(nil).Nil().End().End();
}

// A new record's unit: a composite holding the declaration `build` writes.
Lyx::PlainObjectData MakeRecord(Lyx::Util::UnitBuilderRef (*build)(Lyx::Util::UnitBuilderRef),
                                const Lyx::Construction::UnitFactory& factory, Lyx::ErrorHandler* handler) {
  // `build` must close whatever it opens, because the End here is meant for the composite opened
  // just before it.
  std::unique_ptr<Lyx::Construction::Unit> unit = build(Lyx::Util::MakeUnitBuilder(factory).BeginComposite()).End().Result();
  return Lyx::PlainObjectData(std::move(unit), factory, handler);
}

}  // namespace

// Each constructor defined here sets the getter itself; the defaulted copy operations leave it to
// BaseObject.
Option::Option() noexcept { SetDefaultValueGetter(&OptionDefault); }

Option::Option(const Lyx::PlainObjectData& data) noexcept : BaseObject(data) { SetDefaultValueGetter(&OptionDefault); }

// MakeTypeDescription is static, so it can be passed on here before the object exists.
Option::Option(const Lyx::Construction::UnitFactory& factory, Lyx::ErrorHandler* handler)
    : BaseObject(MakeRecord(&MakeTypeDescription, factory, handler)) {
  SetDefaultValueGetter(&OptionDefault);
}

const Lyx::Construction::Unit* Option::DefaultValue() const { return OptionDefault(); }

Lyx::Util::UnitBuilderRef Option::MakeTypeDescription(Lyx::Util::UnitBuilderRef handle) {
  return AddType(handle, kOptionTypeName);
}

OptionSet::OptionSet() noexcept { SetDefaultValueGetter(&OptionSetDefault); }

OptionSet::OptionSet(const Lyx::PlainObjectData& data) noexcept : BaseObject(data) {
  SetDefaultValueGetter(&OptionSetDefault);
}

OptionSet::OptionSet(const Lyx::Construction::UnitFactory& factory, Lyx::ErrorHandler* handler)
    : BaseObject(MakeRecord(&MakeTypeDescription, factory, handler)) {
  SetDefaultValueGetter(&OptionSetDefault);
}

const Lyx::Construction::Unit* OptionSet::DefaultValue() const { return OptionSetDefault(); }

// The nested calls run from the inside out: "Is" is written first, then the unset "Values".
Lyx::Util::UnitBuilderRef OptionSet::MakeTypeDescription(Lyx::Util::UnitBuilderRef handle) {
  return AddUnsetList(AddType(handle, kOptionSetTypeName), kValues);
}

// Builds the new array aside and swaps it in as the last step, which is why a failed write leaves
// the old array in place. An empty vector takes the same path and still replaces "Values".
void OptionSet::WriteValues(const std::vector<Option>& values) {
  Lyx::Construction::Unit& branch = Branch();
  // Must come before the replacement: that step carries over old traits the new unit lacks, so a
  // "Nil" left here would mark the new list as unset.
  Lyx::UnmarkNil(branch, kValues);
  const Lyx::Construction::UnitFactory& factory = Factory();
  // Declared outside the block because the serializer is created over this variable, which
  // therefore has to outlive it.
  std::unique_ptr<Lyx::Construction::Unit> unit;
  {
    // The block destroys the serializer before `unit` is moved from, so nothing it does at its end
    // can touch a unit already handed on.
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(factory, unit);
    Lyx::Serialization::WriteList(*serializer, values);
  }
  Lyx::Detail::ReplaceProperty(branch, kValues, std::move(unit), factory);
}

Filter::Filter() noexcept { SetDefaultValueGetter(&FilterDefault); }

Filter::Filter(const Lyx::PlainObjectData& data) noexcept : BaseObject(data) { SetDefaultValueGetter(&FilterDefault); }

Filter::Filter(const Lyx::Construction::UnitFactory& factory, Lyx::ErrorHandler* handler)
    : BaseObject(MakeRecord(&MakeTypeDescription, factory, handler)) {
  SetDefaultValueGetter(&FilterDefault);
}

const Lyx::Construction::Unit* Filter::DefaultValue() const { return FilterDefault(); }

Lyx::Util::UnitBuilderRef Filter::MakeTypeDescription(Lyx::Util::UnitBuilderRef handle) {
  return AddUnsetList(AddUnsetList(AddType(handle, kFilterTypeName), kIncludeDomains), kIncludeClasses);
}

// Although const, this changes the record's data by removing the "Nil" mark, and records sharing
// the same root see that change.
std::vector<Common::String> Filter::ReadIncludeClasses() const {
  Lyx::Construction::Unit& branch = Branch();
  Lyx::UnmarkNil(branch, kIncludeClasses);
  const Lyx::Construction::UnitFactory& factory = Factory();
  Lyx::ErrorHandler& handler = Handler();
  // The result is dropped; the call is there for its check, so a record without a root throws
  // before the property is looked up.
  Root();
  const Lyx::Construction::Property* property = Lyx::Util::FindProperty(branch, kIncludeClasses);
  if (property == nullptr) {
    handler.PropertyNotFound(kIncludeClasses);
    return {};
  }
  std::vector<Common::String> classes;
  // Only Common::Error goes to the handler; other exceptions pass through to the caller.
  try {
    Lyx::Serialization::DeserializeFromUnit(property->GetValue(), classes, factory);
  } catch (const Common::Error& error) {
    handler.PropertyProcessingError(kIncludeClasses, error);
    // Returns a fresh empty list instead of `classes`, which may hold the texts read before the
    // failure.
    return {};
  }
  return classes;
}

void Filter::WriteIncludeClasses(const std::vector<Common::String>& classes) {
  Lyx::Construction::Unit& branch = Branch();
  // Removed first for the same reason as in WriteValues: the mark would otherwise survive on the
  // new array.
  Lyx::UnmarkNil(branch, kIncludeClasses);
  Lyx::SetObjectProperty(classes, branch, kIncludeClasses, Factory());
}

}  // namespace Configuration
