/*
 * Checks Lyx::Util::Assign, which overwrites the value of one unit tree in place with that of
 * another. The tests build a target and a source with the unit makers, assign, and compare the
 * whole target with an expected tree through UnitsEqual. Refusals go through ExpectRefused, which
 * also holds the target against a copy taken beforehand. Together they pin down the rules: kinds
 * must match, composites are merged property by property, arrays are refilled whole, traits are
 * compared but not written, and a refusal changes nothing. The last tests let the source share
 * values with the target or lie inside it.
 */
#include "enterprise/common/lyx/assign.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/sieve_traits.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

// Assigns and expects the error `code` as Lyx::ModuleError, with the target tree unchanged.
void ExpectRefused(Lyx::Construction::Unit& target, const Lyx::View::Unit& source, uint32_t code) {
  // The copy has to be taken before the call, since the comparison at the end needs the target as
  // it was.
  const UnitPtr before = Lyx::Util::Copy(target, Factory());
  const Lyx::ModuleError error =
      ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::Assign(target, source, Factory()); });
  EXPECT_THAT(error, HasCode(code));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(target, *before)) << "the target changed";
}

// The reference points into the tree of `unit`, so it goes bad once that property is replaced or
// the tree is destroyed.
Lyx::Construction::Unit& PropertyValue(Lyx::Construction::Unit& unit, const Lyx::StaticName& name) {
  return Lyx::Util::GetProperty(unit, name).GetValue();
}

// Target and source are functions and not units, so each run builds fresh ones and the static
// table owns none.
struct ValueCase {
  const char* label;
  UnitPtr (*target)();
  UnitPtr (*source)();
};

// Except for nil, the two values of a row differ, so an assignment that did nothing would fail.
// The unsigned kinds get values beyond the signed range of their width, such as 4000000000 for a
// dword, and the signed integer kinds get negative ones, so a value taken through the wrong type
// would show.
const ValueCase kValueCases[] = {
    {"nil", [] { return Nil(); }, [] { return Nil(); }},
    {"boolean", [] { return Bool(false); }, [] { return Bool(true); }},
    {"byte", [] { return Byte(1); }, [] { return Byte(255); }},
    {"sbyte", [] { return SByte(1); }, [] { return SByte(-128); }},
    {"word", [] { return Word(1); }, [] { return Word(65535); }},
    {"sword", [] { return SWord(1); }, [] { return SWord(-32768); }},
    {"dword", [] { return DWord(1); }, [] { return DWord(4000000000u); }},
    {"sdword", [] { return SDWord(1); }, [] { return SDWord(-7); }},
    {"qword", [] { return QWord(1); }, [] { return QWord(18446744073709551615ull); }},
    {"sqword", [] { return SQWord(1); }, [] { return SQWord(-9); }},
    {"double", [] { return Double(1.0); }, [] { return Double(-2.5); }},
    {"blob", [] { return Blob({1, 2, 3}); }, [] { return Blob({9}); }},
    {"guid", [] { return Guid(Common::Guid()); }, [] { return Guid(GuidOf({1, 2, 3, 4})); }},
    {"string", [] { return Str(u"old"); }, [] { return Str(u"new"); }},
    {"error", [] { return Err(Common::Error()); },
     [] { return Err(Common::Error(0x1234, u"failed", Common::ErrorLocation{7, "f", "g", 3})); }},
};

TEST(Assign, OverwritesValuesOfEveryLeafKind) {
  for (const ValueCase& c : kValueCases) {
    SCOPED_TRACE(c.label);
    UnitPtr target = c.target();
    const UnitPtr source = c.source();
    Lyx::Util::Assign(*target, *source, Factory());
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *source));
  }
}

// Covers the 17 by 17 table without its diagonal, 272 pairs. Each pair comes in both directions,
// so a word onto a dword is refused just as a dword onto a word: numbers are not widened or
// converted.
TEST(Assign, RefusesEveryPairOfDifferentKinds) {
  for (uint32_t target_kind = 0; target_kind < 17; ++target_kind) {
    for (uint32_t source_kind = 0; source_kind < 17; ++source_kind) {
      if (target_kind == source_kind) continue;
      SCOPED_TRACE(testing::Message() << "target kind " << target_kind << ", source kind " << source_kind);
      UnitPtr target = UnitOfKind(target_kind);
      ExpectRefused(*target, *UnitOfKind(source_kind), Lyx::kErrorAssignKindMismatch);
    }
  }
}

