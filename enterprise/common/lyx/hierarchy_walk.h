// The depth-first walk of a unit in memory into the events of a unit walker. At every unit a
// guide decides whether the value or the traits come first.
//
//   Lyx::Util::WalkValueFirstGuide guide;
//   Lyx::Util::WalkHierarchy(unit, guide, walker);  // BeginUnit, value, traits, End
#pragma once
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

class UnitWalker;

// The two halves of one unit of the walk, offered to the guide.
class TraitValueCrossroad : private ::Lyx::Detail::NonCopyable {
 public:
  TraitValueCrossroad() = default;
  virtual ~TraitValueCrossroad() = default;

  // The unit's value event; with `with_contents`, then every element or property of an array
  // or composite as a whole unit, in order.
  virtual void WalkValue(bool with_contents) = 0;
  // Every trait in its stored order, as Trait(name) and the value as a whole unit.
  virtual void WalkTraits() = 0;
};

class TraitValueGuide : private ::Lyx::Detail::NonCopyable {
 public:
  TraitValueGuide() = default;
  virtual ~TraitValueGuide() = default;

  // Called once for each unit of the walk; walks what it chooses of the unit.
  virtual void Guide(TraitValueCrossroad& crossroad) = 0;
};

// The value with everything inside it first, then the traits.
class WalkValueFirstGuide final : public TraitValueGuide {
 public:
  void Guide(TraitValueCrossroad& crossroad) override;
};

// BeginUnit, what the guide chooses, End; the same guide and walker serve every nested unit.
// What the walker, the guide or the unit throws passes through, and the events already given
// stay given. Recurses once per nesting level on the caller's stack; allocates nothing. The
// unit must not change during the walk.
void WalkHierarchy(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker);
// The same without the unit's own BeginUnit and End.
void WalkHierarchyContent(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker);

}  // namespace Lyx::Util
