// The structural hash of units: equal units hash alike, however they were built; different
// values of a table all hash apart.
#include "enterprise/common/lyx/detail/unit_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/parameterized_error.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/random_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace Lyx::Detail {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers

// `line` changes only the locations, so two chains with the same codes and different lines differ
// in nothing but where they were made.
Common::Error Chain(uint32_t outer, uint32_t inner, uint32_t line) {
  Common::Error error(outer, COMMON_ERROR_LOCATION_AT(1, "Chain", line));
  error.SetReason(Common::Error(inner, COMMON_ERROR_LOCATION_AT(2, "Inner", line)));
  return error;
}

constexpr Common::ErrorParameterSpec kParameters[] = {{"n", Common::ErrorParameterType::kNumber},
                                                     {"s", Common::ErrorParameterType::kAscii},
                                                     {"w", Common::ErrorParameterType::kWide}};
// constinit makes the compiler reject the kind unless it is initialised at compile time, so no
// other static initialiser can run before it is ready.
constinit const Common::ParameterizedErrorKind kKind("n,s,w,$module", kParameters);

Common::Error WithParameters(uint64_t n, const char* s, const char16_t* w, const char16_t* text = u"text") {
  // The values follow the order of kParameters. The location is taken inside this helper, so
  // errors made here differ only by what the caller passes.
  return kKind.Make(0x20, text, {n, s, w}, COMMON_ERROR_LOCATION());
}

// The sides are functions so that each test builds fresh units, which it may then hand over to
// WithTrait.
struct EqualCase {
  const char* label;
  UnitPtr (*left)();
  UnitPtr (*right)();
};

// Both tests that use this table first assert that the two sides are equal, so a new row must hold
// a pair that the comparison accepts. The zeros are there because they compare equal with
// different bits, which a hash over the raw bytes would tell apart.
const EqualCase kEqualCases[] = {
    {"+0.0 / -0.0", [] { return Double(0.0); }, [] { return Double(-0.0); }},
    {"properties set in another order", [] { return Composite(Prop("a", DWord(1)), Prop("b", Str(u"x"))); },
     [] { return Composite(Prop("b", Str(u"x")), Prop("a", DWord(1))); }},
    {"traits added in another order", [] { return WithTrait(WithTrait(Nil(), "X", DWord(1)), "Y", Nil()); },
     [] { return WithTrait(WithTrait(Nil(), "Y", Nil()), "X", DWord(1)); }},
    {"errors made at other places", [] { return Err(Chain(0x10, 0x20, 1)); }, [] { return Err(Chain(0x10, 0x20, 2)); }},
    // The error comparison reads codes and parameters, not texts.
    {"errors whose texts differ", [] { return Err(Common::Error(0x10, "a text", COMMON_ERROR_LOCATION())); },
     [] { return Err(Common::Error(0x10, "another text", COMMON_ERROR_LOCATION())); }},
    {"parameters alike, texts not", [] { return Err(WithParameters(1, "s", u"w", u"one")); },
     [] { return Err(WithParameters(1, "s", u"w", u"two")); }},
    {"the empty error / an error of code 0", [] { return Err(Common::Error()); },
     [] { return Err(Common::Error(0, COMMON_ERROR_LOCATION())); }},
    {"nested arrays", [] { return Array(Array(Nil(), Blob({1, 2})), Guid(GuidOf({1, 2}))); },
     [] { return Array(Array(Nil(), Blob({1, 2})), Guid(GuidOf({1, 2}))); }},
};

TEST(UnitHash, EqualUnitsHashAlike) {
  for (const EqualCase& c : kEqualCases) {
    SCOPED_TRACE(c.label);
    const UnitPtr a = c.left();
    const UnitPtr b = c.right();
    // The rule runs one way: equal units must share a hash, so equality is asserted before the
    // hashes are compared.
    ASSERT_TRUE(Util::UnitsEqual(*a, *b));
    EXPECT_EQ(HashUnit(*a), HashUnit(*b));
  }
}

