// Three-way ordering of units: kinds by index, values of each kind, arrays, composites, traits.
#include "enterprise/common/lyx/unit_ordering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/random_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace Lyx::Util {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// Pins the exact results of Compare, Less, CompareValues and CompareTraits on units built by the
// test makers. Tables of cases hold two builder functions and the expected -1, 0 or 1, and a loop
// per table builds both units and compares them. The order under test runs in stages: kind, then
// value, then traits, with a later stage consulted only when the earlier ones are level. NaN is
// the exception to the usual symmetry, so the tests that swap their operands depend on inputs
// without it. The last test checks the same rules on random units and ties a result of 0 to
// UnitsEqual.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Walks the full 17 by 17 grid, so each pair of different kinds is met in both directions. On the
// diagonal the two units must be level, which needs UnitOfKind to give equal units for equal
// indexes.
TEST(UnitOrdering, KindsAreOrderedByTheirIndex) {
  for (uint32_t i = 0; i < 17; ++i) {
    for (uint32_t j = 0; j < 17; ++j) {
      SCOPED_TRACE(std::to_string(i) + " against " + std::to_string(j));
      const UnitPtr a = UnitOfKind(i);
      const UnitPtr b = UnitOfKind(j);
      // The results are compared as exact numbers, so a Compare that returned, say, i - j would
      // fail here even with the right sign. For i = 2 and j = 5 the answer must be -1, not -3.
      const int expected = i < j ? -1 : (i > j ? 1 : 0);
      EXPECT_EQ(Compare(*a, *b), expected);
      EXPECT_EQ(Less(*a, *b), expected == -1);
    }
  }
}

struct OrderCase {
  const char* label;
  // Plain function pointers accept only lambdas without captures. The rows can still use kNaN
  // because it is a namespace-scope constant. Units are built when a test calls the pointer, not
  // when the table is initialised.
  UnitPtr (*left)();
  UnitPtr (*right)();
  int expected;
};

// The first three rows mix kinds, and there the kind outweighs the number: byte 200 sorts before
// sbyte -5. Blobs go byte by byte, unsigned, with length only breaking a tie, so {2} follows {1,
// 255}. Guid data2 and data3 are little-endian numbers as well: bytes 0 1 make 256 and beat 1 0,
// which make 1. The last eight bytes compare in sequence, so a 1 at byte 14 outweighs a 9 at byte
// 15. Strings go by UTF-16 code unit: U+10000 starts with 0xD800, which is below 0xE000.
const OrderCase kValueCases[] = {
    {"byte 200 / sbyte -5", [] { return Byte(200); }, [] { return SByte(-5); }, -1},
    {"dword 1 / word 7", [] { return DWord(1); }, [] { return Word(7); }, 1},
    {"qword 1 / double 0.5", [] { return QWord(1); }, [] { return Double(0.5); }, -1},
    {"nil / nil", [] { return Nil(); }, [] { return Nil(); }, 0},
    {"false / true", [] { return Bool(false); }, [] { return Bool(true); }, -1},
    {"true / true", [] { return Bool(true); }, [] { return Bool(true); }, 0},
    {"+0.0 / -0.0", [] { return Double(0.0); }, [] { return Double(-0.0); }, 0},
    {"1.5 / 2.5", [] { return Double(1.5); }, [] { return Double(2.5); }, -1},
    {"NaN / 1.0", [] { return Double(kNaN); }, [] { return Double(1.0); }, 1},
    {"1.0 / NaN", [] { return Double(1.0); }, [] { return Double(kNaN); }, 1},
    {"NaN / NaN", [] { return Double(kNaN); }, [] { return Double(kNaN); }, 1},
    {"sbyte -1 / sbyte 0", [] { return SByte(-1); }, [] { return SByte(0); }, -1},
    {"byte 255 / byte 0", [] { return Byte(255); }, [] { return Byte(0); }, 1},
    {"word 65535 / word 1", [] { return Word(65535); }, [] { return Word(1); }, 1},
    {"sword -32768 / sword 1", [] { return SWord(-32768); }, [] { return SWord(1); }, -1},
    {"dword 0xffffffff / dword 0", [] { return DWord(0xffffffffu); }, [] { return DWord(0); }, 1},
    {"sdword -2147483648 / sdword 0", [] { return SDWord(-2147483647 - 1); }, [] { return SDWord(0); }, -1},
    {"qword max / qword 1", [] { return QWord(~0ull); }, [] { return QWord(1); }, 1},
    {"sqword -1 / sqword 1", [] { return SQWord(-1); }, [] { return SQWord(1); }, -1},
    {"blob 1 2 / 1 2 0", [] { return Blob({1, 2}); }, [] { return Blob({1, 2, 0}); }, -1},
    {"blob 2 / 1 255", [] { return Blob({2}); }, [] { return Blob({1, 255}); }, 1},
    {"blob 0x80 / 0x7f", [] { return Blob({0x80}); }, [] { return Blob({0x7f}); }, 1},
    {"empty blobs", [] { return Blob({}); }, [] { return Blob({}); }, 0},
    // The first four bytes are one little-endian number: 0x00000001 before 0x00000100.
    {"guid data1", [] { return Guid(GuidOf({1, 0, 0, 0})); }, [] { return Guid(GuidOf({0, 1, 0, 0})); }, -1},
    {"guid data2", [] { return Guid(GuidOf({0, 0, 0, 0, 0, 1})); }, [] { return Guid(GuidOf({0, 0, 0, 0, 1, 0})); }, 1},
    {"guid data3", [] { return Guid(GuidOf({0, 0, 0, 0, 0, 0, 2, 0})); }, [] { return Guid(GuidOf({0, 0, 0, 0, 0, 0, 0, 1})); }, -1},
    {"guid data4", [] { return Guid(GuidOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9})); },
     [] { return Guid(GuidOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0})); }, -1},
    {"equal guids", [] { return Guid(GuidOf({5, 6, 7})); }, [] { return Guid(GuidOf({5, 6, 7})); }, 0},
    {"string a / B", [] { return Str(u"a"); }, [] { return Str(u"B"); }, 1},
    {"string ab / abc", [] { return Str(u"ab"); }, [] { return Str(u"abc"); }, -1},
    {"empty string / a", [] { return Str(u""); }, [] { return Str(u"a"); }, -1},
    {"U+10000 / U+E000", [] { return Str(u"\U00010000"); }, [] { return Str(u"\uE000"); }, -1},
    {"equal strings", [] { return Str(u"same"); }, [] { return Str(u"same"); }, 0},
    {"error 0x10 / 0xfa000c", [] { return Err(Common::Error(0x10, COMMON_ERROR_LOCATION())); },
     [] { return Err(Common::Error(0xfa000c, COMMON_ERROR_LOCATION())); }, -1},
    {"empty error / error 5", [] { return Err(Common::Error()); }, [] { return Err(Common::Error(5, COMMON_ERROR_LOCATION())); }, -1},
    {"empty errors", [] { return Err(Common::Error()); }, [] { return Err(Common::Error()); }, 0},
};

