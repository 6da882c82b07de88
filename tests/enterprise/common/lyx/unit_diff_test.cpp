// Diffs: the shape of the node for each kind of difference, the root markers, what an equal pair
// costs, and nothing left behind when the factory fails.
#include "enterprise/common/lyx/unit_diff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/counting_unit_factory.h"
#include "tests/enterprise/common/lyx/deep_chain.h"
#include "tests/enterprise/common/lyx/plan_tree.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/lyx/worked_example.h"

namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using ViewPtr = std::unique_ptr<Lyx::View::Unit>;

// Turns the printed form into UTF-8 so that the expected texts can be plain literals.
std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// The diff of two equal units: a nil root with two marker traits. The tests also use this text to
// decide whether IsEmptyDiff should be true for a case.
constexpr const char* kEmptyDiff = " Root (NIL)\n   [EmptyDiff (NIL)]\n   [PackedDiff (NIL)]\n";

// The sides are functions, not units, so each case builds its units only when it runs. They return
// the View type because one case uses a unit that is not made by the factory. The lambdas spell
// out that return type since a lambda converts only to a pointer to a function with the same
// return type.
struct DiffCase {
  const char* name;
  ViewPtr (*left)();
  ViewPtr (*right)();
  const char* expected;
};

// How to read the expected trees: PackedDiff marks the root alone. A property missing from the
// node is equal on both sides. A difference in a unit's own traits appears as a trait of the same
// name holding a composite with NewValue and PreviousValue. A changed trait value gives two of
// these, one removed and one added: A from 1 to 2 gives a removal with PreviousValue 1 and an
// addition with NewValue 2. A nil there can be a real value, so the Added or Removed marker on it
// tells which side had no such trait.
const DiffCase kCases[] = {
    {"two nils", []() -> ViewPtr { return Nil(); }, []() -> ViewPtr { return Nil(); }, kEmptyDiff},
    {"equal trees", []() -> ViewPtr { return ExampleNew(); }, []() -> ViewPtr { return ExampleNew(); }, kEmptyDiff},
    {"equal traits repeated and in another order",
     []() -> ViewPtr {
       // This unit lists its traits just as they are given, here B, A, B. Against a unit with A
       // and B once each the diff must still be empty, since neither order nor repetition counts.
       auto unit = std::make_unique<ListedTraitsUnit>(DWord(1));
       unit->With("B", DWord(2)).With("A", Str(u"x")).With("B", DWord(2));
       return unit;
     },
     []() -> ViewPtr { return WithTrait(WithTrait(DWord(1), "A", Str(u"x")), "B", DWord(2)); }, kEmptyDiff},
    {"0.0 and -0.0", []() -> ViewPtr { return Double(0.0); }, []() -> ViewPtr { return Double(-0.0); }, kEmptyDiff},
    {"empty blobs", []() -> ViewPtr { return Blob({}); }, []() -> ViewPtr { return Blob({}); }, kEmptyDiff},
    {"empty strings", []() -> ViewPtr { return Str(u""); }, []() -> ViewPtr { return Str(u""); }, kEmptyDiff},
    {"empty arrays", []() -> ViewPtr { return Array(); }, []() -> ViewPtr { return Array(); }, kEmptyDiff},
    {"empty composites", []() -> ViewPtr { return Composite(); }, []() -> ViewPtr { return Composite(); }, kEmptyDiff},
    {"a trait dropped: traits only",
     []() -> ViewPtr { return WithTrait(DWord(5), "Nil", Nil()); }, []() -> ViewPtr { return DWord(5); },
     " Root (Composite)\n"
     "   [Nil (Composite)     [FullDiff (NIL)]     NewValue (NIL)       [Removed (NIL)]     PreviousValue (NIL)   ]\n"
     "   [PackedDiff (NIL)]\n"
     "   [TraitsOnlyDiff (NIL)]\n"},
    {"a trait added to nil: a composite, not a nil",
     []() -> ViewPtr { return Nil(); }, []() -> ViewPtr { return WithTrait(Nil(), "T", Bool(false)); },
     " Root (Composite)\n"
     "   [PackedDiff (NIL)]\n"
     "   [T (Composite)     [FullDiff (NIL)]     NewValue (b) = 0     PreviousValue (NIL)       [Added (NIL)]   ]\n"
     "   [TraitsOnlyDiff (NIL)]\n"},
    {"a trait value changed: two trait diffs",
     []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(1)); },
     []() -> ViewPtr { return WithTrait(DWord(0), "A", DWord(2)); },
     " Root (Composite)\n"
     "   [A (Composite)     [FullDiff (NIL)]     NewValue (NIL)       [Removed (NIL)]     PreviousValue (j) = 1   ]\n"
     "   [A (Composite)     [FullDiff (NIL)]     NewValue (j) = 2     PreviousValue (NIL)       [Added (NIL)]   ]\n"
     "   [PackedDiff (NIL)]\n"
     "   [TraitsOnlyDiff (NIL)]\n"},
    {"equal properties, traits differ: traits only",
     []() -> ViewPtr { return WithTrait(Composite(Prop("a", DWord(1))), "T", Nil()); },
     []() -> ViewPtr { return Composite(Prop("a", DWord(1))); },
     " Root (Composite)\n"
     "   [PackedDiff (NIL)]\n"
     "   [T (Composite)     [FullDiff (NIL)]     NewValue (NIL)       [Removed (NIL)]     PreviousValue (NIL)   ]\n"
     "   [TraitsOnlyDiff (NIL)]\n"},
    {"dword to sdword of the same number", []() -> ViewPtr { return DWord(1); }, []() -> ViewPtr { return SDWord(1); },
     " Root (i) = 1\n   [PackedDiff (NIL)]\n"},
    {"string to dword", []() -> ViewPtr { return Str(u"seven"); }, []() -> ViewPtr { return DWord(7); },
     " Root (j) = 7\n   [PackedDiff (NIL)]\n"},
    {"two NaNs", []() -> ViewPtr { return Double(std::numeric_limits<double>::quiet_NaN()); },
     []() -> ViewPtr { return Double(std::numeric_limits<double>::quiet_NaN()); },
     " Root (d) = nan\n   [PackedDiff (NIL)]\n"},
    {"guid changed", []() -> ViewPtr { return Guid(GuidOf({1})); }, []() -> ViewPtr { return Guid(GuidOf({2})); },
     " Root (Common::Guid) = 00000002-0000-0000-0000-000000000000\n   [PackedDiff (NIL)]\n"},
    {"blob of another length", []() -> ViewPtr { return Blob({1}); }, []() -> ViewPtr { return Blob({1, 0}); },
     " Root (Blob) Size = 2\n   [PackedDiff (NIL)]\n"},
    {"error of another code", []() -> ViewPtr { return Err(Common::Error(5, Common::ErrorLocation{})); },
     []() -> ViewPtr { return Err(Common::Error(6, Common::ErrorLocation{})); },
     " Root (Common::Error) Code = 6 LineTag = 0\n   [PackedDiff (NIL)]\n"},
    {"nil to composite: its properties with their traits, its own traits as trait diffs",
     []() -> ViewPtr { return Nil(); },
     []() -> ViewPtr { return WithTrait(Composite(Prop("x", WithTrait(DWord(1), "K", Nil()))), "T", Nil()); },
     " Root (Composite)\n"
     "   [PackedDiff (NIL)]\n"
     "   [T (Composite)     [FullDiff (NIL)]     NewValue (NIL)     PreviousValue (NIL)       [Added (NIL)]   ]\n"
     "   x (j) = 1\n"
     "     [K (NIL)]\n"},
    {"arrays in another order: a full copy with the new unit's traits",
     []() -> ViewPtr { return WithTrait(Array(DWord(1), DWord(2)), "Is", Str(u"Old")); },
     []() -> ViewPtr { return WithTrait(Array(DWord(2), DWord(1)), "Is", Str(u"List")); },
     " Root (Array)\n"
     "   [FixedTraitedFullCopy (NIL)]\n"
     "   [FullElementCopy (NIL)]\n"
     "   [Is (Common::String) = List]\n"
     "   [PackedDiff (NIL)]\n"
     "   0 (j) = 2\n"
     "   1 (j) = 1\n"},
    {"arrays whose elements differ only in traits", []() -> ViewPtr { return Array(WithTrait(DWord(1), "K", Nil())); },
     []() -> ViewPtr { return Array(DWord(1)); },
     " Root (Array)\n"
     "   [FixedTraitedFullCopy (NIL)]\n"
     "   [FullElementCopy (NIL)]\n"
     "   [PackedDiff (NIL)]\n"
     "   0 (j) = 1\n"},
    {"an array property changed",
     []() -> ViewPtr { return Composite(Prop("p", WithTrait(Array(DWord(1)), "T", Str(u"x")))); },
     []() -> ViewPtr { return Composite(Prop("p", WithTrait(Array(DWord(2)), "T", Str(u"y")))); },
     " Root (Composite)\n"
     "   [PackedDiff (NIL)]\n"
     "   p (Array)\n"
     "     [FixedTraitedFullCopy (NIL)]\n"
     "     [FullElementCopy (NIL)]\n"
     "     [T (Common::String) = y]\n"
     "     0 (j) = 2\n"},
    {"a deep change: one property at every level",
     []() -> ViewPtr {
       // Six properties in all, and only the innermost "c" differs between the two sides. The diff
       // keeps the path a, b, c and leaves out d, e and f, which are equal.
       return Composite(Prop("a", Composite(Prop("b", Composite(Prop("c", DWord(1)), Prop("d", DWord(2)))),
                                            Prop("e", DWord(3)))),
                        Prop("f", Nil()));
     },
     []() -> ViewPtr {
       // The same tree with "c" changed from 1 to 5; the new value is what the diff shows.
       return Composite(Prop("a", Composite(Prop("b", Composite(Prop("c", DWord(5)), Prop("d", DWord(2)))),
                                            Prop("e", DWord(3)))),
                        Prop("f", Nil()));
     },
     " Root (Composite)\n"
     "   [PackedDiff (NIL)]\n"
     "   a (Composite)\n"
     "     b (Composite)\n"
     "       c (j) = 5\n"},
    {"a property from string to composite: the new composite in full",
     []() -> ViewPtr { return Composite(Prop("p", Str(u"s"))); },
     []() -> ViewPtr { return Composite(Prop("p", Composite(Prop("q", WithTrait(DWord(1), "K", Nil()))))); },
     " Root (Composite)\n"
     "   [PackedDiff (NIL)]\n"
     "   p (Composite)\n"
     "     q (j) = 1\n"
     "       [K (NIL)]\n"},
    {"a removed array property: a nil marked removed",
     []() -> ViewPtr { return Composite(Prop("p", Array(DWord(1))), Prop("q", Nil())); },
     []() -> ViewPtr { return Composite(Prop("q", Nil())); },
     " Root (Composite)\n"
     "   [PackedDiff (NIL)]\n"
     "   p (NIL)\n"
     "     [Removed (NIL)]\n"},
    {"the worked example", []() -> ViewPtr { return ExampleOld(); }, []() -> ViewPtr { return ExampleNew(); },
     " Root (Composite)\n"
     "   [PackedDiff (NIL)]\n"
     "   [Version (Composite)     [FullDiff (NIL)]     NewValue (j) = 3"
     "     PreviousValue (NIL)       [Added (NIL)]   ]\n"
     "   Count (j) = 2\n"
     "   New (d) = 0.5\n"
     "     [Added (NIL)]\n"
     "   Old (NIL)\n"
     "     [Removed (NIL)]\n"},
};

