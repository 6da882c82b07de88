// Progress units as progress records.
#include "enterprise/common/vum/unit_to_core_progress.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "enterprise/common/vum/activity_patterns.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;

std::vector<uint8_t> DataOf(const Core::Progress& progress) {
  const uint8_t* data = progress.GetApplicationData();
  return data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(data, data + progress.GetApplicationDataSize());
}

// A record holding something in every field, to see it replaced or kept.
Core::Progress Filled() {
  Core::Progress progress;
  progress.SetTotal(99);
  progress.SetCurrent(98);
  progress.SetMessage(u"before");
  const uint8_t data[] = {7, 7};
  progress.SetApplicationData(data, sizeof data);
  progress.SetTimestamp(12345);
  return progress;
}

void ExpectFilled(const Core::Progress& progress) {
  EXPECT_EQ(progress.GetTotal(), 99u);
  EXPECT_EQ(progress.GetCurrent(), 98u);
  EXPECT_EQ(progress.GetMessage(), u"before");
  EXPECT_EQ(DataOf(progress), (std::vector<uint8_t>{7, 7}));
  EXPECT_EQ(progress.GetTimestamp(), 12345);
}

UnitPtr ProgressTyped(UnitPtr unit) { return WithTrait(std::move(unit), "Is", Str(u"Core::Progress")); }

TEST(Unit2CoreProgress, InfiniteProgressGivesTheMarkerStampedNow) {
  const Lyx::Unit unit = Vum::MakeInfiniteProgressUnit();
  ASSERT_TRUE(Vum::IsInfiniteProgressUnit(unit.AsConstUnit().GetUnit()));
  Core::Progress progress = Filled();
  const long long before = static_cast<long long>(std::time(nullptr));
  const Common::Error error = Vum::Unit2CoreProgress(unit.AsConstUnit().GetUnit(), progress, Factory());
  const long long after = static_cast<long long>(std::time(nullptr));
  ASSERT_TRUE(error.IsSuccess());
  EXPECT_EQ(progress.GetTotal(), 0u);
  EXPECT_EQ(progress.GetCurrent(), 0u);
  EXPECT_EQ(progress.GetMessage(), u"__IPM");
  EXPECT_EQ(progress.GetApplicationData(), nullptr);
  EXPECT_GE(progress.GetTimestamp(), before);
  EXPECT_LE(progress.GetTimestamp(), after);

  // The unit's own amounts and time play no part.
  const UnitPtr stale = WithTrait(ProgressTyped(Composite(Prop("Total", DWord(5)), Prop("Timestamp", SQWord(1)))), "Is",
                                  Str(u"Vum::History::Plain::InfiniteProgress"));
  progress = Filled();
  ASSERT_TRUE(Vum::Unit2CoreProgress(*stale, progress, Factory()).IsSuccess());
  EXPECT_EQ(progress.GetTotal(), 0u);
  EXPECT_EQ(progress.GetMessage(), u"__IPM");
  EXPECT_GE(progress.GetTimestamp(), before);
}

TEST(Unit2CoreProgress, AProgressUnitGivesItsRecordBack) {
  Core::Progress source;
  source.SetTotal(10);
  source.SetCurrent(3);
  source.SetMessage(u"Copying \u00E9");
  const uint8_t data[] = {0x00, 0x80, 0xFF};
  source.SetApplicationData(data, sizeof data);
  source.SetTimestamp(1700000000);
  const Lyx::Unit unit = Vum::MakeActivityProgressUnit(source);
  ASSERT_TRUE(Vum::IsCoreProgressUnit(unit.AsConstUnit().GetUnit()));
  ASSERT_FALSE(Vum::IsInfiniteProgressUnit(unit.AsConstUnit().GetUnit()));
  Core::Progress progress = Filled();
  ASSERT_TRUE(Vum::Unit2CoreProgress(unit.AsConstUnit().GetUnit(), progress, Factory()).IsSuccess());
  EXPECT_EQ(progress.GetTotal(), 10u);
  EXPECT_EQ(progress.GetCurrent(), 3u);
  EXPECT_EQ(progress.GetMessage(), u"Copying \u00E9");
  EXPECT_EQ(DataOf(progress), (std::vector<uint8_t>{0x00, 0x80, 0xFF}));
  EXPECT_EQ(progress.GetTimestamp(), 1700000000);
}