TEST(UnitOrdering, OrdersValuesOfOneKind) {
  for (const OrderCase& c : kValueCases) {
    SCOPED_TRACE(c.label);
    const UnitPtr a = c.left();
    const UnitPtr b = c.right();
    // Only the written direction is checked, because the NaN rows expect 1 both ways round and a
    // negated reverse check would fail on them. A rule that needs both directions takes two rows,
    // as NaN / 1.0 and 1.0 / NaN do.
    EXPECT_EQ(Compare(*a, *b), c.expected);
    // No unit in this table has a trait, so the value comparison alone must already give the full
    // answer, including for the rows of different kinds.
    EXPECT_EQ(CompareValues(*a, *b), c.expected);
    EXPECT_EQ(Less(*a, *b), c.expected == -1);
  }
}

// Arrays compare length first, then elements in order, and an element's traits count. Composites
// compare names before values: the least name found only on the left meets the least found only on
// the right, and a side with no such name comes first. So {'': 1, a: 1} follows {a: 1}, since only
// the left has a name left over, although '' is the least name. In {a, x} / {a, b, c}, x meets b
// and gives 1 despite the smaller count. Values matter only when the names agree, and then the
// first differing pair in name order decides.
const OrderCase kContainerCases[] = {
    {"[5] / [1, 1]: length first", [] { return Array(DWord(5)); }, [] { return Array(DWord(1), DWord(1)); }, -1},
    {"[1, 2] / [1, 3]", [] { return Array(DWord(1), DWord(2)); }, [] { return Array(DWord(1), DWord(3)); }, -1},
    {"[1, 3] / [1, 2]", [] { return Array(DWord(1), DWord(3)); }, [] { return Array(DWord(1), DWord(2)); }, 1},
    {"[] / []", [] { return Array(); }, [] { return Array(); }, 0},
    {"[1, 2] / [1, 2]", [] { return Array(DWord(1), DWord(2)); }, [] { return Array(DWord(1), DWord(2)); }, 0},
    {"element with a trait / without",
     [] { return Array(WithTrait(DWord(1), "X", Nil())); }, [] { return Array(DWord(1)); }, 1},
    {"{a: 1, b: 2} / {a: 1, c: 0}", [] { return Composite(Prop("a", DWord(1)), Prop("b", DWord(2))); },
     [] { return Composite(Prop("a", DWord(1)), Prop("c", DWord(0))); }, -1},
    {"{a: 9} / {a: 1, b: 0}", [] { return Composite(Prop("a", DWord(9))); },
     [] { return Composite(Prop("a", DWord(1)), Prop("b", DWord(0))); }, -1},
    {"{a: 1, b: 5} / {a: 2}", [] { return Composite(Prop("a", DWord(1)), Prop("b", DWord(5))); },
     [] { return Composite(Prop("a", DWord(2))); }, 1},
    {"{a: 1} / {a: 2}", [] { return Composite(Prop("a", DWord(1))); }, [] { return Composite(Prop("a", DWord(2))); }, -1},
    {"{a: 2, b: 1} / {a: 1, b: 2}: the first pair decides",
     [] { return Composite(Prop("a", DWord(2)), Prop("b", DWord(1))); },
     [] { return Composite(Prop("a", DWord(1)), Prop("b", DWord(2))); }, 1},
    {"{a, x} / {a, b, c}: x against b", [] { return Composite(Prop("a", Nil()), Prop("x", Nil())); },
     [] { return Composite(Prop("a", Nil()), Prop("b", Nil()), Prop("c", Nil())); }, 1},
    // An empty name is a one-sided name like any other, the first of all names.
    {"{'': 1, a: 1} / {a: 1}", [] { return Composite(Prop("", DWord(1)), Prop("a", DWord(1))); },
     [] { return Composite(Prop("a", DWord(1))); }, 1},
    {"{'': 1, a: 1} / {a: 2}: the one-sided '' decides before the values",
     [] { return Composite(Prop("", DWord(1)), Prop("a", DWord(1))); }, [] { return Composite(Prop("a", DWord(2))); }, 1},
    {"{'': nil} / {}", [] { return Composite(Prop("", Nil())); }, [] { return Composite(); }, 1},
    {"{'': nil} / {a: nil}", [] { return Composite(Prop("", Nil())); }, [] { return Composite(Prop("a", Nil())); }, -1},
    {"{'': nil, U+FFFF: nil} / {U+0D00: nil}: '' against U+0D00",
     [] { return Composite(Prop("", Nil()), Prop("\xEF\xBF\xBF", Nil())); },
     [] { return Composite(Prop("\xE0\xB4\x80", Nil())); }, -1},
    {"{'': 1} / {'': 2}", [] { return Composite(Prop("", DWord(1))); }, [] { return Composite(Prop("", DWord(2))); }, -1},
    {"{} / {}", [] { return Composite(); }, [] { return Composite(); }, 0},
};