TEST(UnitHash, EqualValuesHashAlikeWhateverTheirOwnTraits) {
  for (const EqualCase& c : kEqualCases) {
    SCOPED_TRACE(c.label);
    const UnitPtr a = WithTrait(c.left(), "Own", DWord(1));
    // The two sides get different traits of their own, one of them a NaN. Neither may affect the
    // result, whereas a trait on a nested unit does count, as the NaN test shows.
    const UnitPtr b = WithTrait(c.right(), "Other", Double(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(Util::ValuesEqual(*a, *b));
    // Checked separately because two empty optionals compare equal and would let the next line
    // pass.
    ASSERT_TRUE(HashMatchableValue(*a).has_value());
    EXPECT_EQ(HashMatchableValue(*a), HashMatchableValue(*b));
  }
}

// A NaN is unequal even to itself, so a value that contains one can equal no other, and
// HashMatchableValue returns no hash for it.
TEST(UnitHash, AValueWithANaNAnywhereMatchesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* label;
    // The number is a parameter so that the same tree is also built with 2.5, which shows that the
    // NaN and not the shape withholds the hash.
    UnitPtr (*unit)(double);
  } cases[] = {
      {"the value", [](double v) { return Double(v); }},
      {"an element", [](double v) { return Array(DWord(1), Double(v)); }},
      {"a property deep down", [](double v) { return Composite(Prop("a", Composite(Prop("b", Double(v))))); }},
      {"a trait of a property", [](double v) { return Composite(Prop("a", WithTrait(Nil(), "T", Double(v)))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(HashMatchableValue(*c.unit(nan)).has_value());
    EXPECT_TRUE(HashMatchableValue(*c.unit(2.5)).has_value());
  }
}

// ListedTraitsUnit presents its traits exactly as listed, repeats included, while the comparison
// ignores the repeat. Combining trait hashes blindly would break here: adding would count X twice,
// and xor would cancel it.
TEST(UnitHash, AnEqualTraitTwiceCountsOnce) {
  ListedTraitsUnit twice(Nil());
  twice.With("X", DWord(1)).With("Y", Nil()).With("X", DWord(1));
  const UnitPtr once = WithTrait(WithTrait(Nil(), "X", DWord(1)), "Y", Nil());
  ASSERT_TRUE(Util::UnitsEqual(twice, *once));
  EXPECT_EQ(HashUnit(twice), HashUnit(*once));

  // Past the few traits kept on the stack too.
  ListedTraitsUnit many(Nil());
  UnitPtr distinct = Nil();
  for (unsigned i = 0; i < 20; ++i) {
    // The name is the same throughout and only the value varies, so 40 listed traits stand for 20
    // distinct ones. Dropping repeats by name alone would leave just one.
    many.With("X", DWord(i)).With("X", DWord(i));
    distinct = WithTrait(std::move(distinct), "X", DWord(i));
  }
  ASSERT_TRUE(Util::UnitsEqual(many, *distinct));
  EXPECT_EQ(HashUnit(many), HashUnit(*distinct));
}

// Collisions are legal for a hash in general, but these units are fixed, so any that appears
// points to something left out of the hash. A new entry must differ from all the others, including
// those of UnitOfKind.
TEST(UnitHash, DifferentValuesHashApart) {
  std::vector<UnitPtr> units;
  for (uint32_t kind = 0; kind < 17; ++kind) units.push_back(UnitOfKind(kind));
  units.push_back(Bool(false));
  // Zero and false, like the empty blob and the empty string below, have little but their kind to
  // tell them apart, so the kind has to enter the hash.
  units.push_back(DWord(0));
  units.push_back(DWord(0xffffffffu));
  units.push_back(SQWord(-1));
  units.push_back(Double(-0.5));
  units.push_back(Blob({}));
  units.push_back(Blob({0}));
  units.push_back(Str(u""));
  units.push_back(Str(u"texu"));
  units.push_back(Err(Common::Error(0x10, COMMON_ERROR_LOCATION())));
  units.push_back(Err(Chain(0x10, 0x20, 1)));
  // Only the code of the reason differs from the line above, so the hash has to follow the chain
  // of errors.
  units.push_back(Err(Chain(0x10, 0x21, 1)));
  units.push_back(Err(WithParameters(1, "s", u"w")));
  units.push_back(Err(WithParameters(2, "s", u"w")));
  units.push_back(Err(WithParameters(1, "t", u"w")));
  units.push_back(Err(WithParameters(1, "s", u"x")));
  units.push_back(Array());
  units.push_back(Array(Nil(), Nil()));
  units.push_back(Array(DWord(1), DWord(2)));
  // The order of elements matters, unlike that of properties or traits.
  units.push_back(Array(DWord(2), DWord(1)));
  units.push_back(Composite());
  units.push_back(Composite(Prop("", Nil())));
  units.push_back(Composite(Prop("b", Nil())));
  units.push_back(Composite(Prop("a", DWord(1)), Prop("b", DWord(2))));
  // The same names and the same values paired the other way: a hash that mixes names and values
  // separately would not see the difference.
  units.push_back(Composite(Prop("a", DWord(2)), Prop("b", DWord(1))));
  units.push_back(WithTrait(Nil(), "X", DWord(1)));
  units.push_back(WithTrait(Nil(), "X", DWord(2)));
  units.push_back(WithTrait(Nil(), "Y", DWord(1)));
  units.push_back(WithTrait(WithTrait(Nil(), "X", DWord(1)), "Y", DWord(1)));
  std::set<uint64_t> hashes;
  for (const UnitPtr& unit : units) hashes.insert(HashUnit(*unit));
  // A collision would shrink the set, so equal sizes mean that all 46 hashes are distinct.
  EXPECT_EQ(hashes.size(), units.size());
}

TEST(UnitHash, RandomEqualTreesHashAlike) {
  // The fixed seed keeps the pool the same from run to run.
  RandomUnits random(20240611);
  std::vector<UnitPtr> pool;
  for (int i = 0; i < 300; ++i) pool.push_back(random.Next());
  int equal_pairs = 0;
  for (size_t i = 0; i < pool.size(); ++i) {
    const UnitPtr copy = Util::Copy(*pool[i], Factory());
    EXPECT_EQ(HashUnit(*pool[i]), HashUnit(*copy));
    // Starting at i + 1 compares each pair once, 44,850 pairs for 300 units.
    for (size_t j = i + 1; j < pool.size(); ++j) {
      if (!Util::UnitsEqual(*pool[i], *pool[j])) continue;
      ++equal_pairs;
      EXPECT_EQ(HashUnit(*pool[i]), HashUnit(*pool[j])) << i << " and " << j;
    }
  }
  // The pool is small enough in its space that equal trees were met.
  EXPECT_GT(equal_pairs, 0);
}

}  // namespace
}  // namespace Lyx::Detail