// Prints the diff of each case and compares the whole text, so a marker or property too many fails
// as surely as a missing one.
TEST(UnitDiff, GivesTheNodeOfEachKindOfDifference) {
  for (const DiffCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const ViewPtr left = c.left();
    const ViewPtr right = c.right();
    const UnitPtr diff = Lyx::Util::Diff(*left, *right, Factory());
    // A null diff ends the whole test, not just this case, because the lines below dereference it.
    ASSERT_NE(diff, nullptr);
    EXPECT_EQ(Printed(*diff), c.expected);
    // The conversion to std::string makes this a comparison of the texts; two const char pointers
    // would be compared by address. It ties IsEmptyDiff to the table: true for the cases that
    // expect the empty diff and false for the rest.
    EXPECT_EQ(Lyx::Util::IsEmptyDiff(*diff), std::string(c.expected) == kEmptyDiff);
  }
}

// Both arguments are the same object here, unlike the equal trees in the table, which are built
// separately.
TEST(UnitDiff, OneUnitAsBothSidesIsAnEmptyDiff) {
  const UnitPtr unit = PlanTree(3);
  EXPECT_EQ(Printed(*Lyx::Util::Diff(*unit, *unit, Factory())), kEmptyDiff);
}

TEST(UnitDiff, IsEmptyDiffLooksAtTheTraitNameOnly) {
  // Neither the kind of the unit nor the value of the trait matters: a dword with a string under
  // that name still counts as an empty diff. A property with the same name, as in the last check,
  // does not.
  EXPECT_TRUE(Lyx::Util::IsEmptyDiff(*WithTrait(DWord(1), "EmptyDiff", Str(u"any value"))));
  EXPECT_FALSE(Lyx::Util::IsEmptyDiff(*WithTrait(Nil(), "PackedDiff", Nil())));
  EXPECT_FALSE(Lyx::Util::IsEmptyDiff(*Composite(Prop("EmptyDiff", Nil()))));
}

