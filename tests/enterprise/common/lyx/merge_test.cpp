// The merge entry: the markers of a diff node in their order, the one error every failure
// becomes, and nothing left behind when the factory fails.
#include "enterprise/common/lyx/merge.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/counting_unit_factory.h"
#include "tests/enterprise/common/lyx/deep_chain.h"
#include "tests/enterprise/common/lyx/merge_cases.h"
#include "tests/enterprise/common/lyx/plan_tree.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/lyx/worked_example.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::TextIs;

// The diff of the worked example, as Diff makes it.
UnitPtr ExampleDiff() {
  // A previous value of nil marked "Added" means the target had no such trait, so the merge adds
  // Version = 3 instead of replacing something.
  UnitPtr version =
      Flag(Composite(Prop("NewValue", DWord(3)), Prop("PreviousValue", Flag(Nil(), "Added"))), "FullDiff");
  // Count is changed, New is added and Old is removed. A property the diff does not mention is
  // kept: Size is missing here and still stands in the merged printout.
  return WithTrait(Packed(Composite(Prop("Count", DWord(2)), Prop("New", Flag(Double(0.5), "Added")),
                                    Prop("Old", Flag(Nil(), "Removed")))),
                   "Version", std::move(version));
}

// Where a diff root without the "PackedDiff" marker is rejected. It lies beneath kMergeImplSite in
// the chain of a caught error.
const Site kInternalMergeSite{kNotApplicable, "InternalMerge", 39};

// Rows with two markers pin the order: "EmptyDiff" wins over "FullElementCopy", which wins over
// "TraitsOnlyDiff". A marker that was not acted on is treated as a plain trait, so
// "TraitsOnlyDiff" is still there after the full copy.
TEST(Merge, AppliesTheMarkersOfANodeInTheirOrder) {
  // A row has a name, makers for the target and the diff, and either a maker for the expected unit
  // or nullptr with a chain of sites. The chain starts below kMergeImplSite, which the tests that
  // read the error themselves list as well.
  const MergeCase cases[] = {
      {"the worked example", []() -> ViewPtr { return ExampleOld(); }, []() -> ViewPtr { return ExampleDiff(); },
       &ExampleNew},
      {"an empty diff: a copy of the target", []() -> ViewPtr { return PlanTree(2); },
       []() -> ViewPtr { return Flag(Packed(Nil()), "EmptyDiff"); }, [] { return PlanTree(2); }},
      {"empty before full copy", []() -> ViewPtr { return WithTrait(Str(u"t"), "A", DWord(1)); },
       []() -> ViewPtr { return Flag(Flag(Packed(Array(DWord(9))), "EmptyDiff"), "FullElementCopy"); },
       [] { return WithTrait(Str(u"t"), "A", DWord(1)); }},
      {"a fixed full copy: the node's traits only",
       []() -> ViewPtr { return WithTrait(Array(DWord(1)), "B", DWord(2)); },
       []() -> ViewPtr {
         // "FixedTraitedFullCopy" makes the copy drop the target's traits: B = 2 is gone from the
         // result, while Is comes from the diff. Without this marker the next row keeps the
         // target's B.
         return WithTrait(Flag(Flag(Packed(Array(DWord(2), DWord(3))), "FullElementCopy"), "FixedTraitedFullCopy"),
                          "Is", Str(u"List"));
       },
       [] { return WithTrait(Array(DWord(2), DWord(3)), "Is", Str(u"List")); }},
      {"a full copy keeps the target's traits; an equal one is held once",
       []() -> ViewPtr { return WithTrait(WithTrait(Array(), "A", DWord(1)), "B", DWord(2)); },
       []() -> ViewPtr { return WithTrait(Flag(Packed(Array(Nil())), "FullElementCopy"), "A", DWord(1)); },
       [] { return WithTrait(WithTrait(Array(Nil()), "A", DWord(1)), "B", DWord(2)); }},
      {"full copy before traits only", []() -> ViewPtr { return Nil(); },
       []() -> ViewPtr { return Flag(Flag(Packed(Array()), "TraitsOnlyDiff"), "FullElementCopy"); },
       [] { return Flag(Array(), "TraitsOnlyDiff"); }},
      {"traits only: the target's value and its untouched traits",
       []() -> ViewPtr { return WithTrait(WithTrait(Str(u"x"), "A", DWord(1)), "B", Nil()); },
       []() -> ViewPtr { return Flag(Packed(Composite()), "TraitsOnlyDiff"); },
       [] { return WithTrait(WithTrait(Str(u"x"), "A", DWord(1)), "B", Nil()); }},
      {"no marker: the diff's value, the target's traits",
       []() -> ViewPtr { return WithTrait(Str(u"x"), "A", DWord(1)); }, []() -> ViewPtr { return Packed(DWord(5)); },
       [] { return WithTrait(DWord(5), "A", DWord(1)); }},
      {"no packed marker at the root", []() -> ViewPtr { return DWord(1); },
       []() -> ViewPtr { return Flag(Nil(), "EmptyDiff"); }, nullptr, {kInternalMergeSite}},
      {"a deep failure: the arithmetic error",
       []() -> ViewPtr { return Composite(Prop("n", Composite(Prop("m", DWord(1))))); },
       []() -> ViewPtr {
         // The state is a qword and the values are dwords, so the increment fails. The two
         // composites above it add no sites of their own, which leaves one entry in the chain.
         return Packed(Composite(Prop("n", Composite(Prop("m", WithTrait(DWord(0), "IncrementState", QWord(1)))))));
       },
       nullptr, {{kNotApplicable, "Apply", 39}}},
  };
  for (const MergeCase& c : cases) RunMergeCase(c);
}

