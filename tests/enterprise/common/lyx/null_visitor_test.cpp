// Null visitors and cast visitors built on them.
#include "enterprise/common/lyx/null_visitor.h"

#include <gtest/gtest.h>

#include "tests/enterprise/common/lyx/test_units.h"

namespace Lyx {
namespace {

// Keeps the string value it is given; null for every other kind.
struct StringCast : View::NullVisitor {
  using NullVisitor::Visit;
  void Visit(const View::ComplexValue<Common::String>& value) override { found = &value.Get(); }
  const Common::String* found = nullptr;
};

TEST(NullVisitor, CastVisitorSeesOnlyItsKind) {
  LyxTest::UnitsOfEveryKind units;
  for (const View::Unit* unit : units.All()) {
    StringCast cast;
    unit->Accept(cast);
    if (unit == &units.string) {
      ASSERT_NE(cast.found, nullptr);
      EXPECT_EQ(*cast.found, u"text");
    } else {
      EXPECT_EQ(cast.found, nullptr);
    }
  }
}

// Doubles the integer it is given, in place.
struct DoubleSDWord : Modification::NullVisitor {
  using NullVisitor::Visit;
  void Visit(Modification::ScalarValue<int>& value) override { value.Set(value.Get() * 2); }
};

TEST(NullVisitor, ModificationAndConstructionVisitorsIgnoreOtherKinds) {
  ScalarValueHolder<int> number(21);
  ScalarValueHolder<unsigned int> other(21);
  ComplexValueHolder<Common::String> text(Common::String(u"t"));
  DoubleSDWord doubler;
  doubler.Visit(number);
  doubler.Visit(other);
  doubler.Visit(text);
  EXPECT_EQ(number.Get(), 42);
  EXPECT_EQ(other.Get(), 21u);

  Construction::NullVisitor builder;
  builder.Visit(number);
  builder.Visit(text);
  EXPECT_EQ(number.Get(), 42);
  EXPECT_EQ(text.Get(), u"t");
}

}  // namespace
}  // namespace Lyx
