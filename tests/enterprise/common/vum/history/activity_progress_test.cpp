#include "enterprise/common/vum/history/activity_progress.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "enterprise/common/lyx/field_access.h"
#include "enterprise/common/vum/unit_to_core_progress.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "tests/enterprise/common/lyx/declared_record_cases.h"
#include "tests/enterprise/common/lyx/serialize/serialize_checks.h"
#include "tests/enterprise/common/vum/history/history_trees.h"

namespace {

using namespace HistoryTest;
namespace P = Vum::History::Plain;

constexpr const char16_t* kBase = u"Vum::History::Plain::ActivityProgress";
constexpr const char16_t* kCore = u"Vum::History::Plain::CoreProgress";

UnitPtr Bytes(UnitPtr unit) { return With(std::move(unit), "Measure", Str(u"byte")); }

TEST(ActivityProgressRecords, FreshRecordsHoldEveryFieldUnsetUnderTheirTypes) {
  const std::vector<RecordCase> cases = {
      {"ActivityProgress", CopyOfNew<P::ActivityProgress>(), &P::ActivityProgress::DefaultUnit,
       [] { return Typed(Composite({}), kBase); }},
      {"CoreProgress", CopyOfNew<P::CoreProgress>(), &P::CoreProgress::DefaultUnit,
       [] {
         return Typed(Composite({{"Total", Unset(DWord(0))},
                                 {"Current", Unset(DWord(0))},
                                 {"Message", Unset(Str(u""))},
                                 {"ApplicationData", Unset(Blob({}))},
                                 {"Timestamp", Unset(SQWord(0))}}),
                      {kBase, kCore, u"Core::Progress"});
       }},
      {"InfiniteProgress", CopyOfNew<P::InfiniteProgress>(), &P::InfiniteProgress::DefaultUnit,
       [] { return Typed(Composite({}), {kBase, u"Vum::History::Plain::InfiniteProgress"}); }},
      {"ExtendedActivityProgress", CopyOfNew<P::ExtendedActivityProgress>(), &P::ExtendedActivityProgress::DefaultUnit,
       [] {
         return Typed(Composite({{"Total", Unset(DWord(0))},
                                 {"Current", Unset(DWord(0))},
                                 {"Message", Unset(Str(u""))},
                                 {"ApplicationData", Unset(Blob({}))},
                                 {"Timestamp", Unset(SQWord(0))},
                                 {"ItemName", Unset(Str(u""))},
                                 {"TotalItems", Unset(DWord(0))},
                                 {"ItemsProcessed", Unset(DWord(0))},
                                 {"ItemsDeleted", Unset(DWord(0))},
                                 {"BytesProcessed", Unset(Bytes(QWord(0)))},
                                 {"BytesSaved", Unset(Bytes(QWord(0)))},
                                 {"BytesDeduped", Unset(Bytes(QWord(0)))},
                                 {"ProgressSpeed", Unset(Double(0.0))},
                                 {"EstimatedTime", Unset(SQWord(0))},
                                 {"ElapsedTime", Unset(SQWord(0))},
                                 {"AdditionalContext", Unset(Array({}))}}),
                      {kBase, kCore, u"Core::Progress", u"Vum::History::Plain::ExtendedActivityProgress"});
       }},
  };
  ExpectRecordCases(cases);
}

TEST(ActivityProgressRecords, ClassIdsAreTheTypeNames) {
  EXPECT_EQ(P::ActivityProgress::ClassId(), u"Vum::History::Plain::ActivityProgress");
  EXPECT_EQ(P::InfiniteProgress::ClassId(), u"Vum::History::Plain::InfiniteProgress");
}

TEST(ActivityProgressRecords, ExtendedProgressStoresItsOwnDefaultLast) {
  EXPECT_EQ(P::ExtendedActivityProgress(Factory()).GetData().GetDefaultValueGetter(),
            &P::ExtendedActivityProgress::DefaultUnit);
}

struct ReadBack {
  uint32_t total;
  uint32_t current;
  Common::String message;
  size_t data_size;
  int64_t timestamp;
};

ReadBack Read(const Lyx::View::Unit& unit) {
  Core::Progress progress;
  progress.SetApplicationData("x", 1);
  const Common::Error error = Vum::Unit2CoreProgress(unit, progress, Factory());
  EXPECT_TRUE(error.IsSuccess()) << error.GetCode();
  return {progress.GetTotal(), progress.GetCurrent(), progress.GetMessage(), progress.GetApplicationDataSize(),
          progress.GetTimestamp()};
}

TEST(ActivityProgressRecords, RecordsReadAsProgress) {
  const P::CoreProgress fresh(Factory());
  ASSERT_TRUE(Vum::IsCoreProgressUnit(fresh.Branch()));
  const ReadBack from_fresh = Read(fresh.Branch());
  EXPECT_EQ(from_fresh.total, 0u);
  EXPECT_EQ(from_fresh.current, 0u);
  EXPECT_EQ(from_fresh.message, u"");
  EXPECT_EQ(from_fresh.data_size, 0u);
  EXPECT_EQ(from_fresh.timestamp, 0);

  const P::ExtendedActivityProgress extended(Factory());
  Lyx::SetFieldValue(extended, "Total", 10u);
  Lyx::SetFieldValue(extended, "Current", 3u);
  Lyx::SetFieldValue(extended, "Message", Common::String(u"m"));
  ASSERT_TRUE(Vum::IsCoreProgressUnit(extended.Branch()));
  const ReadBack from_extended = Read(extended.Branch());
  EXPECT_EQ(from_extended.total, 10u);
  EXPECT_EQ(from_extended.current, 3u);
  EXPECT_EQ(from_extended.message, u"m");

  const P::InfiniteProgress infinite(Factory());
  EXPECT_FALSE(Vum::IsCoreProgressUnit(infinite.Branch()));
  EXPECT_TRUE(Vum::IsInfiniteProgressUnit(infinite.Branch()));
}

}  // namespace