// Equal parts must not be built and then dropped. The trees are large, yet the factory is called
// five times: three nil units, for the root and the values of its two markers, and two traits.
TEST(UnitDiff, EqualTreesCostTheRootAndItsTwoMarkersOnly) {
  const UnitPtr left = PlanTree(200);
  const UnitPtr right = PlanTree(200);
  CountingUnitFactory factory;
  const UnitPtr diff = Lyx::Util::Diff(*left, *right, factory);
  EXPECT_EQ(Printed(*diff), kEmptyDiff);
  EXPECT_EQ(factory.Units(0), 3u);
  EXPECT_EQ(factory.Traits(), 2u);
  // The total equals 3 + 2, so nothing besides those units and traits was made, not even a
  // property.
  EXPECT_EQ(factory.Makes(), 5u);
}

TEST(UnitDiff, AFailingFactoryLeavesNothingAndTheInputsUnchanged) {
  // Every shape: a composite diff with trait diffs, added and removed properties, a replaced
  // value, a traits-only node and an array copy.
  const UnitPtr left = WithTrait(Composite(Prop("a", WithTrait(DWord(1), "T", Nil())), Prop("b", Array(DWord(1))),
                                           Prop("c", Str(u"x")), Prop("gone", Nil())),
                                 "Is", Str(u"Old"));
  const UnitPtr right = WithTrait(Composite(Prop("a", DWord(1)), Prop("b", Array(DWord(2))), Prop("c", DWord(3)),
                                            Prop("new", WithTrait(Nil(), "K", Nil()))),
                                  "Is", Str(u"New"));
  // Copies taken before any diff runs, to show later that the inputs are still what they were.
  const UnitPtr left_before = Lyx::Util::Copy(*left, Factory());
  const UnitPtr right_before = Lyx::Util::Copy(*right, Factory());
  const std::string expected = Printed(*Lyx::Util::Diff(*left, *right, Factory()));
  uint64_t fail_at = 1;
  // Each round lets one more factory call succeed than the round before. The loop ends when
  // fail_at passes the last call a full diff makes; that number isn't fixed here, so the diff may
  // change how many parts it makes without breaking the test.
  for (;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    CountingUnitFactory factory(fail_at);
    try {
      const UnitPtr diff = Lyx::Util::Diff(*left, *right, factory);
      // The round without a failure must give the same text as the ordinary factory, so wrapping
      // the makes doesn't change the result.
      EXPECT_EQ(Printed(*diff), expected);
      break;
    } catch (const Common::Error& e) {
      // Checks that the error is the factory's own, passed on by the diff and not replaced by
      // another.
      EXPECT_EQ(e.GetCode(), kFailedMakeCode);
    }
    // Reached after every failed round; the successful round leaves through the break above.
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*left, *left_before));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*right, *right_before));
  }
  // Proves that at least the first round failed. Were the diff to ignore the factory it was given,
  // the loop would end at once with fail_at = 1 and show nothing.
  EXPECT_GT(fail_at, 1u);
}