TEST(UnitOrdering, OrdersArraysAndComposites) {
  for (const OrderCase& c : kContainerCases) {
    SCOPED_TRACE(c.label);
    const UnitPtr a = c.left();
    const UnitPtr b = c.right();
    EXPECT_EQ(Compare(*a, *b), c.expected);
    // Swapping the operands must flip the sign, which holds only while no row contains a NaN. Add
    // NaN cases to a test that does not swap.
    EXPECT_EQ(Compare(*b, *a), -c.expected);
  }
}

// The rows fit one rule: strike out the traits both sides share, then compare the least one left
// on each side by name and then by value; a side with nothing left comes first. {X = 3, X = 4} /
// {X = 2, X = 9} shares nothing, so 3 meets 2 and the result is 1. Some rows attach the larger
// value first, which shows that the order of attachment has no effect. A trait's value is compared
// with its own traits included.
const OrderCase kTraitCases[] = {
    {"none / {X = 1}", [] { return Nil(); }, [] { return WithTrait(Nil(), "X", DWord(1)); }, -1},
    {"{X = 1} / {X = 2}", [] { return WithTrait(Nil(), "X", DWord(1)); }, [] { return WithTrait(Nil(), "X", DWord(2)); }, -1},
    {"{X = 1, Y = 0} / {X = 1}", [] { return WithTrait(WithTrait(Nil(), "X", DWord(1)), "Y", DWord(0)); },
     [] { return WithTrait(Nil(), "X", DWord(1)); }, 1},
    {"{A = 5} / {B = 0}", [] { return WithTrait(Nil(), "A", DWord(5)); }, [] { return WithTrait(Nil(), "B", DWord(0)); }, -1},
    {"{A = 1, B = 2} / {A = 1, C = 0}", [] { return WithTrait(WithTrait(Nil(), "A", DWord(1)), "B", DWord(2)); },
     [] { return WithTrait(WithTrait(Nil(), "A", DWord(1)), "C", DWord(0)); }, -1},
    {"{X = 1, X = 3} / {X = 2}: the least unmatched values",
     [] { return WithTrait(WithTrait(Nil(), "X", DWord(3)), "X", DWord(1)); }, [] { return WithTrait(Nil(), "X", DWord(2)); }, -1},
    {"{X = 3, X = 4} / {X = 2, X = 9}", [] { return WithTrait(WithTrait(Nil(), "X", DWord(3)), "X", DWord(4)); },
     [] { return WithTrait(WithTrait(Nil(), "X", DWord(2)), "X", DWord(9)); }, 1},
    {"same traits in another order", [] { return WithTrait(WithTrait(Nil(), "X", DWord(1)), "Y", Str(u"y")); },
     [] { return WithTrait(WithTrait(Nil(), "Y", Str(u"y")), "X", DWord(1)); }, 0},
    {"a trait value with a trait of its own", [] { return WithTrait(Nil(), "X", WithTrait(DWord(1), "Z", Nil())); },
     [] { return WithTrait(Nil(), "X", DWord(1)); }, 1},
};

