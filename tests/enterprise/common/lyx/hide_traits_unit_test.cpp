#include "enterprise/common/lyx/hide_traits_unit.h"

#include <gtest/gtest.h>

#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;

bool SeesAnyTrait(const Lyx::View::Unit& unit, const Lyx::StaticName* name) {
  struct Any final : Lyx::ItemProcessor<const Lyx::View::Trait> {
    bool Process(const Lyx::View::Trait&) override { return found = true; }
    bool found = false;
  } any;
  if (name == nullptr) {
    unit.GetTraits().ForEach(any);
  } else {
    unit.GetTraits().ForEachNamed(*name, any);
  }
  return any.found;
}

TEST(HideTraitsUnit, ShowsTheValueWithoutAnyTrait) {
  const UnitPtr unit = WithTrait(WithTrait(DWord(9), "Is", Str(u"A")), "Nil", Nil());
  const Lyx::View::HideTraitsUnit hidden(*unit);
  const Lyx::StaticName is("Is");
  EXPECT_FALSE(SeesAnyTrait(hidden, nullptr));
  EXPECT_FALSE(SeesAnyTrait(hidden, &is));
  EXPECT_EQ(DWordOf(hidden), 9);
}

TEST(HideTraitsUnit, EveryHideUnitSharesOneEmptyCollection) {
  const UnitPtr first = WithTrait(Nil(), "A", Nil());
  const UnitPtr second = Str(u"x");
  EXPECT_EQ(&Lyx::View::HideTraitsUnit(*first).GetTraits(), &Lyx::View::HideTraitsUnit(*second).GetTraits());
}

}  // namespace
