// Asking about, adding, copying and removing the traits of units.
#include "enterprise/common/lyx/trait_utilities.h"

#include <utility>
#include <vector>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/base_unit_explorer.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/detail/name_error.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/value_holder.h"

namespace Lyx::Util {
namespace {

using ::Lyx::Detail::kUtilsFileConstant;

// Notes that it saw an item and stops.
class FlagSetter final : public ItemProcessor<const View::Trait> {
 public:
  // The assignment is also the return value, so one call both records the hit and ends the
  // enumeration.
  bool Process(const View::Trait&) override { return found = true; }
  bool found = false;
};

// Stops at the first trait whose value equals the one it holds.
class ValueMatcher final : public ItemProcessor<const View::Trait> {
 public:
  explicit ValueMatcher(const View::Unit& value) : value_(value) {}
  // While the values differ this returns false and the enumeration goes on. After the first match
  // found stays true, because no further trait is handed in to overwrite it.
  bool Process(const View::Trait& trait) override { return found = ValuesEqual(trait.GetValue(), value_); }
  bool found = false;

 private:
  // Not a copy: the value has to outlive the matcher, which holds here because each matcher lives
  // only within one HasTraitWithValue call.
  const View::Unit& value_;
};

// Keeps the first trait's value; a second trait of the name is an error at once.
class UniqueTraitCatcher final : public ItemProcessor<const View::Trait> {
 public:
  explicit UniqueTraitCatcher(const StaticName& name) : name_(name) {}
  // Zero, one and several traits end differently: with none this is never called and value stays
  // null, the first is stored, and the second throws out of the middle of the enumeration.
  bool Process(const View::Trait& trait) override {
    if (value != nullptr) {
      throw ModuleError(::Lyx::Detail::MakeNameError(kErrorTraitNotUnique, Common::Texts::kLyxTraitNotUnique, name_,
                                                     COMMON_ERROR_LOCATION_AT(kUtilsFileConstant, "Process", 117)));
    }
    // Points into the unit's own trait, so it is good only as long as that trait is.
    value = &trait.GetValue();
    // Going on after a hit is what lets a second trait of the name be noticed.
    return false;
  }
  const View::Unit* value = nullptr;

 private:
  const StaticName& name_;
};

// Depth first through composites: the unit, then each property value in order.
class TraitSearcher final : public ItemProcessor<const View::Property> {
 public:
  explicit TraitSearcher(const StaticName& name) : name_(name) {}
  bool Search(const View::Unit& unit) {
    // A hit returns true through every enclosing Process, which stops the ForEach at each level.
    // With the trait on the value of a property b inside property a, the properties after b and
    // after a are not visited.
    if (HasTrait(unit, name_)) return found = true;
    const View::CompositeValue* composite = ::Lyx::Detail::AsComposite(unit);
    // The outcome comes back through found, which the nested Search calls set on this same object.
    if (composite != nullptr) composite->ForEach(*this);
    return found;
  }
  bool Process(const View::Property& property) override { return Search(property.GetValue()); }
  bool found = false;

 private:
  const StaticName& name_;
};

// Removes at each unit the explorer reaches and leaves the descent to the base class.
class TraitRemover final : public Construction::BaseUnitExplorer {
 public:
  explicit TraitRemover(const StaticName& name) : name_(name) {}
  using BaseUnitExplorer::Process;
  bool Process(Construction::Unit& unit) override {
    // Runs before the base explores further, so the unit has already lost its traits of that name
    // when the units below it are visited.
    count += unit.GetTraits().Remove(name_);
    return BaseUnitExplorer::Process(unit);
  }
  uint32_t count = 0;

 private:
  // Read again at every unit visited, so the name must outlive the whole walk; the name object of
  // a trait that the walk deletes would not.
  const StaticName& name_;
};

// The source's traits as deep copies, taken before the destination changes, so that a source
// that is or shows the destination is read as it was.
struct TraitCopy {
  StaticName name;
  std::unique_ptr<Construction::Unit> value;
};

class TraitCopier final : public ItemProcessor<const View::Trait> {
 public:
  explicit TraitCopier(const Construction::UnitFactory& factory) : factory_(factory) {}
  bool Process(const View::Trait& trait) override {
    std::unique_ptr<Construction::Unit> value = Copy(trait.GetValue(), factory_);
    // A null copy is left out here, since adding a trait with a null value would throw later, when
    // the destination may already be partly changed.
    if (value != nullptr) copies.push_back({trait.GetName(), std::move(value)});
    return false;
  }
  std::vector<TraitCopy> copies;

