// The kind index of a unit's value.
#include "enterprise/common/lyx/get_value_type_index.h"

#include <gtest/gtest.h>

#include "tests/enterprise/common/lyx/test_units.h"

namespace Lyx {
namespace {

TEST(GetValueTypeIndex, GivesEveryKindItsNumber) {
  LyxTest::UnitsOfEveryKind units;
  const std::vector<const View::Unit*> all = units.All();
  ASSERT_EQ(all.size(), 17u);
  for (uint32_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Util::GetValueTypeIndex(*all[i]), i);
  }
}

TEST(GetValueTypeIndex, UnitThatVisitsNothingGivesSeventeen) {
  LyxTest::ValuelessUnit unit;
  EXPECT_EQ(Util::GetValueTypeIndex(unit), kNoValueTypeIndex);
  EXPECT_EQ(kNoValueTypeIndex, 17u);
}

TEST(GetValueTypeIndex, VisitorTakesTypedValuesOfAnyLayerDirectly) {
  Util::GetValueTypeIndexVisitor visitor;
  EXPECT_EQ(visitor.GetIndex(), 17u);
  ScalarValueHolder<unsigned char> byte(1);
  visitor.Visit(byte);
  EXPECT_EQ(visitor.GetIndex(), 2u);
  // A signed 32-bit 1 is another kind than an unsigned 8-bit 1.
  ScalarValueHolder<int> sdword(1);
  visitor.Visit(sdword);
  EXPECT_EQ(visitor.GetIndex(), 7u);
  ComplexValueHolder<Common::Error> error(Common::Error(5, Common::ErrorLocation{}));
  visitor.Visit(error);
  EXPECT_EQ(visitor.GetIndex(), 14u);
}

}  // namespace
}  // namespace Lyx
