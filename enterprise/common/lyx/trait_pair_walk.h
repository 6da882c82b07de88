// The walk over the traits of two units side by side, pairing traits of one name with equal
// values.
#pragma once
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// Each operation returns true to stop the walk; the walker keeps the outcome in its fields.
class UnitTraitsWalker : private ::Lyx::Detail::NonCopyable {
 public:
  UnitTraitsWalker() = default;
  virtual ~UnitTraitsWalker() = default;

  // A left trait and the first right trait of its name whose value is equal to its value.
  virtual bool EqualPair(const View::Trait& left, const View::Trait& right) = 0;
  // A left trait that no right trait of its name equals.
  virtual bool LeftOnly(const View::Trait& left) = 0;
  // A right trait that no left trait of its name equals.
  virtual bool RightOnly(const View::Trait& right) = 0;
};

// Every left trait in order, as EqualPair or LeftOnly; then, unless stopped, every right trait
// without an equal left partner, in order, as RightOnly. Values are matched by
// Lyx::Util::UnitsEqual. Stops at the first true answer.
void WalkTraitPairs(const View::Unit& left, const View::Unit& right, UnitTraitsWalker& walker);

}  // namespace Lyx::Util
