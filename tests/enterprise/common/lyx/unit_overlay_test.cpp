// Laying one unit over another.
#include "enterprise/common/lyx/unit_overlay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using Lyx::Util::OverlayUnit;
using Lyx::Util::OverlayUnits;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using SharedUnit = std::shared_ptr<Lyx::Construction::Unit>;

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// The assertion on null returns from this helper only, so a null result fails the test here
// without being dereferenced and the calling test runs on. Both trees are printed into the failure
// message, as a bare "false" would not show where they differ.
void ExpectUnit(const Lyx::View::Unit* actual, const Lyx::View::Unit& expected) {
  ASSERT_NE(actual, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*actual, expected)) << "result:\n"
                                                        << Printed(*actual) << "expected:\n"
                                                        << Printed(expected);
}

// Mixes what an overlay has to carry across: a nested composite, an array with elements of two
// kinds, a nil unit and a trait on the root itself.
UnitPtr Top() {
  return WithTrait(Composite(Prop("a", Array(DWord(1), Str(u"x"))), Prop("b", Composite(Prop("c", Nil())))), "Is",
                   Str(u"T"));
}

TEST(OverlayUnit, OntoAnEmptyBaseGivesTheTopsContent) {
  const UnitPtr top = Top();
  // A null base and an empty composite must give the same result. The pointer from get() stays
  // valid because the temporary that owns the result lives until the whole statement ends.
  ExpectUnit(OverlayUnit(UnitPtr(), *top, Factory()).get(), *top);
  ExpectUnit(OverlayUnit(Composite(), *top, Factory()).get(), *top);
}

TEST(OverlayUnit, TopReplacesSharedPropertiesAndAddsItsOwn) {
  const UnitPtr top = Composite(Prop("b", DWord(3)), Prop("c", DWord(4)));
  const UnitPtr expected = Composite(Prop("a", DWord(1)), Prop("b", DWord(3)), Prop("c", DWord(4)));
  // 'b' is in both units and takes the top's 3 in place of 2, 'a' comes from the base alone and
  // 'c' from the top alone.
  ExpectUnit(OverlayUnit(Composite(Prop("a", DWord(1)), Prop("b", DWord(2))), *top, Factory()).get(), *expected);
}

TEST(OverlayUnit, KindClashPassesTheAssignmentErrorOut) {
  const UnitPtr top = Composite(Prop("a", Str(u"x")));
  // The base holds a dword at 'a' and the top a string, so the clash arises one level down, not at
  // the root.
  const Lyx::ModuleError e =
      ExpectThrows<Lyx::ModuleError>([&] { (void)OverlayUnit(Composite(Prop("a", DWord(1))), *top, Factory()); });
  EXPECT_THAT(e, HasCode(0xfa0011));
}

TEST(OverlayUnit, CopyingFormLeavesItsSourceUnchanged) {
  const UnitPtr base = Composite(Prop("a", DWord(1)), Prop("b", Array(DWord(2))));
  // Built separately instead of copied from `base`, so the comparison at the end does not depend
  // on the copying code.
  const UnitPtr before = Composite(Prop("a", DWord(1)), Prop("b", Array(DWord(2))));
  const UnitPtr top = Composite(Prop("a", DWord(5)), Prop("b", Array(DWord(6), DWord(7))));
  // The cast to a read-only reference picks the overload that copies its base, where the tests
  // above hand over an owning pointer.
  const UnitPtr result = OverlayUnit(static_cast<const Lyx::View::Unit&>(*base), *top, Factory());
  // An array is replaced as a whole: [2] under [6, 7] gives [6, 7], with nothing kept or appended
  // from the base.
  ExpectUnit(result.get(), *Composite(Prop("a", DWord(5)), Prop("b", Array(DWord(6), DWord(7)))));
  ExpectUnit(base.get(), *before);
}

TEST(OverlayUnit, FailedAllocationLeavesTheSourceUnchanged) {
  const UnitPtr base = Composite(Prop("a", DWord(1)), Prop("b", Array(Str(u"x"))));
  const UnitPtr before = Composite(Prop("a", DWord(1)), Prop("b", Array(Str(u"x"))));
  const UnitPtr top = WithTrait(Composite(Prop("b", Array(Str(u"y"), Str(u"z"))), Prop("c", DWord(4))), "Is",
                                Str(u"T"));
  const UnitPtr expected = WithTrait(
      Composite(Prop("a", DWord(1)), Prop("b", Array(Str(u"y"), Str(u"z"))), Prop("c", DWord(4))), "Is", Str(u"T"));
  // Each round makes a later allocation fail, until the call gets through without reaching the
  // n-th one. If the overlay allocated three times, rounds 1 to 3 would throw and round 4 would
  // check the finished result and leave the loop.
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    UnitPtr result;
    bool failed = false;
    {
      // The inner block ends this guard before the checks below, which allocate memory of their
      // own.
      TestSupport::FailNthAllocation fail(n);
      try {
        result = OverlayUnit(static_cast<const Lyx::View::Unit&>(*base), *top, Factory());
      } catch (const std::bad_alloc&) {
      }
      // Has to be read inside the block, because the guard is gone after it.
      failed = fail.Failed();
    }
    ExpectUnit(base.get(), *before);
    if (!failed) {
      ExpectUnit(result.get(), *expected);
      break;
    }
    // The exception leaves OverlayUnit before the assignment, so `result` still holds its initial
    // null.
    EXPECT_EQ(result, nullptr);
  }
}

TEST(OverlayUnits, EmptyOperandHandsTheOtherPointerBack) {
  const SharedUnit a = Composite(Prop("a", DWord(1)));
  const SharedUnit from_a = OverlayUnits(a, nullptr, Factory());
  // Compares the pointers, not the contents: with one operand empty no copy is made, and the
  // caller shares ownership of the operand.
  EXPECT_EQ(from_a, a);
  const SharedUnit b = Composite(Prop("b", DWord(2)));
  const SharedUnit from_b = OverlayUnits(nullptr, b, Factory());
  EXPECT_EQ(from_b, b);
  EXPECT_EQ(OverlayUnits(nullptr, nullptr, Factory()), nullptr);

  // The result is the operand: a change through one is seen through the other.
  CompositeOf(*from_b).Set(Factory().CreateProperty("c", DWord(3)));
  ExpectUnit(b.get(), *Composite(Prop("b", DWord(2)), Prop("c", DWord(3))));
}

TEST(OverlayUnits, TwoOperandsGiveANewUnitAndStayUnchanged) {
  const SharedUnit a = Composite(Prop("a", DWord(1)), Prop("b", DWord(2)));
  const SharedUnit b = Composite(Prop("b", DWord(3)));
  // The second operand lies on top: 'b' ends as 3, the value from `b`, while 'a' comes through
  // from the first.
  const SharedUnit result = OverlayUnits(a, b, Factory());
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, a);
  EXPECT_NE(result, b);
  ExpectUnit(result.get(), *Composite(Prop("a", DWord(1)), Prop("b", DWord(3))));
  // Both operands are compared in full again, as a result that shared or moved their properties
  // could have changed them.
  ExpectUnit(a.get(), *Composite(Prop("a", DWord(1)), Prop("b", DWord(2))));
  ExpectUnit(b.get(), *Composite(Prop("b", DWord(3))));
}

}  // namespace
