// The base of the constraints that code applies to a match pattern under construction.
#pragma once
#include <utility>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx {
class Unit;
}  // namespace Lyx

namespace Lyx::Detail {

// A constraint names the pattern test it adds (a trait name of the pattern table). Handed out
// as an owned pointer; Lyx::Unit::ApplyConstraint calls Apply with the handle it is applied to.
class ValueConstraint : private NonCopyable {
 public:
  explicit ValueConstraint(StaticName pattern_name) : pattern_name_(std::move(pattern_name)) {}
  virtual ~ValueConstraint() = default;

  // Adds the pattern to the unit at the target's place, making the unit when needed.
  virtual void Apply(Unit& target) = 0;

  const StaticName& GetPatternName() const { return pattern_name_; }

 private:
  StaticName pattern_name_;
};

}  // namespace Lyx::Detail
