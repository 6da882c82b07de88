// Equality of units: values of every kind, arrays and composites element by element, and traits
// included one way or both.
#include "enterprise/common/lyx/unit_equality.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace Lyx::Util {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// A NaN compares unequal to every number, itself included, so two units holding it can be equal
// only if they are one and the same object.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Tries all 17 x 17 = 289 pairs. The two units are built separately even when i == j, so equality
// there has to come from their contents and not from their being one object.
TEST(UnitEquality, UnitsOfDifferentKindsAreUnequal) {
  for (uint32_t i = 0; i < 17; ++i) {
    for (uint32_t j = 0; j < 17; ++j) {
      SCOPED_TRACE(std::to_string(i) + " against " + std::to_string(j));
      const UnitPtr a = UnitOfKind(i);
      const UnitPtr b = UnitOfKind(j);
      EXPECT_EQ(ValuesEqual(*a, *b), i == j);
      EXPECT_EQ(UnitsEqual(*a, *b), i == j);
    }
  }
}

// The two expected results differ only where the units' own traits do: values_equal leaves those
// out and units_equal takes them in. Equal units thus have equal values, and no case may expect
// the reverse.
struct EqualityCase {
  const char* label;
  UnitPtr (*left)();
  UnitPtr (*right)();
  bool values_equal;
  bool units_equal;
};

// The cases settle these rules. The kind counts before the number, so byte 1 and sbyte 1 differ.
// Strings match without case folding or Unicode normalization, so a composed and a decomposed
// letter differ. Two errors with code 5 match though their texts differ. Arrays depend on order
// and composites do not. Only the traits of the outermost unit are left out of ValuesEqual: a
// trait on an array element makes the two arrays unequal in value too.
const EqualityCase kCases[] = {
    {"+0.0 / -0.0", [] { return Double(0.0); }, [] { return Double(-0.0); }, true, true},
    {"NaN / NaN", [] { return Double(kNaN); }, [] { return Double(kNaN); }, false, false},
    {"byte 1 / sbyte 1", [] { return Byte(1); }, [] { return SByte(1); }, false, false},
    {"dword 1 / qword 1", [] { return DWord(1); }, [] { return QWord(1); }, false, false},
    {"dword 1 / dword 1", [] { return DWord(1); }, [] { return DWord(1); }, true, true},
    {"dword 1 / dword 2", [] { return DWord(1); }, [] { return DWord(2); }, false, false},
    {"nil / nil", [] { return Nil(); }, [] { return Nil(); }, true, true},
    {"false / true", [] { return Bool(false); }, [] { return Bool(true); }, false, false},
    {"empty blobs", [] { return Blob({}); }, [] { return Blob({}); }, true, true},
    {"blob 1 2 / 1 3", [] { return Blob({1, 2}); }, [] { return Blob({1, 3}); }, false, false},
    {"blob 1 / 1 0", [] { return Blob({1}); }, [] { return Blob({1, 0}); }, false, false},
    {"guid / guid", [] { return Guid(GuidOf({1, 2})); }, [] { return Guid(GuidOf({1, 2})); }, true, true},
    {"guid / other guid", [] { return Guid(GuidOf({1, 2})); }, [] { return Guid(GuidOf({1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})); }, false, false},
    {"string a / A", [] { return Str(u"a"); }, [] { return Str(u"A"); }, false, false},
    {"string e-acute composed / decomposed", [] { return Str(u"\u00e9"); }, [] { return Str(u"e\u0301"); }, false, false},
    {"empty errors", [] { return Err(Common::Error()); }, [] { return Err(Common::Error()); }, true, true},
    {"error 5 / error 5", [] { return Err(Common::Error(5, u"five", COMMON_ERROR_LOCATION())); },
     [] { return Err(Common::Error(5, u"other text", COMMON_ERROR_LOCATION())); }, true, true},
    {"error 5 / error 6", [] { return Err(Common::Error(5, COMMON_ERROR_LOCATION())); },
     [] { return Err(Common::Error(6, COMMON_ERROR_LOCATION())); }, false, false},
    {"[1, 2] / [2, 1]", [] { return Array(DWord(1), DWord(2)); }, [] { return Array(DWord(2), DWord(1)); }, false, false},
    {"[1, 2] / [1, 2, 3]", [] { return Array(DWord(1), DWord(2)); }, [] { return Array(DWord(1), DWord(2), DWord(3)); }, false, false},
    {"[1, 2] / [1, 2]", [] { return Array(DWord(1), DWord(2)); }, [] { return Array(DWord(1), DWord(2)); }, true, true},
    {"[] / []", [] { return Array(); }, [] { return Array(); }, true, true},
    {"element differing by a trait", [] { return Array(DWord(1), WithTrait(DWord(2), "X", Nil())); },
     [] { return Array(DWord(1), DWord(2)); }, false, false},
    {"composites set in another order", [] { return Composite(Prop("b", DWord(2)), Prop("a", DWord(1))); },
     [] { return Composite(Prop("a", DWord(1)), Prop("b", DWord(2))); }, true, true},
    {"one more nil property", [] { return Composite(Prop("a", DWord(1)), Prop("z", Nil())); },
     [] { return Composite(Prop("a", DWord(1))); }, false, false},
    {"same names, other value", [] { return Composite(Prop("a", DWord(1))); }, [] { return Composite(Prop("a", DWord(9))); }, false, false},
    {"{} / {}", [] { return Composite(); }, [] { return Composite(); }, true, true},
    {"own traits differ", [] { return WithTrait(DWord(1), "X", DWord(1)); }, [] { return DWord(1); }, true, false},
    {"{X = 1} / {X = 1, Y = 2}", [] { return WithTrait(Nil(), "X", DWord(1)); },
     [] { return WithTrait(WithTrait(Nil(), "X", DWord(1)), "Y", DWord(2)); }, true, false},
    {"trait values with inner traits that differ", [] { return WithTrait(Nil(), "X", WithTrait(DWord(1), "Z", Nil())); },
     [] { return WithTrait(Nil(), "X", WithTrait(DWord(1), "Z", DWord(0))); }, true, false},
    {"trait values with equal inner traits", [] { return WithTrait(Nil(), "X", WithTrait(DWord(1), "Z", Nil())); },
     [] { return WithTrait(Nil(), "X", WithTrait(DWord(1), "Z", Nil())); }, true, true},
};

