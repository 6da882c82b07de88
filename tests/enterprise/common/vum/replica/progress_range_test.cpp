/*
 * Checks how reports from several activities become one position in a range. Each report gives its
 * activity a share, Current divided by Total, which replaces that activity's earlier one. The
 * shares are summed and divided by the larger of the expected count and the number of activities
 * seen, and the result is laid over first to last. Process stores a share and returns the adjusted
 * unit, while Compose shows the present position without adding a share. Shares stay in the range
 * object between calls, so the order of reports within a test matters.
 */
#include "enterprise/common/vum/replica/progress_range.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// The number need only make the ids differ, since shares are kept by activity.
Common::Guid Id(uint8_t n) {
  std::array<uint8_t, 16> bytes{};
  bytes[3] = n;
  return Common::Guid::FromBytes(bytes);
}

// A bare composite without an "Is" trait: the range works from the two counts and does not ask for
// a type.
std::unique_ptr<Lyx::Construction::Unit> Progress(uint32_t current, uint32_t total) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, "Current", Factory().CreateDWord(current), Factory());
  Lyx::Util::AddProperty(*unit, "Total", Factory().CreateDWord(total), Factory());
  return unit;
}

uint32_t Dword(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  return Lyx::Util::GetValue<unsigned int>(Lyx::Util::GetProperty(unit, name).GetValue());
}

struct Report {
  uint8_t activity;
  uint32_t current;
  uint32_t total;
};
// The reports go in order through one range, and only the unit returned for the last one is
// examined.
struct RangeCase {
  const char* name;
  // expected_count is a lower bound for the divisor: more activities than expected raise it, fewer
  // do not lower it.
  uint32_t first, last, total, expected_count;
  std::vector<Report> reports;
  uint32_t shown;  // "Current" of the last result
};

// Worked through, "mean of two" has shares 0.4 and 1, mean 0.7, and 20 + 45 * 0.7 = 51.5, shown as
// 51. "three expected, one done" gives 90 * 1 / 3 = 30. With total 0 the share is 7 / 1, so 10 * 7
// = 70 lies beyond last: a share above 1 is not cut back to the range.
const RangeCase kRangeCases[] = {
    {"child at half of [20, 60]", 20, 60, 100, 1, {{1, 50, 100}}, 40},
    {"count 0 counts as 1", 0, 100, 100, 0, {{1, 50, 200}}, 25},
    {"one of [20, 65]", 20, 65, 100, 1, {{1, 40, 100}}, 38},
    {"mean of two", 20, 65, 100, 1, {{1, 40, 100}, {2, 100, 100}}, 51},
    {"three expected, one done", 0, 90, 100, 3, {{1, 100, 100}}, 30},
    {"total 0 divides by 1, past last", 0, 10, 100, 1, {{1, 7, 0}}, 70},
    {"a later report replaces the share", 0, 100, 100, 1, {{1, 90, 100}, {1, 10, 100}}, 10},
    {"a finished activity keeps counting", 0, 100, 100, 0, {{1, 100, 100}, {2, 0, 100}}, 50},
    {"product past 32 bits saturates", 0, 0xFFFFFFFF, 1, 1, {{1, 0xFFFFFFFF, 1}}, 0xFFFFFFFF},
};

TEST(ProgressRange, MapsSharesIntoTheRange) {
  for (const RangeCase& c : kRangeCases) {
    SCOPED_TRACE(c.name);
    Vum::ProgressRange range(c.first, c.last, c.total, c.expected_count, Factory());
    std::shared_ptr<const Lyx::View::Unit> shown;
    // Earlier results are dropped, but their shares stay in the range and go into the next result.
    for (const Report& r : c.reports) shown = range.Process(Id(r.activity), *Progress(r.current, r.total));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Dword(*shown, "Current"), c.shown);
    EXPECT_EQ(Dword(*shown, "Total"), c.total);
  }
}

// The result is a copy with the counts replaced: 50 of 100 becomes 20 + 40 * 0.5 = 40, while the
// source still reads 50.
TEST(ProgressRange, KeepsOtherPropertiesAndTraitsAndLeavesTheSourceAlone) {
  Vum::ProgressRange range(20, 60, 100, 1, Factory());
  std::unique_ptr<Lyx::Construction::Unit> progress = Progress(50, 100);
  Lyx::Util::AddProperty(*progress, "Message", Factory().CreateString(u"copying"), Factory());
  Lyx::Util::AddTrait(*progress, "Is", Factory().CreateString(u"Core::Progress"), Factory());

  const auto shown = range.Process(Id(1), *progress);
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(*shown, "Message").GetValue()), u"copying");
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*shown, "Is", Common::String(u"Core::Progress")));
  EXPECT_EQ(Dword(*shown, "Current"), 40u);
  EXPECT_EQ(Dword(*progress, "Current"), 50u);
}

TEST(ProgressRange, MissingCountsGiveAShareOfZeroThatStillCounts) {
  Vum::ProgressRange range(0, 100, 100, 0, Factory());
  (void)range.Process(Id(1), *Progress(100, 100));
  // A unit without counts is a report all the same: the shares 1 and 0 give a mean of 0.5, and the
  // result gains the Current and Total its source lacked.
  const auto shown = range.Process(Id(2), *Factory().CreateComposite());
  EXPECT_EQ(Dword(*shown, "Current"), 50u);
  EXPECT_EQ(Dword(*shown, "Total"), 100u);
}

// Infinite progress says nothing about how far an activity is, so it only shows the position
// already reached: 10 + 100 * 0.5 = 60.
TEST(ProgressRange, InfiniteProgressChangesNoShare) {
  Vum::ProgressRange range(10, 110, 100, 0, Factory());
  (void)range.Process(Id(1), *Progress(50, 100));
  const Lyx::Unit infinite = Vum::MakeInfiniteProgressUnit();

  const auto shown = range.Process(Id(2), infinite.GetUnit());
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*shown, "Is", Common::String(u"Vum::History::Plain::InfiniteProgress")));
  EXPECT_EQ(Dword(*shown, "Current"), 60u);  // activity 2 has no share, so n stays 1
  EXPECT_EQ(Dword(*shown, "Total"), 100u);

  // Repeating activity 1's report gives 60 again, so the infinite unit left nothing behind in the
  // range.
  const auto again = range.Process(Id(1), *Progress(50, 100));
  EXPECT_EQ(Dword(*again, "Current"), 60u);
}

// The counts are read before the share is stored, so an unreadable report must leave the former
// share of 0.3 in place.
TEST(ProgressRange, CountOfAnotherKindThrowsAndKeepsShares) {
  Vum::ProgressRange range(0, 100, 100, 1, Factory());
  (void)range.Process(Id(1), *Progress(30, 100));
  std::unique_ptr<Lyx::Construction::Unit> bad = Progress(90, 100);
  Lyx::Util::AddProperty(*bad, "Total", Factory().CreateString(u"100"), Factory());

  const auto error = TestSupport::ExpectThrows<Common::Error>([&] { (void)range.Process(Id(1), *bad); });
  EXPECT_THAT(error, HasCode(0xfa000au));
  // Compose takes no activity, so the zeros of its argument add no share and the result shows the
  // stored 30.
  EXPECT_EQ(Dword(*range.Compose(*Progress(0, 0)), "Current"), 30u);
}

}  // namespace
