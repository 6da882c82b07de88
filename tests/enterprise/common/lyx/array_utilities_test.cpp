// Reaching the array of a unit: value, element, size, membership, enumeration and appending.
#include "enterprise/common/lyx/array_utilities.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/module_error.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// std::as_const selects the read-only overloads; the plain calls use the modifiable ones. Indexes
// start at 0, so element 2 is the value 3.
TEST(ArrayUtilities, ReachTheArrayOfAnArrayUnit) {
  const UnitPtr array = Array(DWord(1), DWord(2), DWord(3));
  EXPECT_EQ(GetArrayValue(std::as_const(*array)).Size(), 3u);
  // Compares addresses: the result must be the unit's own array, since changes made to a copy
  // would be lost.
  EXPECT_EQ(&GetArrayValue(*array), &ArrayOf(*array));
  EXPECT_EQ(GetArraySize(*array), 3u);
  EXPECT_EQ(DWordOf(*GetArrayElement(std::as_const(*array), 2)), 3);
  Construction::Unit* second = GetArrayElement(*array, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(DWordOf(*second), 2);
}

// The queries treat another kind as having no elements: size 0, a null element and false for
// membership. GetArrayValue has no such neutral answer, so it throws and names the kind it found.
// Callers of GetArrayElement therefore have to check for null.
TEST(ArrayUtilities, AnotherKindIsNoArray) {
  const UnitPtr composite = Composite(Prop("a", Nil()));
  EXPECT_EQ(GetArraySize(*composite), 0u);
  EXPECT_EQ(GetArrayElement(std::as_const(*composite), 0), nullptr);
  EXPECT_EQ(GetArrayElement(*composite, 0), nullptr);
  const UnitPtr nil = Nil();
  EXPECT_FALSE(ArrayContains(*composite, *nil));
  EXPECT_FALSE(ArrayContainsValue(*composite, *nil));

  const Common::Error view = ExpectThrows<Common::Error>([&] { GetArrayValue(std::as_const(*composite)); });
  EXPECT_THAT(view, HasCode(0xfa000a));
  EXPECT_THAT(view, TextIs("Type mismatch: a value of type array was expected, but the unit holds a value of type "
                           "composite."));
  const UnitPtr text = Str(u"x");
  const Common::Error construction = ExpectThrows<Common::Error>([&] { GetArrayValue(*text); });
  EXPECT_THAT(construction, TextIs("Type mismatch: a value of type array was expected, but the unit holds a value of "
                                   "type string."));
}

// A construction unit whose Accepts visit nothing; the traits are a nil unit's.
class ValuelessConstructionUnit final : public Construction::Unit {
 public:
  void Accept(View::UnitReader&) const override {}
  void Accept(Modification::UnitWriter&) override {}
  void Accept(Construction::UnitBuilder&) override {}
  // as_const picks the read-only GetTraits of the owner; the overload below goes through the
  // modifiable one.
  const View::Traits& GetTraits() const override { return std::as_const(*traits_owner_).GetTraits(); }
  Construction::Traits& GetTraits() override { return traits_owner_->GetTraits(); }

 private:
  // Both GetTraits overloads return references, so the unit they point into has to live as long as
  // this one.
  UnitPtr traits_owner_ = Nil();
};

// When Accept calls no visitor, there is no kind to name, and the message carries the number 17 in
// its place. Both overloads must give the same text, since each inspects the unit through its own
// Accept.
TEST(ArrayUtilities, AUnitThatVisitsNoValueIsATypeMismatch) {
  constexpr const char* kText =
      "Type mismatch: a value of type array was expected, but the unit holds a value of type 17.";
  const ValuelessUnit view;
  const Common::Error from_view = ExpectThrows<Common::Error>([&] { GetArrayValue(view); });
  EXPECT_THAT(from_view, HasCode(0xfa000a));
  EXPECT_THAT(from_view, TextIs(kText));
  ValuelessConstructionUnit construction;
  const Common::Error from_construction = ExpectThrows<Common::Error>([&] { GetArrayValue(construction); });
  EXPECT_THAT(from_construction, HasCode(0xfa000a));
  EXPECT_THAT(from_construction, TextIs(kText));
}

// Index 1 of a one-element array is the first invalid one. Unlike the null returned for another
// kind, a bad index in a real array throws a ModuleError.
TEST(ArrayUtilities, AnElementPastTheEndIsAnIndexError) {
  const UnitPtr array = Array(DWord(1));
  EXPECT_THAT(ExpectThrows<ModuleError>([&] { GetArrayElement(std::as_const(*array), 1); }), HasCode(0xfa000f));
  EXPECT_THAT(ExpectThrows<ModuleError>([&] { GetArrayElement(*array, 5); }), HasCode(0xfa000f));
}

// ArrayContains compares traits too, so a plain "b" is not found beside the stored "b" with X, and
// an "a" with Y does not match the plain one. ArrayContainsValue ignores traits on both sides and
// finds each of them.
TEST(ArrayUtilities, ContainsComparesWithOrWithoutTraits) {
  const UnitPtr array = Array(Str(u"a"), WithTrait(Str(u"b"), "X", Nil()));
  const UnitPtr a = Str(u"a");
  const UnitPtr b = Str(u"b");
  const UnitPtr b_traited = WithTrait(Str(u"b"), "X", Nil());
  const UnitPtr c = Str(u"c");
  EXPECT_TRUE(ArrayContains(*array, *a));
  EXPECT_FALSE(ArrayContains(*array, *b));
  EXPECT_TRUE(ArrayContains(*array, *b_traited));
  EXPECT_TRUE(ArrayContainsValue(*array, *b));
  EXPECT_TRUE(ArrayContainsValue(*array, *b_traited));
  const UnitPtr a_traited = WithTrait(Str(u"a"), "Y", Nil());
  EXPECT_FALSE(ArrayContains(*array, *a_traited));
  EXPECT_TRUE(ArrayContainsValue(*array, *a_traited));
  EXPECT_FALSE(ArrayContainsValue(*array, *c));
}

TEST(ArrayUtilities, ForEachElementStopsOrThrowsForAnotherKind) {
  const UnitPtr array = Array(DWord(1), DWord(2), DWord(3));
  struct Collect final : ItemProcessor<const View::Unit> {
    bool Process(const View::Unit& unit) override {
      seen.push_back(DWordOf(unit));
      // Returning true ends the enumeration, so the second element is still recorded and the third
      // is not handed over.
      return seen.size() == 2;
    }
    std::vector<long long> seen;
  } collect;
  ForEachArrayElement(*array, collect);
  EXPECT_EQ(collect.seen, (std::vector<long long>{1, 2}));
  // Enumerating another kind throws, where asking for its size would just give 0.
  const UnitPtr nil = Nil();
  const Common::Error e = ExpectThrows<Common::Error>([&] { ForEachArrayElement(*nil, collect); });
  EXPECT_THAT(e, TextIs("Type mismatch: a value of type array was expected, but the unit holds a value of type nil."));
}

// The appended unit is passed as an owning pointer, so the call is responsible for it whether or
// not the target is an array. For another kind it returns quietly instead of throwing.
TEST(ArrayUtilities, AppendAddsToAnArrayAndDeletesOtherwise) {
  const UnitPtr array = Array(DWord(1));
  AppendArrayElement(*array, DWord(2));
  EXPECT_EQ(GetArraySize(*array), 2u);
  EXPECT_EQ(DWordOf(*GetArrayElement(*array, 1)), 2);
  // Given to a string unit, the element is deleted (the leak check sees it) and the unit stays.
  const UnitPtr text = Str(u"x");
  AppendArrayElement(*text, Composite(Prop("p", Str(u"owned"))));
  EXPECT_EQ(GetArraySize(*text), 0u);
}

}  // namespace
}  // namespace Lyx