// Runs each comparison with the sides swapped as well. For {X = 1} against {X = 1, Y = 2}, a check
// that looked only for the left unit's traits in the right one would pass one way and fail the
// other.
TEST(UnitEquality, ComparesValuesAndTraits) {
  for (const EqualityCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const UnitPtr a = c.left();
    const UnitPtr b = c.right();
    EXPECT_EQ(ValuesEqual(*a, *b), c.values_equal);
    EXPECT_EQ(ValuesEqual(*b, *a), c.values_equal);
    EXPECT_EQ(UnitsEqual(*a, *b), c.units_equal);
    EXPECT_EQ(UnitsEqual(*b, *a), c.units_equal);
  }
}

TEST(UnitEquality, AUnitEqualsItselfEvenWithANaN) {
  // The NaN appears twice, as an array element and as a trait value, so both the comparison of
  // values and that of traits meet one.
  const UnitPtr nan = WithTrait(Array(Double(kNaN)), "X", Double(kNaN));
  // Holds because both sides are the same object; comparing the numbers would give false. The copy
  // below has equal contents but is another object, so there the NaN decides.
  EXPECT_TRUE(UnitsEqual(*nan, *nan));
  const UnitPtr copy = Copy(*nan, Factory());
  EXPECT_FALSE(UnitsEqual(*nan, *copy));
  EXPECT_FALSE(ValuesEqual(*nan, *copy));
  // Its own traits are not included in the copy's: the NaN values never match.
  EXPECT_FALSE(TraitsIncluded(*nan, *copy));
}

// Inclusion asks that each trait of the first unit has a trait of equal name and equal value in
// the second. Further traits in the second do no harm, so swapping the arguments can change the
// answer.
TEST(UnitEquality, TraitInclusionGoesOneWayAtATime) {
  const UnitPtr none = Nil();
  const UnitPtr x1 = WithTrait(Nil(), "X", DWord(1));
  const UnitPtr x1_y2 = WithTrait(WithTrait(Nil(), "X", DWord(1)), "Y", DWord(2));
  const UnitPtr x2 = WithTrait(Nil(), "X", DWord(2));
  // Two traits under one name with different values. Looking for X = 2 or X = 1 here has to
  // consider both, not just the first trait called X.
  const UnitPtr x1_x2 = WithTrait(WithTrait(Nil(), "X", DWord(2)), "X", DWord(1));
  // The cases hold references to the units above, which must therefore stay alive until the loop
  // is done.
  struct Case {
    const char* label;
    const View::Unit& first;
    const View::Unit& second;
    bool included;
  } const cases[] = {
      {"none in {X = 1}", *none, *x1, true},
      {"{X = 1} in none", *x1, *none, false},
      {"{X = 1} in {X = 1, Y = 2}", *x1, *x1_y2, true},
      {"{X = 1, Y = 2} in {X = 1}", *x1_y2, *x1, false},
      {"{X = 1} in {X = 2}", *x1, *x2, false},
      {"{X = 2} in {X = 1, X = 2}", *x2, *x1_x2, true},
      {"{X = 1, X = 2} in {X = 2}", *x1_x2, *x2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TraitsIncluded(c.first, c.second), c.included);
  }
  // Equality needs inclusion in both directions. {X = 1} is included in {X = 1, Y = 2} but not the
  // other way round, so the answer is false whichever unit comes first.
  EXPECT_FALSE(TraitsEqual(*x1, *x1_y2));
  EXPECT_FALSE(TraitsEqual(*x1_y2, *x1));
  EXPECT_TRUE(TraitsEqual(*x1_x2, *x1_x2));
}

