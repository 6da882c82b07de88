// The "Is" and "ValueIn" constraints of match patterns.
#include "enterprise/common/lyx/pattern_constraints.h"

#include <utility>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Detail {

// Turns match constraints into units: each Apply adds a trait, named by the constraint's pattern
// name, to the target, building what it needs with the target's own factory. The single-string
// constraint leaves an existing target value alone, while the set constraints overwrite it with a
// scalar of their members' type and put the members, as one array, under the trait.
CompositeConstraint<Common::String>::CompositeConstraint(StaticName pattern_name, Common::String value)
    : ValueConstraint(std::move(pattern_name)), value_(std::move(value)) {}

void CompositeConstraint<Common::String>::Apply(Unit& target) {
  const Construction::UnitFactory& factory = *target.GetUnitFactory();
  // Only an absent target gets a composite, so several constraints can be applied to one target in
  // turn.
  if (!target.Exists()) target.Set(factory.CreateComposite());
  target.GetTrait(GetPatternName()).Add(factory.CreateString(value_));
}

IsConstraint::IsConstraint(Common::String class_name)
    : CompositeConstraint<Common::String>("Is", std::move(class_name)) {}

ValueInConstraint<uint32_t>::ValueInConstraint(std::set<uint32_t> values)
    : ValueConstraint("ValueIn"), values_(std::move(values)) {}

void ValueInConstraint<uint32_t>::Apply(Unit& target) {
  const Construction::UnitFactory& factory = *target.GetUnitFactory();
  std::unique_ptr<Construction::Unit> members = factory.CreateArray();
  // The set yields ascending values without duplicates: 7, 3, 7 becomes the array 3, 7. An empty
  // set still adds an empty array.
  for (const uint32_t value : values_) AppendArrayElement(*members, factory.CreateDWord(value));
  // Set comes before GetTrait so that the trait lands on the new unit, not on the one being
  // replaced.
  target.Set(factory.CreateDWord(0));
  target.GetTrait(GetPatternName()).Add(std::move(members));
}

ValueInConstraint<Common::String>::ValueInConstraint(std::set<Common::String> values)
    : ValueConstraint("ValueIn"), values_(std::move(values)) {}

void ValueInConstraint<Common::String>::Apply(Unit& target) {
  const Construction::UnitFactory& factory = *target.GetUnitFactory();
  std::unique_ptr<Construction::Unit> members = factory.CreateArray();
  for (const Common::String& value : values_) AppendArrayElement(*members, factory.CreateString(value));
  target.Set(factory.CreateString(Common::String()));
  target.GetTrait(GetPatternName()).Add(std::move(members));
}

}  // namespace Lyx::Detail

namespace Lyx {

// Repeated texts collapse in the set, so "b", "a", "b" gives the members "a", "b"; the texts are
// copied and the span need not outlive the call.
std::unique_ptr<Detail::ValueConstraint> MakeValueInConstraint(std::span<const Common::String> texts) {
  // std::u16string's ordering compares code unit by code unit, the shorter of two first.
  return std::make_unique<Detail::ValueInConstraint<Common::String>>(
      std::set<Common::String>(texts.begin(), texts.end()));
}

}  // namespace Lyx

std::unique_ptr<Lyx::Detail::IsConstraint> MakeIsConstraint(const Common::String& class_name) {
  return std::make_unique<Lyx::Detail::IsConstraint>(class_name);
}

std::unique_ptr<Lyx::Detail::IsConstraint> MakeIsConstraint(const char* class_name) {
  return std::make_unique<Lyx::Detail::IsConstraint>(Common::MakeU16String(class_name));
}
