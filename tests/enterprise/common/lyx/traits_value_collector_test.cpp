// The trait value collector, a member of the read-only trait handle: both headers go together.
#include "enterprise/common/lyx/traits_value_collector.h"

#include <gtest/gtest.h>

#include <vector>

#include "enterprise/common/lyx/const_trait.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/traits.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;

using LyxTest::UnitPtr;

TEST(TraitsValueCollector, CollectsInTraitOrderAndStopsAtAFailure) {
  UnitPtr unit = LyxTest::Nil();
  // The values are added as 9, 3 and "x", but the collection orders them as 3, 9 and then the
  // string. The failing value is therefore met last, after both numbers have been collected.
  unit = LyxTest::WithTrait(std::move(unit), "N", LyxTest::QWord(9));
  unit = LyxTest::WithTrait(std::move(unit), "N", LyxTest::QWord(3));
  unit = LyxTest::WithTrait(std::move(unit), "N", LyxTest::Str(u"x"));
  unit = LyxTest::WithTrait(std::move(unit), "M", LyxTest::QWord(1));
  std::vector<unsigned long long> values;
  // The collector appends to the caller's vector and reads each value through the given member
  // function, which raises the error for a wrong kind.
  Lyx::ConstTrait::TraitsValueCollector<unsigned long long> collector(values, &Lyx::ConstTrait::ReadQWord,
                                                                      LyxTest::Factory());
  // std::as_const selects the read-only access to the traits. The error leaves ForEachNamed, and
  // the numbers gathered before it stay in the vector.
  const auto e = ExpectThrows<Lyx::ModuleError>([&] { std::as_const(*unit).GetTraits().ForEachNamed("N", collector); });
  EXPECT_THAT(e, HasCode(0xfa000au));
  EXPECT_THAT(e, TextIs("Type mismatch: a value of type qword was expected, but the unit holds a value of type string."));
  EXPECT_EQ(values, (std::vector<unsigned long long>{3, 9}));
}

TEST(TraitsValueCollector, NoTraitOfTheNameGivesAnEmptyList) {
  UnitPtr unit = LyxTest::WithTrait(LyxTest::DWord(1), "M", LyxTest::QWord(1));
  std::vector<unsigned long long> values;
  Lyx::ConstTrait::TraitsValueCollector<unsigned long long> collector(values, &Lyx::ConstTrait::ReadQWord,
                                                                      LyxTest::Factory());
  // The unit does have a trait, but under "M", so the collector is never called and no error
  // arises.
  std::as_const(*unit).GetTraits().ForEachNamed("N", collector);
  EXPECT_TRUE(values.empty());
}

}  // namespace