TEST(UnitEquality, CountsNoMultiplicityOfEqualTraits) {
  // A unit that can list the same trait twice. Each of its two X = 1 finds the single X = 1 of the
  // other unit, and that one finds a match in return, so the sets are equal although the counts
  // are 2 and 1.
  ListedTraitsUnit twice(Nil());
  twice.With("X", DWord(1)).With("X", DWord(1));
  const UnitPtr once = WithTrait(Nil(), "X", DWord(1));
  EXPECT_TRUE(TraitsEqual(twice, *once));
  EXPECT_TRUE(UnitsEqual(twice, *once));
  EXPECT_TRUE(UnitsEqual(*once, twice));
}

TEST(UnitEquality, ComparesAnyViewUnitsThroughTheirInterfaces) {
  // Units with implementations of their own, compared with a factory-made one to show that the
  // result depends on the interface alone.
  LyxTest::UnitsOfEveryKind units;
  const UnitPtr text = Str(u"text");
  EXPECT_TRUE(UnitsEqual(units.string, *text));
  EXPECT_FALSE(UnitsEqual(units.string, units.blob));
  // Its value equals no other unit's here, but the unit still equals itself, again because both
  // sides are one object.
  LyxTest::ValuelessUnit valueless;
  EXPECT_FALSE(ValuesEqual(valueless, *text));
  EXPECT_TRUE(UnitsEqual(valueless, valueless));
}

// `length` records of code 5, then an innermost record of code `innermost_code`.
Common::Error LongChain(size_t length, uint32_t innermost_code) {
  // Built from the inside out: the innermost record comes first, and each round wraps the chain so
  // far as the reason of a new record. The innermost one counts towards the length, so the loop
  // starts at 1: length 3 with innermost code 7 gives the codes 5, 5, 7 from the outside in.
  Common::Error chain(innermost_code, Common::ErrorLocation{});
  for (size_t i = 1; i < length; ++i) {
    Common::Error outer(5, Common::ErrorLocation{});
    outer.SetReason(chain);
    chain = std::move(outer);
  }
  return chain;
}

// An array of `width` composites {"A": i, "B": [i]} with a trait "T": "t", but for the element
// at `changed`, whose "B" holds i + 1; the comparison's list of pairs still to compare outgrows
// what it keeps in place.
UnitPtr WideArray(unsigned width, unsigned changed) {
  // Passing `changed` equal to `width` matches no index and gives the unchanged array. With width
  // 40 and changed 15, element 15 becomes {"A": 15, "B": [16]}; the difference lies in the inner
  // array, so comparing the elements' own numbers isn't enough to find it.
  UnitPtr array = Array();
  for (unsigned i = 0; i < width; ++i) {
    ArrayOf(*array).PushBack(WithTrait(
        Composite(Prop("A", DWord(i)), Prop("B", Array(DWord(i == changed ? i + 1 : i)))), "T", Str(u"t")));
  }
  return array;
}

TEST(UnitEquality, WideTreesDifferAtAnyElement) {
  // Past a few hundred pairs still to compare, the blocks of the next ones are asked for ahead.
  const struct {
    unsigned width;
    // Positions at the start, in the middle and at the end, so that a pair lost or skipped at
    // either edge of the list would show as a false "equal".
    std::vector<unsigned> changed;
  } kCases[] = {
      {40, {0, 15, 16, 17, 39}},
      {600, {0, 1, 2, 299, 597, 598, 599}},
  };
  for (const auto& [width, changes] : kCases) {
    SCOPED_TRACE(width);
    // The unchanged array, which each changed one is compared with below.
    const UnitPtr base = WideArray(width, width);
    // Compared with a second array built separately, so that the whole width is really walked.
    EXPECT_TRUE(UnitsEqual(*base, *WideArray(width, width)));
    for (const unsigned changed : changes) {
      SCOPED_TRACE(changed);
      // A single number differs in the entire tree, and it must be found from either side.
      EXPECT_FALSE(UnitsEqual(*base, *WideArray(width, changed)));
      EXPECT_FALSE(UnitsEqual(*WideArray(width, changed), *base));
    }
  }
}

TEST(UnitEquality, ErrorsOfChainsFarLongerThanTheStackHolds) {
  // 400,000 records, 5.6 MB in the byte form: a walk of one frame per record overflows the
  // stack.
  constexpr size_t kLength = 400000;
  // The chains differ at most in their innermost record, 7 against 8, so the comparison can't
  // settle the matter early and has to go through all the records.
  const UnitPtr base = Err(LongChain(kLength, 7));
  EXPECT_TRUE(UnitsEqual(*base, *Err(LongChain(kLength, 7))));
  EXPECT_FALSE(UnitsEqual(*base, *Err(LongChain(kLength, 8))));
}

}  // namespace
}  // namespace Lyx::Util
