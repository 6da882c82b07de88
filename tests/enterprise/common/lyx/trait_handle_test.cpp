// Tests of the mutable trait handle.
#include "enterprise/common/lyx/trait_handle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_handle.h"
#include "platform/lyx_view_control.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// The values of the traits named `name`, as dwords, in order.
std::vector<long long> TraitValues(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  struct Collect final : Lyx::ItemProcessor<const Lyx::View::Trait> {
    bool Process(const Lyx::View::Trait& trait) override {
      values.push_back(DWordOf(trait.GetValue()));
      // False keeps the walk going, so that every trait of the name is collected.
      return false;
    }
    std::vector<long long> values;
  } collect;
  unit.GetTraits().ForEachNamed(name, collect);
  return collect.values;
}

// Covers both forms of Add: one takes over a UnitPtr, the other takes a reference and has to copy.
// The order of the result, 1 then 2, also shows that the repeated 1 added nothing.
TEST(TraitHandle, AddsTraitsOfItsName) {
  const Lyx::Unit root(Composite(Prop("a", DWord(0))));
  const Lyx::Trait trait = root["a"].GetTrait("k");
  EXPECT_EQ(&trait.GetOwner(), &root["a"].GetUnit());
  trait.Add(DWord(1));
  const UnitPtr two = DWord(2);
  // The factory's counter keeps running across calls, so only its growth is compared: adding by
  // reference makes exactly one new unit.
  const size_t before = PlatformStandin::ViewUnitFactoryCounts().units;
  trait.Add(*two);
  EXPECT_EQ(PlatformStandin::ViewUnitFactoryCounts().units - before, 1u);
  // An equal trait already there is kept once.
  trait.Add(DWord(1));
  EXPECT_EQ(TraitValues(root["a"].GetUnit(), "k"), (std::vector<long long>{1, 2}));
  EXPECT_TRUE(trait.Exists());
}

TEST(TraitHandle, AddsTextsOnce) {
  const Lyx::Unit root(Composite(Prop("a", DWord(0))));
  const Lyx::Trait trait = root["a"].GetTrait("Is");
  trait.Add("Thing");
  trait.Add("Thing");
  // The cast selects the text overload. A null text is stored as an empty string, which makes the
  // expected count 2: "Thing" once and the empty text once.
  trait.Add(static_cast<const char*>(nullptr));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(root["a"].GetUnit(), "Is", u"Thing"));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(root["a"].GetUnit(), "Is", u""));
  struct Count final : Lyx::ItemProcessor<const Lyx::View::Trait> {
    bool Process(const Lyx::View::Trait&) override {
      ++count;
      return false;
    }
    int count = 0;
  } count;
  root["a"].GetUnit().GetTraits().ForEachNamed("Is", count);
  EXPECT_EQ(count.count, 2);
}

TEST(TraitHandle, AddsACopyOfAnotherHandlesUnit) {
  const Lyx::Unit source(Composite(Prop("v", DWord(5))));
  const Lyx::Unit root(Composite(Prop("a", DWord(0))));
  root["a"].GetTrait("k").Add(source["v"]);
  // A source handle that leads to no unit adds nothing and raises no error, so the list stays at
  // the single value 5.
  root["a"].GetTrait("k").Add(source["none"]);
  EXPECT_EQ(TraitValues(root["a"].GetUnit(), "k"), std::vector<long long>{5});
  // Changing the source to 6 afterwards must not reach the trait, which proves that Add stored a
  // copy and not a link.
  source["v"].Set(DWord(6));
  EXPECT_EQ(TraitValues(root["a"].GetUnit(), "k"), std::vector<long long>{5});
}

// Two causes share one code but differ in text: a handle without a root, and a path that leads to
// no unit. Both forms of Add must refuse.
TEST(TraitHandle, RefusesAMissingOwnerBeforeAdding) {
  const Lyx::Unit empty;
  const auto e = ExpectThrows<Common::Error>([&] { empty.GetTrait("k").Add("x"); });
  EXPECT_THAT(e, HasCode(0xfa0001u));
  EXPECT_THAT(e, TextIs("The trait \"k\" at the path \"\" cannot be reached: the handle has no root unit."));
  const Lyx::Unit root(Composite());
  const Lyx::Trait missing = root["q"].GetTrait("k");
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { missing.Add(DWord(1)); }),
              TextIs("The trait \"k\" cannot be reached: no unit exists at the path \".q\"."));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { missing.Add(*DWord(1)); }), HasCode(0xfa0001u));
  // The failed Add must not create the missing property as a side effect.
  EXPECT_FALSE(root["q"].Exists());
  // The mutable side finds no property 't' where the read-only side finds a trait.
  const Lyx::Unit traits(WithTrait(Composite(), "t", Composite()));
  // The path "^t" names a trait value. It exists in the tree, yet Add cannot reach it as an owner
  // and reports the same code as for a missing unit.
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { traits[u"^t"].GetTrait("k").Add("x"); }), HasCode(0xfa0001u));
}

TEST(TraitHandle, AValuelessCopyIsANullItem) {
  const Lyx::Unit root(Composite());
  const ValuelessUnit valueless;
  // ValuelessUnit never calls the reader, so copying it yields no unit, and Add reports the code
  // for a required item that was not given.
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { root.GetTrait("k").Add(valueless); }), HasCode(0xfa000bu));
}

}  // namespace
