// The in-memory trait: its name copy and its refusal of a null value.
#include "enterprise/common/lyx/trait_holder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/value_holder.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// Pins the error's origin as well as its code and text. An edit to the constructor's source that
// changes the reported line from 37 fails here and needs this number updated.
TEST(TraitHolder, RefusesANullValue) {
  const ModuleError e = ExpectThrows<ModuleError>([] { TraitHolder trait("X", nullptr); });
  EXPECT_THAT(e, HasCode(0xfa000b));
  EXPECT_THAT(e, TextIs("A unit, trait or property is required, but none was given."));
  EXPECT_EQ(e.GetLocation().id, 0x745f8494f2497f11ull);
  EXPECT_STREQ(e.GetLocation().function, "TraitHolder");
  EXPECT_EQ(e.GetLocation().line, 37u);
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  // Only the end of the path is compared, because the leading directories depend on where the
  // build runs.
  EXPECT_THAT(e.GetLocation().file, ::testing::EndsWith("enterprise/common/lyx/trait_holder.cpp"));
}

TEST(TraitHolder, CopiesAnOwnedNameAndPointsAtALiteral) {
  static const char kLiteral[] = "Literal";
  const StaticName literal(kLiteral);
  const TraitHolder from_literal(literal, Nil());
  // An address comparison: a name made from a literal keeps pointing at that literal, with no copy
  // of the text.
  EXPECT_EQ(from_literal.GetName().GetText(), kLiteral);
  EXPECT_EQ(from_literal.GetName().GetHash(), literal.GetHash());

  TraitHolder* from_owned = nullptr;
  // Declared outside the inner block so that the trait outlives the name it was made from. Reading
  // "Owned" and the hash 77 after the block then proves that the trait has its own copy.
  std::unique_ptr<TraitHolder> keep;
  {
    const StaticName owned = StaticName::Owning("Owned", 77);
    keep = std::make_unique<TraitHolder>(owned, DWord(4));
    from_owned = keep.get();
    EXPECT_NE(from_owned->GetName().GetText(), owned.GetText());
  }
  EXPECT_STREQ(from_owned->GetName().GetText(), "Owned");
  EXPECT_EQ(from_owned->GetName().GetHash(), 77u);
  EXPECT_EQ(DWordOf(from_owned->GetValue()), 4);
}

// Here the trait constructs its value from the holder type and its arguments instead of receiving
// a finished unit. The value must still work like any other: it takes an element and a trait of
// its own, and equals the same tree built by the unit makers.
TEST(TraitHolder, WithMakesTheValueInTheTraitsBlock) {
  static const char kLiteral[] = "T";
  std::unique_ptr<TraitHolder> trait = TraitHolder::With<ArrayValueHolder>(kLiteral);
  EXPECT_EQ(trait->GetName().GetText(), kLiteral);
  ArrayOf(trait->MutableValue()).PushBack(DWord(2));
  trait->MutableValue().GetTraits().Add(TraitHolder::With<ScalarValueHolder<unsigned int>>("inner", 3u));
  EXPECT_EQ(&trait->Value(), &trait->GetValue());
  EXPECT_TRUE(Util::UnitsEqual(trait->GetValue(), *WithTrait(Array(DWord(2)), "inner", DWord(3))));

  // Deleted through the interface, as a trait collection deletes it.
  std::unique_ptr<View::Trait> as_trait = std::move(trait);
  // The deletion goes through a View::Trait pointer, so it depends on a virtual destructor to
  // destroy the holder together with the value inside it.
  as_trait.reset();
}

}  // namespace
}  // namespace Lyx
