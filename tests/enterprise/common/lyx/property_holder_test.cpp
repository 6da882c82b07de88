// The in-memory property: its name copy, its value in two layers, and its refusal of a null
// value.
#include "enterprise/common/lyx/property_holder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/trait_holder.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/value_holder.h"
#include "tests/support/allocation_counter.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// The code, text and throw location are pinned as literals, the line included, so a change to what
// the constructor reports has to be matched here.
TEST(PropertyHolder, RefusesANullValue) {
  const ModuleError e = ExpectThrows<ModuleError>([] { PropertyHolder property("p", nullptr); });
  EXPECT_THAT(e, HasCode(0xfa000b));
  EXPECT_THAT(e, TextIs("A property cannot be made without a value unit."));
  EXPECT_EQ(e.GetLocation().id, 0x8efe7e9c26b66db4ull);
  EXPECT_STREQ(e.GetLocation().function, "PropertyHolder");
  EXPECT_EQ(e.GetLocation().line, 36u);
  EXPECT_THAT(e.GetLocation().file, ::testing::EndsWith("enterprise/common/lyx/property_holder.cpp"));
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
}

TEST(PropertyHolder, KeepsItsNameAndOwnsItsValue) {
  static const char kLiteral[] = "field";
  PropertyHolder from_literal(kLiteral, DWord(3));
  // Compares pointers, not characters: a name given as a literal is kept by address without a
  // copy, which is why the literal has to outlive the property.
  EXPECT_EQ(from_literal.GetName().GetText(), kLiteral);
  EXPECT_EQ(DWordOf(from_literal.GetValue()), 3);
  const PropertyHolder& read_only = from_literal;
  EXPECT_EQ(&read_only.GetValue(), &from_literal.GetValue());

  const StaticName owned = StaticName::Owning("owned", 5);
  const PropertyHolder from_owned(owned, Nil());
  // An owning name is copied, so the property's text lies at another address and does not depend
  // on the original name.
  EXPECT_NE(from_owned.GetName().GetText(), owned.GetText());
  EXPECT_STREQ(from_owned.GetName().GetText(), "owned");
  // The hash 5 was handed in by the caller and not computed from the text, so finding it again
  // shows that the copy carries the hash along.
  EXPECT_EQ(from_owned.GetName().GetHash(), 5u);
}

// With takes the name first and passes the remaining arguments on to the constructor of the value
// type, so 7u here becomes the dword's value.
TEST(PropertyHolder, WithMakesTheValueInThePropertysBlock) {
  const std::string text(40, 'n');
  const StaticName owned = StaticName::Owning(text, 9);
  const std::unique_ptr<PropertyHolder> number = PropertyHolder::With<ScalarValueHolder<unsigned int>>(owned, 7u);
  EXPECT_NE(number->GetName().GetText(), owned.GetText());
  EXPECT_EQ(number->GetName().GetView(), text);
  EXPECT_EQ(number->GetName().GetHash(), 9u);
  EXPECT_EQ(DWordOf(number->GetValue()), 7);

  // A container made in place is filled as any other, traits included, and goes with its property.
  const std::u16string long_text = u"a text longer than any inline buffer";
  std::unique_ptr<PropertyHolder> composite = PropertyHolder::With<CompositeValueHolder>("c");
  // The composite takes over properties made either way: this one with its value built in place,
  // the next one with a separately made value unit.
  CompositeOf(composite->GetValue()).Set(PropertyHolder::With<ScalarValueHolder<unsigned int>>("x", 1u));
  CompositeOf(composite->GetValue()).Set(std::make_unique<PropertyHolder>("y", Str(long_text)));
  composite->GetValue().GetTraits().Add(TraitHolder::With<ComplexValueHolder<Common::String>>("t", long_text));
  const UnitPtr expected = WithTrait(Composite(Prop("x", DWord(1)), Prop("y", Str(long_text))), "t", Str(long_text));
  EXPECT_TRUE(Util::UnitsEqual(composite->GetValue(), *expected));
  // Destroys the property while the expected tree still lives, so the nested properties, the trait
  // and the long texts must all be released through this one owner.
  composite.reset();
}

// Fails the first allocation, then the second, and so on, until a round finishes without reaching
// its Nth allocation. Each earlier round must throw bad_alloc and leave nothing behind.
TEST(PropertyHolder, WithThatFailsToAllocateHoldsNothing) {
  // Forty characters are used for the name and the text so that copying each of them needs heap
  // memory, giving the loop at least two allocations to fail.
  const StaticName name = StaticName::Owning(std::string(40, 'n'));
  const Common::String text(40, u'x');
  uint64_t failures = 0;
  for (uint64_t n = 1;; ++n) {
    // Made anew in every round, and outside the try block so that Failed() can still be asked
    // after the exception has been caught.
    TestSupport::FailNthAllocation fail(n);
    try {
      const std::unique_ptr<PropertyHolder> property =
          PropertyHolder::With<ComplexValueHolder<Common::String>>(name, text);
      EXPECT_EQ(property->GetName().GetView(), name.GetView());
      EXPECT_TRUE(Util::UnitsEqual(property->GetValue(), *Str(text)));
    } catch (const std::bad_alloc&) {
      ++failures;
    }
    // No failure means that the round made fewer than n allocations, so every one has had its
    // turn; without this exit the loop would not end.
    if (!fail.Failed()) break;
  }
  // At least the name's and the text's copies failed once each (leaks show under the sanitizer).
  EXPECT_GE(failures, 2u);
}

}  // namespace
}  // namespace Lyx