TEST(Assign, KindMismatchCarriesItsLocation) {
  UnitPtr target = DWord(1);
  const Lyx::ModuleError error =
      ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::Assign(*target, *Word(1), Factory()); });
  // Spells the code as a number where the test before uses the named constant, so a changed
  // constant shows up here.
  EXPECT_THAT(error, HasCode(0xfa0011u));
  // The id, function name and line are compared with constants, so the error must go on carrying
  // these values even when the code that throws it moves.
  EXPECT_EQ(error.GetLocation().id, 0x783ecc9af307e054ull);
  EXPECT_STREQ(error.GetLocation().function, "Apply");
  EXPECT_EQ(error.GetLocation().line, 178u);
  EXPECT_EQ(error.GetNumberParameter("TraceLevel"), 1u);
}

TEST(Assign, MissingTraitAndMissingPropertyCarryTheirLocations) {
  UnitPtr target = Composite(Prop("a", DWord(1)));
  // The source is an empty composite with one extra trait. It has no properties that could fail to
  // match, so the trait alone causes the refusal.
  const Lyx::ModuleError trait_error = ExpectThrows<Lyx::ModuleError>(
      [&] { Lyx::Util::Assign(*target, *WithTrait(Composite(), "Is", Str(u"x")), Factory()); });
  EXPECT_THAT(trait_error, HasCode(0xfa0012u));
  EXPECT_EQ(trait_error.GetLocation().id, 0x783ecc9af307e03aull);
  EXPECT_STREQ(trait_error.GetLocation().function, "EnsureUnitsCanBeAssigned");
  EXPECT_EQ(trait_error.GetLocation().line, 152u);

  // The target still holds just `a` after the refusal above, so the source's `b` has nothing to be
  // assigned to; properties are not added.
  const Lyx::ModuleError property_error = ExpectThrows<Lyx::ModuleError>(
      [&] { Lyx::Util::Assign(*target, *Composite(Prop("b", DWord(2))), Factory()); });
  EXPECT_THAT(property_error, HasCode(0xfa0010u));
  EXPECT_EQ(property_error.GetLocation().id, 0x783ecc9af307e000ull);
  EXPECT_STREQ(property_error.GetLocation().function, "Process");
  EXPECT_EQ(property_error.GetLocation().line, 94u);
  EXPECT_EQ(property_error.GetNumberParameter("TraceLevel"), 1u);
}

// A target with values at several depths, and sources that are wrong only deep down, after
// properties that would be assigned first.
UnitPtr DeepTarget() {
  return WithTrait(Composite(Prop("a", DWord(1)),
                             Prop("b", Array(DWord(1), Str(u"kept"))),
                             Prop("x", Composite(Prop("y", Composite(Prop("w", Str(u"old")),
                                                                     Prop("z", WithTrait(DWord(1), "Key", Nil()))))))),
                   "Is", Str(u"Thing"));
}

struct DeepCase {
  const char* label;
  UnitPtr (*source)();
  uint32_t code;
};

const DeepCase kDeepCases[] = {
    {"kind two levels down",
     [] {
       // `a`, `b` and `w` all fit. Only `z`, a dword in the target and a word here, does not. An
       // Assign that wrote while it checked could leave `a` at 2 or `b` empty.
       return Composite(Prop("a", DWord(2)), Prop("b", Array()),
                        Prop("x", Composite(Prop("y", Composite(Prop("w", Str(u"new")), Prop("z", Word(2)))))));
     },
     0xfa0011},
    {"trait two levels down",
     [] {
       // The string itself would fit, but the target's `w` has no trait, so the extra trait on the
       // source's `w` is refused.
       return Composite(Prop("a", DWord(2)), Prop("b", Array()),
                        Prop("x", Composite(Prop("y", Composite(Prop("w", WithTrait(Str(u"new"), "Nil", Nil())))))));
     },
     0xfa0012},
    {"trait value differs two levels down",
     [] {
       // Both sides have the trait "Key" on `z`, with nil in the target and true here. An equal
       // name is not enough; the value must be equal too.
       return Composite(Prop("a", DWord(2)), Prop("b", Array()),
                        Prop("x", Composite(Prop("y", Composite(Prop("z", WithTrait(DWord(5), "Key", Bool(true))))))));
     },
     0xfa0012},
    {"property missing two levels down",
     [] {
       // The target's `y` holds `w` and `z` but no `v`, so the refusal is for a property that is
       // missing, though `w` could be assigned.
       return Composite(Prop("a", DWord(2)), Prop("b", Array()),
                        Prop("x", Composite(Prop("y", Composite(Prop("v", DWord(3)), Prop("w", Str(u"new")))))));
     },
     0xfa0010},
    {"top-level property missing after others", [] { return Composite(Prop("a", DWord(2)), Prop("c", DWord(3))); },
     0xfa0010},
};

