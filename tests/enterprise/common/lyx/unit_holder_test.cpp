// Tests of the safe unit holder.
#include "enterprise/common/lyx/unit_holder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_path.h"
#include "platform/lyx_view_control.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

TEST(SafeUnitHolder, KeepsAPrivateCopy) {
  UnitPtr source = Composite(Prop("a", DWord(1)));
  const size_t before = PlatformStandin::ViewUnitFactoryCounts().units;
  const Lyx::View::SafeUnitHolder holder(*source);
  EXPECT_EQ(PlatformStandin::ViewUnitFactoryCounts().units - before, 2u);
  EXPECT_NE(&holder.Get(), source.get());
  CompositeOf(*source).Set(Factory().CreateProperty("a", DWord(2)));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(holder.Get(), *Composite(Prop("a", DWord(1)))));
  source.reset();
  const Lyx::View::SafeUnitHolder copy = holder;
  EXPECT_EQ(&copy.Get(), &holder.Get());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(copy.Get(), *Composite(Prop("a", DWord(1)))));
}

TEST(SafeUnitHolder, RefusesASourceWithoutValue) {
  const ValuelessUnit source;
  const auto e = ExpectThrows<Common::Error>([&] { Lyx::View::SafeUnitHolder holder(source); });
  EXPECT_THAT(e, HasCode(0xfa001fu));
  EXPECT_TRUE(e.GetText().empty());
  EXPECT_STREQ(e.GetLocation().function, "Validate");
  EXPECT_EQ(e.GetLocation().line, 103u);
  EXPECT_EQ(e.GetLocation().id, 0x7511cf3635d2f8b0u);
}

TEST(SafeUnitHolder, AdoptsAGivenCopyWithoutCopyingIt) {
  const std::shared_ptr<const Lyx::View::Unit> copy(Composite(Prop("a", DWord(4))));
  const size_t before = PlatformStandin::ViewUnitFactoryCounts().units;
  const Lyx::View::SafeUnitHolder holder(copy);
  EXPECT_EQ(PlatformStandin::ViewUnitFactoryCounts().units, before);
  EXPECT_EQ(&holder.Get(), copy.get());
  const auto e = ExpectThrows<Common::Error>(
      [] { Lyx::View::SafeUnitHolder empty{std::shared_ptr<const Lyx::View::Unit>()}; });
  EXPECT_THAT(e, HasCode(0xfa001fu));
}

TEST(SafeUnitHolderConcurrency, HoldersAreReleasedOnOtherThreads) {
  std::vector<std::thread> threads;
  std::vector<long long> seen(8, 0);
  {
    const UnitPtr source = Composite(Prop("a", DWord(3)));
    const Lyx::View::SafeUnitHolder holder(*source);
    for (size_t i = 0; i < seen.size(); ++i) {
      threads.emplace_back([&seen, i, held = holder] {
        seen[i] = DWordOf(*Lyx::Util::FindUnitByPath(u".a", &held.Get()));
      });
    }
  }
  for (std::thread& thread : threads) thread.join();
  for (const long long value : seen) EXPECT_EQ(value, 3);
}

}  // namespace