// Checks both sides of the limit, 1000 accepted and 1001 refused, and then a chain a hundred times
// as deep, which must end in the same error.
TEST(UnitDiff, ChainsDeeperThanTheLimitAreRefused) {
  const struct {
    size_t levels;
    bool refused;
  } cases[] = {{1000, false}, {1001, true}, {100000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    // The two chains have the same shape and differ only in the unit they are built around, 1
    // against 2, so the difference isn't visible near the root.
    const UnitPtr old_unit = NestedChain(c.levels, DWord(1));
    const UnitPtr new_unit = NestedChain(c.levels, DWord(2));
    if (!c.refused) {
      // At exactly 1000 levels the diff must succeed and also find the change; an empty diff would
      // mean that it stopped on the way down.
      EXPECT_FALSE(Lyx::Util::IsEmptyDiff(*Lyx::Util::Diff(*old_unit, *new_unit, Factory())));
      continue;
    }
    try {
      (void)Lyx::Util::Diff(*old_unit, *new_unit, Factory());
      // Reached only if Diff returned normally; without it a missing error would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const Lyx::ModuleError& e) {
      EXPECT_EQ(e.GetCode(), 0xfa000cu);
      EXPECT_EQ(ConvertToUtf8(e.GetText()), "The units are nested deeper than 1000 levels.");
      // The error must come from the diff itself, with its own text and location, and not from
      // some other operation on the deep chain.
      EXPECT_STREQ(e.GetLocation().function, "DiffUnits");
      EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
    }
  }
}

}  // namespace
