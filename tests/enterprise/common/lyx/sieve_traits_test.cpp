/*
 * Checks views that wrap a unit and show only some of its traits, chosen by name, while leaving
 * its value as it is. The tests build a unit from nested WithTrait calls, put a view over it and
 * compare the trait names seen through ForEach and ForEachNamed. Both ways in are checked because
 * a filter applied to one could be missing from the other. A processor answers false to continue
 * and true to stop, and the views have to pass that answer on.
 */
#include "enterprise/common/lyx/sieve_traits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;

// The name and string value of every trait handed over, in order.
class TraitLister final : public Lyx::ItemProcessor<const Lyx::View::Trait> {
 public:
  bool Process(const Lyx::View::Trait& trait) override {
    // Only the name is recorded, so two traits of one name appear as two equal entries.
    seen.push_back(std::string(trait.GetName().GetView()));
    return false;
  }
  std::vector<std::string> seen;
};

std::vector<std::string> ForEachNames(const Lyx::View::Unit& unit) {
  TraitLister lister;
  unit.GetTraits().ForEach(lister);
  return lister.seen;
}

std::vector<std::string> ForEachNamedNames(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  TraitLister lister;
  unit.GetTraits().ForEachNamed(name, lister);
  return lister.seen;
}

using Names = std::vector<std::string>;

// Two traits named "Is" surround one named "Nil", so hiding must cover repeated names and not just
// the first match. The dword 5 must still read through the view.
TEST(ExcludeTraitUnit, HidesOnlyTheTraitsOfItsName) {
  const UnitPtr unit = WithTrait(WithTrait(WithTrait(DWord(5), "Is", Str(u"A")), "Nil", Nil()), "Is", Str(u"B"));
  const Lyx::View::ExcludeTraitUnit sieve(*unit, Lyx::StaticName::Owning("Is"));
  EXPECT_EQ(ForEachNames(sieve), Names{"Nil"});
  EXPECT_EQ(ForEachNamedNames(sieve, "Is"), Names{});
  EXPECT_EQ(ForEachNamedNames(sieve, "Nil"), Names{"Nil"});
  EXPECT_TRUE(Lyx::Util::ValuesEqual(sieve, *unit));
  EXPECT_EQ(DWordOf(sieve), 5);
}

// The traits are added as C, A, B but expected as A, C: the wrapped unit lists them by name, and
// the view drops B without disturbing that order.
TEST(ExcludeTraitUnit, KeepsTheWrappedOrderAndStopsWhenTold) {
  const UnitPtr unit = WithTrait(WithTrait(WithTrait(Nil(), "C", Nil()), "A", Nil()), "B", Nil());
  const Lyx::View::ExcludeTraitUnit sieve(*unit, "B");
  EXPECT_EQ(ForEachNames(sieve), (Names{"A", "C"}));
  struct First final : Lyx::ItemProcessor<const Lyx::View::Trait> {
    bool Process(const Lyx::View::Trait&) override {
      ++count;
      return true;
    }
    int count = 0;
  } first;
  // Two traits are still visible here, so a count of 1 shows that the answer true ended the walk.
  sieve.GetTraits().ForEach(first);
  EXPECT_EQ(first.count, 1);
}

// The filter covers the wrapped unit's own traits only. The expected tree has no "Is" at its root
// but keeps the one on the value of property "a".
TEST(ExcludeTraitUnit, ShowsNestedUnitsWithTheirTraits) {
  const UnitPtr unit = WithTrait(Composite(Prop("a", WithTrait(Nil(), "Is", Nil()))), "Is", Nil());
  const Lyx::View::ExcludeTraitUnit sieve(*unit, "Is");
  EXPECT_TRUE(Lyx::Util::UnitsEqual(sieve, *Composite(Prop("a", WithTrait(Nil(), "Is", Nil())))));
}

TEST(SieveTraitsUnit, WithoutExcludeShowsOnlyTheTraitsOfItsName) {
  const UnitPtr unit = WithTrait(WithTrait(WithTrait(Nil(), "Is", Str(u"A")), "Nil", Nil()), "Is", Str(u"B"));
  // With false as the last argument the same name selects instead of hides: both "Is" traits show,
  // and "Nil" is gone even when asked for by name.
  const Lyx::View::SieveTraitsUnit sieve(*unit, "Is", false);
  EXPECT_EQ(ForEachNames(sieve), (Names{"Is", "Is"}));
  EXPECT_EQ(ForEachNamedNames(sieve, "Nil"), Names{});
}

}  // namespace