TEST(Unit2CoreProgress, RefusesUnitsNotTypedAsProgress) {
  const UnitPtr refused[] = {
      WithTrait(Composite(Prop("Total", DWord(1))), "Is", Str(u"Vum::History::Plain::ActivityProgress")),
      WithTrait(Composite(), "Is", Str(u"Vum::History::Plain::InfiniteProgress")),
      Composite(Prop("Total", DWord(1))),
      WithTrait(Str(u"Core::Progress"), "Is", DWord(1)),
  };
  for (const UnitPtr& unit : refused) {
    EXPECT_FALSE(Vum::IsCoreProgressUnit(*unit));
    Core::Progress progress = Filled();
    const Common::Error error = Vum::Unit2CoreProgress(*unit, progress, Factory());
    EXPECT_THAT(error, HasCode(0x01350018u));
    EXPECT_STREQ(error.GetLocation().function, "Unit2CoreProgress");
    EXPECT_FALSE(error.GetText().empty());
    EXPECT_TRUE(error.GetReason().IsSuccess());
    ExpectFilled(progress);
  }
}

TEST(Unit2CoreProgress, AFieldThatCannotBeReadIsTheReason) {
  const UnitPtr unit = ProgressTyped(Composite(Prop("Total", Str(u"ten")), Prop("Current", DWord(3))));
  Core::Progress progress = Filled();
  const Common::Error error = Vum::Unit2CoreProgress(*unit, progress, Factory());
  EXPECT_THAT(error, HasCode(0x01350019u));
  EXPECT_STREQ(error.GetLocation().function, "Unit2CoreProgress");
  EXPECT_THAT(error.GetReason(), HasCode(0xfa000au));
  ExpectFilled(progress);
}

// The progress writer leaves out an empty message and empty data; such a unit reads whole.
TEST(Unit2CoreProgress, MissingMessageOrDataReadsAsEmpty) {
  Core::Progress source;
  source.SetTotal(10);
  source.SetCurrent(3);
  source.SetTimestamp(1700000000);
  const Lyx::Unit written = Vum::MakeActivityProgressUnit(source);
  ASSERT_FALSE(written["Message"].Exists());
  ASSERT_FALSE(written["ApplicationData"].Exists());
  Core::Progress progress = Filled();
  ASSERT_TRUE(Vum::Unit2CoreProgress(written.AsConstUnit().GetUnit(), progress, Factory()).IsSuccess());
  EXPECT_EQ(progress.GetTotal(), 10u);
  EXPECT_EQ(progress.GetCurrent(), 3u);
  EXPECT_EQ(progress.GetMessage(), u"");
  EXPECT_EQ(DataOf(progress), std::vector<uint8_t>());
  EXPECT_EQ(progress.GetTimestamp(), 1700000000);

  // Either one present alone is read.
  const UnitPtr message_only = ProgressTyped(
      Composite(Prop("Total", DWord(4)), Prop("Current", DWord(1)), Prop("Message", Str(u"half")), Prop("Timestamp", SQWord(5))));
  progress = Filled();
  ASSERT_TRUE(Vum::Unit2CoreProgress(*message_only, progress, Factory()).IsSuccess());
  EXPECT_EQ(progress.GetMessage(), u"half");
  EXPECT_EQ(DataOf(progress), std::vector<uint8_t>());
}

TEST(Unit2CoreProgress, MessageOrDataOfAnotherKindStillFails) {
  const UnitPtr refused[] = {
      ProgressTyped(Composite(Prop("Total", DWord(4)), Prop("Current", DWord(1)), Prop("Message", DWord(7)))),
      ProgressTyped(Composite(Prop("Total", DWord(4)), Prop("Current", DWord(1)), Prop("ApplicationData", Str(u"x")))),
      ProgressTyped(Composite(Prop("Current", DWord(1)))),
  };
  for (const UnitPtr& unit : refused) {
    Core::Progress progress = Filled();
    const Common::Error error = Vum::Unit2CoreProgress(*unit, progress, Factory());
    EXPECT_THAT(error, HasCode(0x01350019u));
    EXPECT_TRUE(error.GetReason().IsFailure());
    ExpectFilled(progress);
  }
}

}  // namespace