// The Is trait and Size come from the target, as the diff names neither. No "PackedDiff",
// "FullDiff" or "Added" may show, and Old must be gone altogether.
TEST(Merge, LeavesNoMarkerInTheWorkedExample) {
  EXPECT_EQ(Printed(*Lyx::Util::Merge(*ExampleOld(), *ExampleDiff(), Factory())),
            " Root (Composite)\n"
            "   [Is (Common::String) = Job]\n"
            "   [Version (j) = 3]\n"
            "   Count (j) = 2\n"
            "   New (d) = 0.5\n"
            "   Size (y) = 10\n");
}

TEST(Merge, ADiffOfAUnitWithItselfGivesAnEqualCopy) {
  const UnitPtr target = PlanTree(20);
  const UnitPtr merged = Lyx::Util::Merge(*target, *Lyx::Util::Diff(*target, *target, Factory()), Factory());
  // The result has to be a new unit even when nothing changed, because the caller owns it apart
  // from the target.
  EXPECT_NE(merged.get(), target.get());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*merged, *target));
}

TEST(Merge, EveryFailureIsOneErrorWithBothPrintoutsAndTheCause) {
  const UnitPtr target = DWord(1);
  // The root lacks "PackedDiff", and "EmptyDiff" does not make up for it: the packed marker is
  // required before the others count.
  const UnitPtr diff = Flag(DWord(2), "EmptyDiff");
  try {
    (void)Lyx::Util::Merge(*target, *diff, Factory());
    FAIL() << "merged";
  } catch (const Lyx::ModuleError& e) {
    // The outer error and its reason carry the same code, so the texts and the sites are what tell
    // them apart.
    EXPECT_EQ(e.GetCode(), 0xfa000cu);
    // A failure at the root has no path, so the first sentence ends without the 'at "..."' part
    // that deeper failures have.
    EXPECT_THAT(e, TextIs("The diff cannot be merged into the unit.\nUnit:\n Root (j) = 1\nDiff:\n Root (j) = 2\n"
                          "   [EmptyDiff (NIL)]\n"));
    EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
    EXPECT_STREQ(e.GetParameterNames(), "TraceLevel,$module");
    const Common::Error reason = e.GetReason();
    EXPECT_EQ(reason.GetCode(), 0xfa000cu);
    EXPECT_THAT(reason, TextIs("The diff is malformed."));
    EXPECT_EQ(reason.GetNumberParameter("TraceLevel"), 1u);
    // Both sites are in one file, 51 lines apart.
    EXPECT_EQ(e.GetLocation().id - reason.GetLocation().id, 51u);
    EXPECT_EQ(Chain(e), (std::vector<Site>{kMergeImplSite, kInternalMergeSite}));
  }
}

