/*
 * Checks the free functions that query, add, remove and copy the named traits attached to a unit.
 * The tests build small trees with nested maker calls, run one function, and mostly judge the
 * result with UnitsEqual against a second tree built the same way, so an unwanted change elsewhere
 * in the tree fails too. One name may carry several different values on a unit, but equal traits
 * collapse into one, and the add and copy tests rest on that. Some functions look at the unit
 * alone while others walk down the tree; the walks do not enter the value of a trait.
 */
#include "enterprise/common/lyx/trait_utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;

TEST(TraitUtilities, HasTraitsAndHasTrait) {
  const UnitPtr bare = DWord(1);
  const UnitPtr marked = WithTrait(WithTrait(DWord(1), "Is", Str(u"A")), "Nil", Nil());
  EXPECT_FALSE(Lyx::Util::HasTraits(*bare));
  EXPECT_TRUE(Lyx::Util::HasTraits(*marked));
  EXPECT_TRUE(Lyx::Util::HasTrait(*marked, "Is"));
  EXPECT_TRUE(Lyx::Util::HasTrait(*marked, "Nil"));
  // "I" is a prefix of "Is", so this fails if names are matched by their beginning instead of in
  // full.
  EXPECT_FALSE(Lyx::Util::HasTrait(*marked, "I"));
  EXPECT_FALSE(Lyx::Util::HasTrait(*bare, "Is"));
}

TEST(TraitUtilities, HasTraitWithValueComparesValuesOnly) {
  // Two traits share the name "Is", so a lookup that stopped at the first of them would miss "B".
  // The second value carries a trait "Inner" of its own, which the comparison must leave aside.
  const UnitPtr unit = WithTrait(WithTrait(Nil(), "Is", Str(u"A")), "Is", WithTrait(Str(u"B"), "Inner", Nil()));
  struct Case {
    const char* label;
    UnitPtr value;
    bool expected;
  };
  Case cases[] = {
      {"first value", Str(u"A"), true},
      {"second value, its traits left aside", Str(u"B"), true},
      {"value with traits of its own", WithTrait(Str(u"A"), "Other", Nil()), true},
      {"other text", Str(u"C"), false},
      {"other kind", DWord(0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Lyx::Util::HasTraitWithValue(*unit, "Is", *c.value), c.expected);
  }
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*unit, "Is", Common::String(u"B")));
  EXPECT_FALSE(Lyx::Util::HasTraitWithValue(*unit, "Is", Common::String(u"b")));
  // "Inner" sits on the value of a trait, not on the unit, so the lookup does not find it.
  EXPECT_FALSE(Lyx::Util::HasTraitWithValue(*unit, "Inner", Common::String(u"B")));
}

// The search examines an array unit itself but not its elements, whereas RemoveTraitEverywhere
// does go into arrays. A false answer here therefore does not mean that a removal would count 0.
TEST(TraitUtilities, HasTraitAnywhereSearchesCompositesButNotArraysOrTraitValues) {
  struct Case {
    const char* label;
    UnitPtr unit;
    bool expected;
  };
  Case cases[] = {
      {"on the unit", WithTrait(DWord(1), "Mark", Nil()), true},
      {"two composites down", Composite(Prop("a", Nil()), Prop("b", Composite(Prop("c", WithTrait(Nil(), "Mark", Nil()))))),
       true},
      {"on an array property", Composite(Prop("a", WithTrait(Array(), "Mark", Nil()))), true},
      {"only on an array element", Composite(Prop("a", Array(WithTrait(Nil(), "Mark", Nil())))), false},
      {"only inside a trait value", WithTrait(Nil(), "Other", WithTrait(Nil(), "Mark", Nil())), false},
      {"nowhere", Composite(Prop("a", WithTrait(Nil(), "Other", Nil()))), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Lyx::Util::HasTraitAnywhere(*c.unit, "Mark"), c.expected);
  }
}

TEST(TraitUtilities, GetUniqueTraitByNameReturnsTheOnlyValue) {
  const UnitPtr unit = WithTrait(WithTrait(Nil(), "Is", Str(u"A")), "Nil", Nil());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(Lyx::Util::GetUniqueTraitByName(*unit, "Is"), *Str(u"A")));
}

// Two traits of the name and no trait of the name are separate errors with separate codes. The
// same unit serves for both: it has "Is" twice and "Key" not at all.
TEST(TraitUtilities, GetUniqueTraitByNameRefusesTwoOrNone) {
  const UnitPtr two = WithTrait(WithTrait(Nil(), "Is", Str(u"A")), "Is", Str(u"B"));
  const Lyx::ModuleError not_unique =
      ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::GetUniqueTraitByName(*two, "Is"); });
  EXPECT_THAT(not_unique, HasCode(0xfa001cu));
  EXPECT_THAT(not_unique, TextContains("\"Is\""));
  // The reported location is part of the expected result: this error names "Process" as its
  // function, while the error for a missing trait names GetUniqueTraitByName itself.
  EXPECT_EQ(not_unique.GetLocation().id, 0xa6fe40d1c337f202ull);
  EXPECT_STREQ(not_unique.GetLocation().function, "Process");
  EXPECT_EQ(not_unique.GetLocation().line, 117u);

  const Lyx::ModuleError missing =
      ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::GetUniqueTraitByName(*two, "Key"); });
  EXPECT_THAT(missing, HasCode(0xfa001du));
  EXPECT_THAT(missing, TextContains("\"Key\""));
  EXPECT_EQ(missing.GetLocation().id, 0xa6fe40d1c337f4daull);
  EXPECT_STREQ(missing.GetLocation().function, "GetUniqueTraitByName");
  EXPECT_EQ(missing.GetNumberParameter("TraceLevel"), 1u);
}

