// Constraints that declare a pattern's class and restrict a value to a set.
//
//   Lyx::Unit pattern;
//   pattern.ApplyConstraint(MakeIsConstraint(u"Vum::History::Plain::Activity"));
//   pattern["State"].ApplyConstraint(std::make_unique<Lyx::Detail::ValueInConstraint<uint32_t>>(states));
//   pattern["Class"].ApplyConstraint(Lyx::MakeValueInConstraint(class_names));
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <span>

#include "core/common/string.h"
#include "enterprise/common/lyx/unit_match.h"

namespace Lyx::Detail {

// Adds a trait of its name whose value is a string of the held text.
template <>
class CompositeConstraint<Common::String> : public ValueConstraint {
 public:
  CompositeConstraint(StaticName pattern_name, Common::String value);
  // Where the target has no unit, first puts an empty composite there made with the target's
  // factory; then adds the trait with a string made with that factory.
  void Apply(Unit& target) override;

  const Common::String& GetValue() const { return value_; }

 private:
  Common::String value_;
};

// "Is" with a class name: the unit it is applied to declares that class.
class IsConstraint final : public CompositeConstraint<Common::String> {
 public:
  explicit IsConstraint(Common::String class_name);
};

// "ValueIn" over an ordered set of values.
template <typename T>
class ValueInConstraint;

template <>
class ValueInConstraint<uint32_t> final : public ValueConstraint {
 public:
  explicit ValueInConstraint(std::set<uint32_t> values);
  // Puts a dword 0 at the target, replacing what was there, and adds the trait "ValueIn" whose
  // value is an array of one dword per member, in ascending order.
  void Apply(Unit& target) override;

 private:
  std::set<uint32_t> values_;
};

template <>
class ValueInConstraint<Common::String> final : public ValueConstraint {
 public:
  explicit ValueInConstraint(std::set<Common::String> values);
  // Puts an empty text at the target, replacing what was there, and adds the trait "ValueIn"
  // whose value is an array of one text per member, ordered by UTF-16 code units.
  void Apply(Unit& target) override;

 private:
  std::set<Common::String> values_;
};

}  // namespace Lyx::Detail

namespace Lyx {

// A "ValueIn" constraint over `texts`, each kept once, ordered by UTF-16 code units (a text
// before every longer text it begins).
std::unique_ptr<Detail::ValueConstraint> MakeValueInConstraint(std::span<const Common::String> texts);

}  // namespace Lyx

// An "Is" constraint holding its own copy of the class name.
std::unique_ptr<Lyx::Detail::IsConstraint> MakeIsConstraint(const Common::String& class_name);
// The same from NUL-terminated UTF-8 (null reads as the empty text).
std::unique_ptr<Lyx::Detail::IsConstraint> MakeIsConstraint(const char* class_name);