// Just the leaf n.m fails, yet both printouts start at the root: the sibling z is shown although
// the diff never touches it. The path in the first sentence tells the reader where to look.
TEST(Merge, ADeepFailureShowsTheWholeTargetAndDiff) {
  const UnitPtr target = Composite(Prop("n", Composite(Prop("m", Double(1.0)))), Prop("z", Str(u"last")));
  // A bitwise or has no meaning for doubles, so applying this state fails at the leaf.
  const UnitPtr diff =
      Packed(Composite(Prop("n", Composite(Prop("m", WithTrait(Double(0), "BitwiseOrState", Double(1)))))));
  try {
    (void)Lyx::Util::Merge(*target, *diff, Factory());
    FAIL() << "merged";
  } catch (const Lyx::ModuleError& e) {
    EXPECT_THAT(e, TextIs("The diff cannot be merged into the unit at \"n.m\".\nUnit:\n"
                          " Root (Composite)\n"
                          "   n (Composite)\n"
                          "     m (d) = 1\n"
                          "   z (Common::String) = last\n"
                          "Diff:\n"
                          " Root (Composite)\n"
                          "   [PackedDiff (NIL)]\n"
                          "   n (Composite)\n"
                          "     m (d) = 0\n"
                          "       [BitwiseOrState (d) = 1]\n"));
    EXPECT_EQ(Chain(e), (std::vector<Site>{kMergeImplSite, {kNotApplicable, "Apply", 39}}));
  }
}

// The path of the node `levels` - 1 steps below the root of a chain: "a.a. ... .a".
std::string ChainPath(size_t levels) {
  // Each level from 2 up to levels - 1 adds one step, so 4 levels give "a.a.a" and the length is 2
  // * levels - 3. Level counts start at 2 here, as 1 would give "a" too.
  std::string path = "a";
  for (size_t level = 2; level < levels; ++level) path += ".a";
  return path;
}

