// The walk over the traits of two units side by side.
#include "enterprise/common/lyx/trait_pair_walk.h"

#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/traits_holder.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"

namespace Lyx::Util {
namespace {

// Finds the first trait whose value equals the one looked for.
class EqualValueFinder final : public ItemProcessor<const View::Trait> {
 public:
  explicit EqualValueFinder(const View::Unit& value) : value_(value) {}
  bool Process(const View::Trait& trait) override {
    if (!UnitsEqual(value_, trait.GetValue())) return false;
    // Points into the enumerated collection, so it is good only while that collection keeps the
    // trait.
    found_ = &trait;
    return true;
  }
  const View::Trait* Found() const { return found_; }

 private:
  const View::Unit& value_;
  const View::Trait* found_ = nullptr;
};

class LeftTraitProcessor final : public ItemProcessor<const View::Trait> {
 public:
  LeftTraitProcessor(const View::Traits& right, UnitTraitsWalker& walker) : right_(right), walker_(walker) {}
  bool Process(const View::Trait& left) override {
    // A new finder for each left trait, so a match found for an earlier one cannot leak into this
    // one.
    EqualValueFinder finder(left.GetValue());
    right_.ForEachNamed(left.GetName(), finder);
    // A matched right trait is not used up. With A=1 twice on the left and once on the right,
    // EqualPair is called twice with the same right trait.
    stop_ = finder.Found() != nullptr ? walker_.EqualPair(left, *finder.Found()) : walker_.LeftOnly(left);
    return stop_;
  }
  bool Stop() const { return stop_; }

 private:
  const View::Traits& right_;
  UnitTraitsWalker& walker_;
  // Keeps the walker's last answer, because ForEach itself does not report whether it was stopped.
  bool stop_ = false;
};

class RightTraitProcessor final : public ItemProcessor<const View::Trait> {
 public:
  RightTraitProcessor(const View::Traits& left, UnitTraitsWalker& walker) : left_(left), walker_(walker) {}
  bool Process(const View::Trait& right) override {
    EqualValueFinder finder(right.GetValue());
    left_.ForEachNamed(right.GetName(), finder);
    // Already reported as a pair by the left pass, so it is skipped and the walk goes on.
    if (finder.Found() != nullptr) return false;
    return walker_.RightOnly(right);
  }

 private:
  const View::Traits& left_;
  UnitTraitsWalker& walker_;
};

}  // namespace

// Left {A=1, B=2} against right {A=1, A=3} gives EqualPair for A=1, LeftOnly for B=2, then
// RightOnly for A=3. Each trait searches the other side's traits of its name, so many traits of
// one name cost about the product of their counts in comparisons.
void WalkTraitPairs(const View::Unit& left, const View::Unit& right, UnitTraitsWalker& walker) {
  const View::Traits& left_traits = left.GetTraits();
  const View::Traits& right_traits = right.GetTraits();
  // Two empty in-memory collections have nothing to walk.
  const TraitsHolder* held_left = TraitsHolder::From(left_traits);
  const TraitsHolder* held_right = TraitsHolder::From(right_traits);
  // Both must be in-memory and empty: if just one side is empty, the other side's traits still
  // have to be reported.
  if (held_left != nullptr && held_right != nullptr && held_left->Count() == 0 && held_right->Count() == 0) return;
  LeftTraitProcessor pairs(right_traits, walker);
  left_traits.ForEach(pairs);
  // Without this check the walker would be called again after it had asked to stop.
  if (pairs.Stop()) return;
  RightTraitProcessor right_only(left_traits, walker);
  right_traits.ForEach(right_only);
}

}  // namespace Lyx::Util