// The whole source has to be checked before the first write. Each source in the table would change
// `a` from 1 to 2, so a refusal found halfway through the writing would leave that trace in the
// target.
TEST(Assign, RefusalAnywhereInTheTreeChangesNothing) {
  for (const DeepCase& c : kDeepCases) {
    SCOPED_TRACE(c.label);
    UnitPtr target = DeepTarget();
    ExpectRefused(*target, *c.source(), c.code);
  }
}

TEST(Assign, AssignsCompositesPropertyByPropertyAndKeepsTargetOnlyProperties) {
  UnitPtr target = DeepTarget();
  // Names only `a` and `x.y.z`. The target's `b` and `w` are absent here and must stay, and so
  // must the trait on `z`, although the source's `z` has none.
  const UnitPtr source = Composite(Prop("a", DWord(2)),
                                   Prop("x", Composite(Prop("y", Composite(Prop("z", DWord(9)))))));
  Lyx::Util::Assign(*target, *source, Factory());
  const UnitPtr expected = WithTrait(
      Composite(Prop("a", DWord(2)), Prop("b", Array(DWord(1), Str(u"kept"))),
                Prop("x", Composite(Prop("y", Composite(Prop("w", Str(u"old")),
                                                        Prop("z", WithTrait(DWord(9), "Key", Nil()))))))),
      "Is", Str(u"Thing"));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *expected));
}

TEST(Assign, TraitsOfTheTargetAreNeverWritten) {
  // A source without traits onto a target with traits, and a source whose traits the target has
  // among others.
  UnitPtr target = WithTrait(WithTrait(Str(u"old"), "Is", Str(u"A")), "Nil", Nil());
  Lyx::Util::Assign(*target, *Str(u"new"), Factory());
  Lyx::Util::Assign(*target, *WithTrait(Str(u"newer"), "Is", Str(u"A")), Factory());
  // After two assignments only the text has moved, from "old" to "newer"; both traits of the
  // target are still there with their values.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *WithTrait(WithTrait(Str(u"newer"), "Is", Str(u"A")), "Nil", Nil())));
}

TEST(Assign, SourceTraitsMustBeOnTheTarget) {
  UnitPtr target = WithTrait(Str(u"old"), "Is", Str(u"A"));
  // Both halves of a trait count: "Key" is not on the target at all, while "Is" is there with the
  // value A where the source has B.
  ExpectRefused(*target, *WithTrait(Str(u"new"), "Key", Nil()), 0xfa0012);
  ExpectRefused(*target, *WithTrait(Str(u"new"), "Is", Str(u"B")), 0xfa0012);
}

TEST(Assign, RefillsArraysWithCopiesOfTheSourceElements) {
  struct ArrayCase {
    const char* label;
    UnitPtr (*target)();
    UnitPtr (*source)();
  };
  // Unlike a composite, an array is not matched part by part: its old elements are dropped and
  // copies of the source's take their place. Neither the number nor the kinds of the elements have
  // to agree, so the dwords 1, 2, 3 become the single word 7.
  const ArrayCase cases[] = {
      {"longer source of other kinds", [] { return Array(DWord(1)); },
       [] { return Array(WithTrait(Str(u"a"), "Key", Nil()), Composite(Prop("p", Nil())), Array(Bool(true))); }},
      {"shorter source", [] { return Array(DWord(1), DWord(2), DWord(3)); }, [] { return Array(Word(7)); }},
      {"empty source", [] { return Array(DWord(1), DWord(2)); }, [] { return Array(); }},
      {"into an empty target", [] { return Array(); }, [] { return Array(Nil(), Nil()); }},
  };
  for (const ArrayCase& c : cases) {
    SCOPED_TRACE(c.label);
    UnitPtr target = c.target();
    const UnitPtr source = c.source();
    // Kept to show that the source comes out unchanged, its elements copied and not moved into the
    // target.
    const UnitPtr source_before = Lyx::Util::Copy(*source, Factory());
    Lyx::Util::Assign(*target, *source, Factory());
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *source));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*source, *source_before));
  }
}