 private:
  const Construction::UnitFactory& factory_;
};

enum class ApplyMode { kAll, kMissingOnly };

// Works in two passes: the source is read completely, then the copies are added one at a time. If
// adding throws, the copies added before it stay in the destination.
void ApplyTraitsIn(ApplyMode mode, const View::Unit& source, Construction::Unit& destination,
                   const Construction::UnitFactory& factory) {
  TraitCopier copier(factory);
  source.GetTraits().ForEach(copier);
  for (TraitCopy& copy : copier.copies) {
    switch (mode) {
      case ApplyMode::kAll:
        break;
      case ApplyMode::kMissingOnly:
        // Asks the destination as it is now, including copies added earlier in this loop. With
        // "Is" = "A" there and "Is" = "A" and "B" in the source, "A" is skipped and "B" added. The
        // continue goes to the next copy, not just out of the switch.
        if (HasTraitWithValue(destination, copy.name, *copy.value)) continue;
        break;
    }
    AddTrait(destination, copy.name, std::move(copy.value), factory);
  }
}

}  // namespace

bool HasTraits(const View::Unit& unit) {
  FlagSetter setter;
  unit.GetTraits().ForEach(setter);
  return setter.found;
}

bool HasTrait(const View::Unit& unit, const StaticName& name) {
  FlagSetter setter;
  unit.GetTraits().ForEachNamed(name, setter);
  return setter.found;
}

bool HasTraitWithValue(const View::Unit& unit, const StaticName& name, const View::Unit& value) {
  ValueMatcher matcher(value);
  unit.GetTraits().ForEachNamed(name, matcher);
  return matcher.found;
}

bool HasTraitWithValue(const View::Unit& unit, const StaticName& name, const Common::String& value) {
  // Wraps the text in a unit on the stack so that the overload for units can compare it; it lives
  // until that call has returned.
  const Object<ComplexValueHolder<Common::String>> text(value);
  return HasTraitWithValue(unit, name, text);
}

bool HasTraitAnywhere(const View::Unit& unit, const StaticName& name) {
  TraitSearcher searcher(name);
  // The search starts at the unit itself, so a trait directly on it counts too.
  return searcher.Search(unit);
}

const View::Unit& GetUniqueTraitByName(const View::Unit& unit, const StaticName& name) {
  UniqueTraitCatcher catcher(name);
  unit.GetTraits().ForEachNamed(name, catcher);
  // Null here means that no trait had the name; a second one has already thrown from the catcher.
  if (catcher.value != nullptr) return *catcher.value;
  throw ModuleError(::Lyx::Detail::MakeNameError(kErrorTraitMissing, Common::Texts::kLyxTraitNotFound, name,
                                                 COMMON_ERROR_LOCATION_AT(kUtilsFileConstant, "GetUniqueTraitByName", 845)));
}

void AddTrait(Construction::Unit& unit, const StaticName& name, std::unique_ptr<Construction::Unit> value,
              const Construction::UnitFactory& factory) {
  unit.GetTraits().Add(factory.CreateTrait(name, std::move(value)));
}

void AddTrait(Construction::Unit& unit, std::unique_ptr<View::Trait> trait) { unit.GetTraits().Add(std::move(trait)); }

void AddFlagTrait(Construction::Unit& unit, const StaticName& name, const Construction::UnitFactory& factory) {
  AddTrait(unit, name, factory.CreateNil(), factory);
}

void RemoveTrait(Construction::Unit& unit, const StaticName& name) { unit.GetTraits().Remove(name); }

uint32_t RemoveTraitEverywhere(Construction::Unit& unit, const StaticName& name) {
  TraitRemover remover(name);
  // The removals are read from count; the result of Process is not used.
  remover.Process(unit);
  return remover.count;
}

void ApplyTraits(const View::Unit& source, Construction::Unit& destination, const Construction::UnitFactory& factory) {
  ApplyTraitsIn(ApplyMode::kAll, source, destination, factory);
}

void ApplyMissingTraits(const View::Unit& source, Construction::Unit& destination,
                        const Construction::UnitFactory& factory) {
  ApplyTraitsIn(ApplyMode::kMissingOnly, source, destination, factory);
}

}  // namespace Lyx::Util