TEST(TraitUtilities, AddTraitKeepsOneOfEquivalentTraits) {
  UnitPtr unit = DWord(1);
  Lyx::Util::AddTrait(*unit, "Is", Str(u"A"), Factory());
  // Equal in name and value to the trait just added, so the unit still has one "Is" with "A"
  // afterwards.
  Lyx::Util::AddTrait(*unit, "Is", Str(u"A"), Factory());
  Lyx::Util::AddTrait(*unit, Factory().CreateTrait("Is", Str(u"B")));
  Lyx::Util::AddFlagTrait(*unit, "Nil", Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(
      *unit, *WithTrait(WithTrait(WithTrait(DWord(1), "Is", Str(u"A")), "Is", Str(u"B")), "Nil", Nil())));
  // A null value is refused with an error and is not taken as a nil value; AddFlagTrait is the
  // call that needs no value.
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::AddTrait(*unit, "Is", nullptr, Factory()); }),
              HasCode(0xfa000bu));
}

TEST(TraitUtilities, RemoveTraitTouchesOnlyTheUnitItself) {
  UnitPtr unit = WithTrait(WithTrait(WithTrait(Composite(Prop("a", WithTrait(Nil(), "Is", Nil()))), "Is", Str(u"A")),
                                     "Is", Str(u"B")),
                           "Nil", Nil());
  // Both traits named "Is" on the root go in one call, while the "Is" on property "a" stays.
  Lyx::Util::RemoveTrait(*unit, "Is");
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *WithTrait(Composite(Prop("a", WithTrait(Nil(), "Is", Nil()))), "Nil", Nil())));
}

TEST(TraitUtilities, RemoveTraitEverywhereCountsOverTheWholeTree) {
  UnitPtr unit = WithTrait(
      Composite(Prop("a", Array(WithTrait(Nil(), "Mark", Nil()), Array(WithTrait(Nil(), "Mark", Str(u"x"))))),
                Prop("b", WithTrait(WithTrait(Composite(Prop("c", WithTrait(Nil(), "Mark", Nil()))), "Mark", Nil()),
                                    "Keep", WithTrait(Nil(), "Mark", Nil())))),
      "Mark", Nil());
  // The five are one on the root, one on the first array element, one in the nested array, one on
  // the composite under "b" and one on "c". The values differ (nil and "x"), as removal goes by
  // name alone.
  EXPECT_EQ(Lyx::Util::RemoveTraitEverywhere(*unit, "Mark"), 5u);
  // The value of the trait "Keep" is not explored.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(
      *unit, *Composite(Prop("a", Array(Nil(), Array(Nil()))),
                        Prop("b", WithTrait(Composite(Prop("c", Nil())), "Keep", WithTrait(Nil(), "Mark", Nil()))))));
  // The "Mark" inside the value of "Keep" is still there, yet the count is 0, so 0 means none
  // within reach of the walk.
  EXPECT_EQ(Lyx::Util::RemoveTraitEverywhere(*unit, "Mark"), 0u);
}

TEST(TraitUtilities, ApplyTraitsCopiesEveryTraitBesideTheDestinationsOwn) {
  const UnitPtr source = WithTrait(WithTrait(Nil(), "Is", Str(u"B")), "Tag", Composite(Prop("x", DWord(1))));
  // The destination already has an "Is" with another value. Copying must add "B" beside "A" and
  // not replace it, and the destination's own value 7 must stay.
  UnitPtr destination = WithTrait(DWord(7), "Is", Str(u"A"));
  Lyx::Util::ApplyTraits(*source, *destination, Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(
      *destination,
      *WithTrait(WithTrait(WithTrait(DWord(7), "Is", Str(u"A")), "Is", Str(u"B")), "Tag", Composite(Prop("x", DWord(1))))));
}

TEST(TraitUtilities, ApplyMissingTraitsSkipsTraitsWithAnEqualValue) {
  const UnitPtr source = WithTrait(Nil(), "Is", Str(u"B"));
  UnitPtr other_value = WithTrait(DWord(1), "Is", Str(u"A"));
  Lyx::Util::ApplyMissingTraits(*source, *other_value, Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*other_value, *WithTrait(WithTrait(DWord(1), "Is", Str(u"A")), "Is", Str(u"B"))));

  // An equal value with traits of its own still counts as there.
  UnitPtr same_value = WithTrait(DWord(1), "Is", WithTrait(Str(u"B"), "Inner", Nil()));
  // The source offers a plain "B" and the destination has "B" with "Inner". Traits of the value
  // are ignored as in HasTraitWithValue, so nothing is added and "Inner" survives.
  Lyx::Util::ApplyMissingTraits(*source, *same_value, Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*same_value, *WithTrait(DWord(1), "Is", WithTrait(Str(u"B"), "Inner", Nil()))));
}

TEST(TraitUtilities, ApplyingAUnitsTraitsToItselfAddsNothing) {
  UnitPtr unit = WithTrait(WithTrait(WithTrait(Nil(), "A", Str(u"1")), "A", Str(u"2")), "B", Nil());
  // A separate copy is needed as the reference, since source and destination are the same object
  // below. Both calls read the collection they add to, and must finish without growing it.
  const UnitPtr before = Lyx::Util::Copy(*unit, Factory());
  Lyx::Util::ApplyTraits(*unit, *unit, Factory());
  Lyx::Util::ApplyMissingTraits(*unit, *unit, Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *before));
}

}  // namespace
