// Match patterns: units whose shape mirrors the units they accept and whose traits name tests.
//
//   Lyx::Unit pattern(Lyx::kNewCompositeRoot);
//   pattern["State"].ApplyConstraint(Lyx::Detail::MakeEqualValueConstraint(wanted_state));
//   if (Lyx::MatchUnit(activity, pattern.GetUnit())) ...
//
// The pattern tests, by trait name: "AnyValue", "Between" (V has "From" and "To"), "EqualValue",
// "Greater", "GreaterEqual", "Less", "LessEqual" (by Lyx::Util::Compare, one kind only), "In"
// and "ValueIn" (V is an array holding U), "IncludedInArray" and "ValueIncludedInArray" (U is
// an array holding V), "HasIntersection", "Is", "PrimaryKey", "ForeignKey", "Source", "Like"
// ('%' any run, '_' one unit), "Not", "Or" (V an array of patterns) and "DirectRelative" (U's
// text begins with V's).
#pragma once
#include <memory>

#include "enterprise/common/lyx/detail/value_constraint.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit_handle.h"

namespace Lyx {

// True when `unit` matches `pattern`:
// - a nil pattern without traits matches every unit; otherwise the kinds must be the same;
// - a pattern with traits, or a composite, passes when every trait's test passes, in trait
//   order; any other pattern passes when its value equals the unit's (its traits aside);
// - a composite pattern also needs each of its properties to match the unit's property of that
//   name, which must exist; the unit's other properties are ignored.
// Throws Lyx::ModuleError 0xfa000e for a trait that names no test and for a malformed test
// value, and 0xfa0020 for a "Between" value lacking "From" or "To". Allocates nothing unless it
// throws.
bool MatchUnit(const View::Unit& unit, const View::Unit& pattern);

namespace Detail {

// One pattern test: (the unit under test, the value of the pattern's trait).
using PatternTest = bool (*)(const View::Unit& unit, const View::Unit& value);

// The test of that trait name; a name outside the table throws Lyx::ModuleError 0xfa000e
// whose text names it. Allocates nothing when the name is found.
PatternTest GetPatternByName(const StaticName& name);

template <typename T>
class CompositeConstraint;
template <typename T>
class ArrayConstraint;

// Adds a trait of its name holding a copy of the held unit. A held handle without a unit
// changes nothing.
template <>
class CompositeConstraint<Unit> final : public ValueConstraint {
 public:
  // `value` is copied: the constraint shares its root and path.
  CompositeConstraint(StaticName pattern_name, const Unit& value);
  // Where the target has no unit, first puts one there made with the target's factory: an
  // empty composite for a composite held unit, else a copy of the held value without its
  // traits. Then adds the trait.
  void Apply(Unit& target) override;

 private:
  Unit value_;
};

template <>
class ArrayConstraint<Unit> final : public ValueConstraint {
 public:
  ArrayConstraint(StaticName pattern_name, const Unit& value);
  // Puts a new empty array at the target, replacing what was there, then adds the trait.
  void Apply(Unit& target) override;

 private:
  Unit value_;
};

// "EqualValue" with the value.
std::unique_ptr<CompositeConstraint<Unit>> MakeEqualValueConstraint(const Unit& value);
// "IncludedInArray" with the element.
std::unique_ptr<ArrayConstraint<Unit>> MakeIncludedInArrayConstraint(const Unit& value);

}  // namespace Detail
}  // namespace Lyx