TEST(UnitOrdering, OrdersTraitsBetweenLevelValues) {
  for (const OrderCase& c : kTraitCases) {
    SCOPED_TRACE(c.label);
    const UnitPtr a = c.left();
    const UnitPtr b = c.right();
    EXPECT_EQ(Compare(*a, *b), c.expected);
    EXPECT_EQ(Compare(*b, *a), -c.expected);
    // Each row puts its traits on Nil at both ends, so the values are level and the whole result
    // of Compare must come from CompareTraits. A row with different base values would break this
    // line.
    EXPECT_EQ(CompareValues(*a, *b), 0);
    EXPECT_EQ(CompareTraits(*a, *b), c.expected);
  }
}

// The two stages are set against each other: the value says 1 before 2, while the traits alone say
// that the unit with X comes after the bare one. Compare must follow the value in both directions.
TEST(UnitOrdering, ValuesDecideBeforeTraits) {
  const UnitPtr traited_one = WithTrait(DWord(1), "X", Nil());
  const UnitPtr two = DWord(2);
  EXPECT_EQ(Compare(*traited_one, *two), -1);
  EXPECT_EQ(Compare(*two, *traited_one), 1);
  EXPECT_EQ(CompareTraits(*traited_one, *two), 1);
}

// Traits are compared as a set. If copies were counted, striking out one X = 1 from each side
// would leave one over in the first unit and give 1 instead of 0.
TEST(UnitOrdering, CountsNoMultiplicityOfEqualTraits) {
  ListedTraitsUnit twice(Nil());
  twice.With("X", DWord(1)).With("X", DWord(1));
  ListedTraitsUnit once(Nil());
  once.With("X", DWord(1));
  EXPECT_EQ(CompareTraits(twice, once), 0);
  EXPECT_EQ(Compare(once, twice), 0);
}

// A unit compared with itself is level even with a NaN inside its array, but a copy is a different
// object and gives 1 whichever side it stands on. Less is then false both ways, so for units
// holding NaN "neither is less" does not mean that they are equal.
TEST(UnitOrdering, NaNIsLevelOnlyWithItself) {
  const UnitPtr nan = Array(Double(kNaN));
  const UnitPtr copy = Copy(*nan, Factory());
  EXPECT_EQ(Compare(*nan, *nan), 0);
  EXPECT_FALSE(Less(*nan, *nan));
  EXPECT_EQ(Compare(*nan, *copy), 1);
  EXPECT_EQ(Compare(*copy, *nan), 1);
  EXPECT_FALSE(Less(*nan, *copy));
  EXPECT_FALSE(Less(*copy, *nan));
}

TEST(UnitOrdering, IsAntisymmetricAndLevelExactlyForEqualUnits) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    RandomUnits random(seed);
    std::vector<UnitPtr> pool;
    for (int i = 0; i < 60; ++i) {
      pool.push_back(random.Next());
      // Each random unit is followed by its own copy, so the pool of 120 is sure to hold equal
      // pairs that are separate objects. Without them the level case might hardly ever be reached.
      // In a failure message an even index is an original and the next odd one its copy.
      pool.push_back(Copy(*pool.back(), Factory()));
    }
    for (size_t i = 0; i < pool.size(); ++i) {
      for (size_t j = 0; j < pool.size(); ++j) {
        // A unit against itself is skipped, since it would say nothing about two separate objects;
        // NaNIsLevelOnlyWithItself covers that case.
        if (i == j) continue;
        const int forward = Compare(*pool[i], *pool[j]);
        // This relies on RandomUnits producing no NaN: such a unit and its copy would give 1 in
        // both directions, and 1 is not -1. The assertion ends the whole test at the first bad
        // pair, with the seed in the trace.
        ASSERT_EQ(forward, -Compare(*pool[j], *pool[i])) << i << " and " << j;
        // Checked both ways: level units must be equal, and equal units must be level. A change to
        // what counts as equal therefore has to be made in the ordering and in UnitsEqual
        // together.
        ASSERT_EQ(forward == 0, UnitsEqual(*pool[i], *pool[j])) << i << " and " << j;
      }
    }
  }
}

}  // namespace
}  // namespace Lyx::Util