TEST(Merge, AFailureAThousandLevelsDownNamesItsPathOnceAndCutsThePrintouts) {
  // A chain of 1000 levels is still within the depth limit, so the error comes from the arithmetic
  // at the leaf and not from the nesting.
  const UnitPtr target = NestedChain(1000, DWord(1));
  const UnitPtr diff = Packed(NestedChain(1000, WithTrait(DWord(0), "IncrementState", QWord(1))));
  try {
    (void)Lyx::Util::Merge(*target, *diff, Factory());
    FAIL() << "merged";
  } catch (const Lyx::ModuleError& e) {
    const std::string text = ConvertToUtf8(e.GetText());
    EXPECT_TRUE(text.starts_with("The diff cannot be merged into the unit at \"" + ChainPath(1000) +
                                 "\".\nUnit:\n Root (Composite)\n   a (Composite)\n     a (Composite)\n"))
        << text.substr(0, 200);
    // The path, two printouts of 4 KiB and the words around them.
    EXPECT_LT(text.size(), ChainPath(1000).size() + 2 * (4096 + 3) + 100);
    // The cut also removes the line break that ends a whole printout, so "Diff:" follows the dots
    // directly.
    EXPECT_NE(text.find("...Diff:\n Root (Composite)\n   [PackedDiff (NIL)]\n   a (Composite)\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 3), "...");
    EXPECT_EQ(Chain(e), (std::vector<Site>{kMergeImplSite, {kNotApplicable, "Apply", 39}}));
  }
}

TEST(Merge, DiffsDeeperThanTheLimitAreRefused) {
  const struct {
    size_t levels;
    // The limit is inclusive: 1000 levels merge and 1001 do not. The chain of 100000 shows that
    // the descent stops at the limit, since its error names the same path as the one for 1001.
    bool refused;
  } cases[] = {{1000, false}, {1001, true}, {100000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    const UnitPtr target = NestedChain(c.levels, DWord(1));
    const UnitPtr diff = Packed(NestedChain(c.levels, DWord(2)));
    if (!c.refused) {
      const UnitPtr merged = Lyx::Util::Merge(*target, *diff, Factory());
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*merged, *NestedChain(c.levels, DWord(2))));
      continue;
    }
    try {
      (void)Lyx::Util::Merge(*target, *diff, Factory());
      // FAIL would return from the test and skip the remaining depths.
      ADD_FAILURE() << "merged";
    } catch (const Lyx::ModuleError& e) {
      // The path ends at the first node past the limit, 1000 steps below the root, whatever the
      // full depth. Only the start of the text is compared, because the printouts are cut.
      EXPECT_THAT(e, TestSupport::TextContains("The diff cannot be merged into the unit at \"" + ChainPath(1001) +
                                               "\".\nUnit:\n"));
      EXPECT_EQ(Chain(e), (std::vector<Site>{kMergeImplSite, {kNotApplicable, "InternalMerge", 61}}));
      EXPECT_THAT(e.GetReason(), TextIs("The units are nested deeper than 1000 levels."));
    }
  }
}

// A target and a diff that reach every step: trait diffs, packed and added traits, full and
// traits-only nodes, nested composites, array element markers and state markers.
UnitPtr RichTarget() {
  // Each property meets a different step of RichDiff, so the two functions have to be changed
  // together, along with the printout that ReachesEveryStepOfARichDiff expects.
  UnitPtr target = Composite(Prop("a", WithTrait(DWord(1), "T", DWord(1))), Prop("b", Array(DWord(1), DWord(2))),
                             Prop("c", Composite(Prop("x", Str(u"x")), Prop("y", Nil()))), Prop("d", Byte(250)),
                             Prop("e", Str(u"e")), Prop("gone", Nil()));
  return WithTrait(WithTrait(std::move(target), "Is", Str(u"Old")), "P", DWord(4));
}
UnitPtr RichDiff() {
  // Is gets two trait diffs: this one adds "New" and the next removes "Old". Together they turn Is
  // = Old into the single Is = New.
  UnitPtr new_is =
      Flag(Composite(Prop("NewValue", Str(u"New")), Prop("PreviousValue", Flag(Nil(), "Added"))), "FullDiff");
  UnitPtr old_is =
      Flag(Composite(Prop("NewValue", Flag(Nil(), "Removed")), Prop("PreviousValue", Str(u"Old"))), "FullDiff");
  // For b, [1, 2] becomes [5, 1]: the removal goes by value, as 2 is at index 1 in the target and
  // 0 in the diff. For d, the byte wraps: 250 + 10 = 260, which leaves 4. The property new is
  // absent from the target, and of its array just the element marked "Added" arrives.
  UnitPtr diff = Packed(Composite(
      Prop("a", Flag(Composite(), "TraitsOnlyDiff")),
      Prop("b", Array(Flag(DWord(2), "Removed"), Flag(DWord(5), "Added"))),
      Prop("c", Composite(Prop("x", DWord(3)), Prop("y", Flag(Nil(), "Removed")), Prop("z", Flag(Nil(), "Added")))),
      Prop("d", WithTrait(Byte(0), "IncrementState", Byte(10))),
      Prop("e", Flag(Flag(Packed(Array(Nil())), "FullElementCopy"), "FixedTraitedFullCopy")),
      Prop("gone", Flag(Nil(), "Removed")), Prop("new", Flag(Array(Flag(DWord(4), "Added"), DWord(5)), "K"))));
  diff = WithTrait(std::move(diff), "Is", std::move(new_is));
  diff = WithTrait(std::move(diff), "Is", std::move(old_is));
  // P has no "FullDiff" marker, so 8 is merged straight into the target's 4 without a check of the
  // previous value.
  diff = WithTrait(std::move(diff), "P", DWord(8));
  return WithTrait(std::move(diff), "C", Flag(DWord(3), "Added"));
}

TEST(Merge, ReachesEveryStepOfARichDiff) {
  EXPECT_EQ(Printed(*Lyx::Util::Merge(*RichTarget(), *RichDiff(), Factory())),
            " Root (Composite)\n"
            "   [C (j) = 3]\n"
            "   [Is (Common::String) = New]\n"
            "   [P (j) = 8]\n"
            "   a (j) = 1\n"
            "     [T (j) = 1]\n"
            "   b (Array)\n"
            "     0 (j) = 5\n"
            "     1 (j) = 1\n"
            "   c (Composite)\n"
            "     x (j) = 3\n"
            "     z (NIL)\n"
            "   d (h) = 4\n"
            "   e (Array)\n"
            "     0 (NIL)\n"
            "   new (Array)\n"
            "     [K (NIL)]\n"
            "     0 (j) = 4\n");
}

TEST(Merge, AFailingFactoryLeavesNothingAndTheInputsUnchanged) {
  const UnitPtr target = RichTarget();
  const UnitPtr diff = RichDiff();
  // The copies are taken before the first merge, so a change made by any of the merges below would
  // show in the comparison.
  const UnitPtr target_before = Lyx::Util::Copy(*target, Factory());
  const UnitPtr diff_before = Lyx::Util::Copy(*diff, Factory());
  const UnitPtr expected = Lyx::Util::Merge(*target, *diff, Factory());
  // Each round lets the factory fail one make later, until a merge gets through without reaching
  // the failing one. That way each make of the merge is the failing one once.
  uint64_t fail_at = 1;
  for (;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    // Declared outside the try, so the factory outlives the merged unit made from it.
    CountingUnitFactory factory(fail_at);
    try {
      const UnitPtr merged = Lyx::Util::Merge(*target, *diff, factory);
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*merged, *expected));
      break;
    } catch (const Lyx::ModuleError& e) {
      const std::vector<Site> chain = Chain(e);
      // Stops the test before front and back are read from a chain too short to hold both the
      // outer site and the factory's own failure.
      ASSERT_GE(chain.size(), 2u);
      EXPECT_EQ(chain.front(), kMergeImplSite);
      EXPECT_EQ(chain.back().code, kFailedMakeCode);
    }
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *target_before));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*diff, *diff_before));
  }
  // A first round that already succeeds would mean that no failure was tested at all.
  EXPECT_GT(fail_at, 1u);
}

// Running out of memory must reach the caller as std::bad_alloc. A ModuleError is not caught here,
// so wrapping the exception would fail the test.
TEST(Merge, ExhaustedMemoryPassesUnwrapped) {
  const UnitPtr target = RichTarget();
  const UnitPtr diff = RichDiff();
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    // Lives outside the try so that it can still be asked, after the catch, whether the failure
    // took place.
    TestSupport::FailNthAllocation fail(n);
    try {
      (void)Lyx::Util::Merge(*target, *diff, Factory());
    } catch (const std::bad_alloc&) {
    }
    // The loop ends when the merge needs fewer than n allocations. Success alone does not end it.
    if (!fail.Failed()) break;
  }
  // One check after the loop covers the rounds together, since they share the same target.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*target, *RichTarget()));
}

}  // namespace