TEST(Assign, ArrayElementsAreIndependentCopies) {
  UnitPtr target = Array();
  UnitPtr source = Array(Str(u"a"));
  Lyx::Util::Assign(*target, *source, Factory());
  // Destroys the source's elements. A target that had taken over the same units, and not copies,
  // would be empty or broken in the check that follows.
  ArrayOf(*source).Clear();
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *Array(Str(u"a"))));
}

TEST(Assign, UnitOntoItselfIsLeftUnchanged) {
  struct SelfCase {
    const char* label;
    UnitPtr (*unit)();
  };
  const SelfCase cases[] = {
      {"array", [] { return Array(DWord(1), WithTrait(Str(u"b"), "Key", Nil()), Array(DWord(2))); }},
      {"composite holding arrays",
       [] { return Composite(Prop("a", Array(DWord(1), DWord(2))), Prop("b", Composite(Prop("c", Array(Nil()))))); }},
      {"string", [] { return WithTrait(Str(u"text"), "Is", Str(u"A")); }},
  };
  for (const SelfCase& c : cases) {
    SCOPED_TRACE(c.label);
    UnitPtr unit = c.unit();
    const UnitPtr before = Lyx::Util::Copy(*unit, Factory());
    // Source and target are one object here, so clearing the array before copying its elements
    // would lose them for both sides.
    Lyx::Util::Assign(*unit, *unit, Factory());
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *before));
  }
}

TEST(Assign, SourceSharingTheTargetsValueLeavesItUnchanged) {
  // The sieve shows the target's own array and composite values under other traits.
  UnitPtr array = WithTrait(Array(DWord(1), DWord(2)), "Mark", Nil());
  const Lyx::View::ExcludeTraitUnit array_view(*array, "Mark");
  // Comparing the addresses of the two units would not reveal the overlap: `array_view` is an
  // object of its own, yet its value is the target's array. The view lacks the trait "Mark", which
  // is allowed, as the target may have more traits than the source.
  Lyx::Util::Assign(*array, array_view, Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*array, *WithTrait(Array(DWord(1), DWord(2)), "Mark", Nil())));

  UnitPtr composite = Composite(Prop("a", Array(Str(u"x"), Str(u"y"))));
  // The composite has no trait "Mark", so this view hides nothing. It merely puts a second unit
  // object in front of the same value, and the array under `a` is then assigned from itself one
  // level down.
  const Lyx::View::ExcludeTraitUnit composite_view(*composite, "Mark");
  Lyx::Util::Assign(*composite, composite_view, Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*composite, *Composite(Prop("a", Array(Str(u"x"), Str(u"y"))))));
}

TEST(Assign, SourceInsideTheTargetIsReadAsItWas) {
  // An array element that is itself an array, assigned onto the array holding it.
  UnitPtr array = Array(DWord(1), Array(DWord(2), DWord(3)));
  // Refilling the outer array destroys element 1, which is the source, so its elements must be
  // copied before the old ones go: [1, [2, 3]] becomes [2, 3].
  Lyx::Util::Assign(*array, *Lyx::GetArrayElement(*array, 1), Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*array, *Array(DWord(2), DWord(3))));

  // A composite inside an array of the target: refilling that array deletes the source.
  UnitPtr composite = Composite(Prop("a", Array(Composite(Prop("a", Array(DWord(7)))))));
  // Refers to a unit inside the target that the assignment destroys, so it must not be used after
  // the call.
  const Lyx::View::Unit& source = *Lyx::GetArrayElement(PropertyValue(*composite, "a"), 0);
  // The target is {a: [{a: [7]}]} and the source its inner {a: [7]}. Assigning `a` puts [7] in
  // place of the outer array and so removes the very composite that is being read.
  Lyx::Util::Assign(*composite, source, Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*composite, *Composite(Prop("a", Array(DWord(7))))));
}

}  // namespace
