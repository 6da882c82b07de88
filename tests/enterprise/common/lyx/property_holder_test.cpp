// The in-memory property: its name copy, its value in two layers, and its refusal of a null
// value.
#include "enterprise/common/lyx/property_holder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "enterprise/common/lyx/module_error.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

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
  EXPECT_EQ(from_literal.GetName().GetText(), kLiteral);
  EXPECT_EQ(DWordOf(from_literal.GetValue()), 3);
  const PropertyHolder& read_only = from_literal;
  EXPECT_EQ(&read_only.GetValue(), &from_literal.GetValue());

  const StaticName owned = StaticName::Owning("owned", 5);
  const PropertyHolder from_owned(owned, Nil());
  EXPECT_NE(from_owned.GetName().GetText(), owned.GetText());
  EXPECT_STREQ(from_owned.GetName().GetText(), "owned");
  EXPECT_EQ(from_owned.GetName().GetHash(), 5u);
}

}  // namespace
}  // namespace Lyx
