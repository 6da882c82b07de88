// Visitors that accept composites.
#include "enterprise/common/lyx/composite_visitor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/lyx/plain_error_of.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using TestSupport::HasCode;
using TestSupport::TextIs;

// Counts the composite visits it is given; every other Visit is the base's.
struct ViewCompositeCounter : View::CompositeVisitor {
  using CompositeVisitor::Visit;
  void Visit(const View::CompositeValue&) override { ++composites; }
  int composites = 0;
};

struct ConstructionCompositeCounter : Construction::CompositeVisitor {
  using CompositeVisitor::Visit;
  void Visit(Construction::CompositeValue&) override { ++composites; }
  int composites = 0;
};

constexpr const char* kStringMismatch =
    "Type mismatch: a value of type composite was expected, but the unit holds a value of type string.";

TEST(CompositeVisitor, ViewVisitorThrowsPlainTypeMismatchForOtherKinds) {
  const LyxTest::UnitPtr text = LyxTest::Str(u"x");
  View::CompositeVisitor plain;
  const Common::Error e = PlainErrorOf([&] { static_cast<const View::Unit&>(*text).Accept(plain); });
  EXPECT_THAT(e, HasCode(0xfa000a));
  EXPECT_THAT(e, TextIs(kStringMismatch));

  ViewCompositeCounter counter;
  const LyxTest::UnitPtr array = LyxTest::Array();
  const Common::Error a = PlainErrorOf([&] { static_cast<const View::Unit&>(*array).Accept(counter); });
  EXPECT_THAT(a, TextIs("Type mismatch: a value of type composite was expected, but the unit holds a value of type "
                        "array."));
  EXPECT_EQ(counter.composites, 0);
}

TEST(CompositeVisitor, ViewVisitorReachesOnlyTheDerivedCompositeVisit) {
  const LyxTest::UnitPtr composite = LyxTest::Composite(LyxTest::Prop("a", LyxTest::DWord(1)));
  View::CompositeVisitor plain;
  static_cast<const View::Unit&>(*composite).Accept(plain);  // does nothing
  ViewCompositeCounter counter;
  static_cast<const View::Unit&>(*composite).Accept(counter);
  EXPECT_EQ(counter.composites, 1);
}

TEST(CompositeVisitor, ConstructionVisitorThrowsPlainTypeMismatchForOtherKinds) {
  const LyxTest::UnitPtr text = LyxTest::Str(u"x");
  ConstructionCompositeCounter counter;
  const Common::Error e = PlainErrorOf([&] { text->Accept(static_cast<Construction::UnitBuilder&>(counter)); });
  EXPECT_THAT(e, HasCode(0xfa000a));
  EXPECT_THAT(e, TextIs(kStringMismatch));
  EXPECT_EQ(counter.composites, 0);
}

TEST(CompositeVisitor, ConstructionVisitorReachesOnlyTheDerivedCompositeVisit) {
  const LyxTest::UnitPtr composite = LyxTest::Composite();
  Construction::CompositeVisitor plain;
  composite->Accept(static_cast<Construction::UnitBuilder&>(plain));  // does nothing
  ConstructionCompositeCounter counter;
  composite->Accept(static_cast<Construction::UnitBuilder&>(counter));
  EXPECT_EQ(counter.composites, 1);
}

}  // namespace
}  // namespace Lyx
