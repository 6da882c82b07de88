/*
 * Checks the predicates that tell units apart by kind: one over pairs of kind indexes, the others
 * over a small table of units with the answers expected of each.
 */
#include "enterprise/common/lyx/kind_checks.h"

#include <gtest/gtest.h>

#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;

TEST(KindChecks, HaveSameKindComparesKindIndexesOnly) {
  for (uint32_t a = 0; a < 17; ++a) {
    for (uint32_t b = 0; b < 17; ++b) {
      SCOPED_TRACE(testing::Message() << a << " and " << b);
      // Only the left unit has a trait, so the answer must come from the kinds alone, also where a
      // == b.
      EXPECT_EQ(Lyx::Util::HaveSameKind(*WithTrait(UnitOfKind(a), "Is", Nil()), *UnitOfKind(b)), a == b);
    }
  }
  EXPECT_TRUE(Lyx::Util::HaveSameKind(*DWord(1), *DWord(2)));
  EXPECT_TRUE(Lyx::Util::HaveSameKind(ValuelessUnit(), ValuelessUnit()));
}

TEST(KindChecks, ArraysCompositesAndSearchableArrays) {
  struct Case {
    const char* label;
    UnitPtr unit;
    bool array, composite, searchable;
  };
  // The searchable composite shows that the trait is not enough for IsSearchableArray, and the
  // plain array that the kind is not either.
  Case cases[] = {
      {"array", Array(), true, false, false},
      {"searchable array", WithTrait(Array(Nil()), "Searchable", Nil()), true, false, true},
      {"searchable composite", WithTrait(Composite(), "Searchable", Nil()), false, true, false},
      {"string", Str(u"x"), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Lyx::Util::IsArray(*c.unit), c.array);
    EXPECT_EQ(Lyx::Util::IsComposite(*c.unit), c.composite);
    EXPECT_EQ(Lyx::Util::IsSearchableArray(*c.unit), c.searchable);
  }
}

}  // namespace
