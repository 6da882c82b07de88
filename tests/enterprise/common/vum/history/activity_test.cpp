#include "enterprise/common/vum/history/activity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/field_access.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "tests/enterprise/common/lyx/declared_record_cases.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/enterprise/common/lyx/serialize/serialize_checks.h"
#include "tests/enterprise/common/vum/history/history_trees.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace HistoryTest;
using Vum::History::Plain::Activity;
using Vum::History::Plain::CumulativeActivity;

TEST(ActivityRecords, FreshRecordsHoldEveryFieldUnsetUnderTheirTypes) {
  namespace P = Vum::History::Plain;
  const std::vector<RecordCase> cases = {
      {"Issue", CopyOfNew<P::Issue>(), &P::Issue::DefaultUnit,
       [] {
         return Typed(Composite({{"Time", Unset(Seconds(SQWord(0)))}, {"Error", Unset(Err(Common::Success))}}),
                      u"Vum::History::Plain::Issue");
       }},
      {"ActivityBottleneck", CopyOfNew<P::ActivityBottleneck>(), &P::ActivityBottleneck::DefaultUnit,
       [] { return BottleneckTree(); }},
      {"Activity", CopyOfNew<Activity>(), &Activity::DefaultUnit,
       [] { return Typed(ActivityTree(), u"Vum::History::Plain::Activity"); }},
      {"CumulativeActivity", CopyOfNew<CumulativeActivity>(), &CumulativeActivity::DefaultUnit,
       [] {
         return Typed(ActivityTree({{"AccumulatedMachinesCount", Unset(DWord(0))}}),
                      {u"Vum::History::Plain::Activity", u"Vum::History::Plain::CumulativeActivity"});
       }},
  };
  ExpectRecordCases(cases);
}

TEST(ActivityRecords, ACumulativeActivityKeepsItsOwnDefault) {
  const CumulativeActivity cumulative(Factory());
  EXPECT_EQ(cumulative.GetData().GetDefaultValueGetter(), &CumulativeActivity::DefaultUnit);
  EXPECT_EQ(cumulative.DefaultValue(), CumulativeActivity::DefaultUnit());
  const Activity& as_activity = cumulative;
  EXPECT_EQ(as_activity.DefaultValue(), CumulativeActivity::DefaultUnit());
  EXPECT_NE(CumulativeActivity::DefaultUnit(), Activity::DefaultUnit());
  EXPECT_EQ(Activity(Factory()).GetData().GetDefaultValueGetter(), &Activity::DefaultUnit);
}

// Records what the accessors report and returns.
class RecordingHandler final : public Lyx::ErrorHandler {
 public:
  void PropertyNotFound(const Lyx::StaticName& name) override { calls.push_back("missing " + std::string(name.GetText())); }
  void PropertyTypeMismatch(const Lyx::StaticName& name, uint32_t expected, uint32_t actual) override {
    calls.push_back("mismatch " + std::string(name.GetText()) + " " + std::to_string(expected) + " " +
                    std::to_string(actual));
  }
  void PropertyProcessingError(const Lyx::StaticName& name, const Common::Error& error) override {
    calls.push_back("failed " + std::string(name.GetText()) + " " + std::to_string(error.GetCode()));
  }
  std::vector<std::string> calls;
};

Activity Over(UnitPtr unit, const Lyx::Construction::UnitFactory& factory = Factory(),
              Lyx::ErrorHandler* handler = nullptr) {
  return Activity(Lyx::PlainObjectData(std::move(unit), factory, handler));
}

TEST(ActivityId, AFreshIdIsNullAndCountsAsSetOnceRead) {
  const Activity activity(Factory());
  EXPECT_FALSE(activity.HasID());
  EXPECT_EQ(activity.GetID(), Common::Guid());
  EXPECT_TRUE(activity.HasID());
  // The primary-key mark stays.
  EXPECT_TRUE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(activity.Branch(), "ID").GetValue(), "PrimaryKey"));

  const Common::Guid id = LyxTest::GuidOf({0xA1, 0xB2, 0xC3});
  const Activity other(Factory());
  Lyx::SetFieldValue(other, "ID", id);
  EXPECT_EQ(other.GetID(), id);
}

TEST(ActivityId, AnIdOfAnotherKindIsOneMismatchAndTheNullGuid) {
  RecordingHandler handler;
  const Activity activity = Over(Composite({{"ID", Str(u"not a guid")}}), Factory(), &handler);
  EXPECT_EQ(activity.GetID(), Common::Guid());
  EXPECT_THAT(handler.calls, ::testing::ElementsAre("mismatch ID 12 13"));
}

TEST(ActivityId, AMissingIdOrUnitThrows) {
  const Activity missing = Over(Composite({}));
  try {
    (void)missing.GetID();
    ADD_FAILURE() << "no throw";
  } catch (const Common::Error& e) {
    EXPECT_THAT(e, TestSupport::HasCode(0xfa000du));
  }
  const Activity empty;
  for (const auto& call : std::vector<std::function<void()>>{[&] { (void)empty.GetID(); },
                                                             [&] { (void)empty.HasID(); },
                                                             [&] { (void)empty.HasEscalatedIssue(); },
                                                             [&] { (void)empty.GetEscalatedIssue(); }}) {
    try {
      call();
      ADD_FAILURE() << "no throw";
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, TestSupport::HasCode(0xfa0001u));
    }
  }
}

TEST(ActivityEscalatedIssue, IsACopyAndCountsAsSetOnceRead) {
  const Activity activity(Factory());
  EXPECT_FALSE(activity.HasEscalatedIssue());
  const std::shared_ptr<Lyx::Construction::Unit> fresh = activity.GetEscalatedIssue();
  ExpectUnit(fresh.get(), Nil());
  EXPECT_TRUE(activity.HasEscalatedIssue());

  const Activity escalated =
      Over(Composite({{"EscalatedIssue", Unset(Array({{Composite({{"Text", Str(u"disk full")}})}}))}}));
  const std::shared_ptr<Lyx::Construction::Unit> issue = escalated.GetEscalatedIssue();
  ExpectUnit(issue.get(), Array({{Composite({{"Text", Str(u"disk full")}})}}));
  Lyx::Util::AddTrait(*issue, "Changed", Nil(), Factory());
  ExpectUnit(&Lyx::Util::GetProperty(escalated.Branch(), "EscalatedIssue").GetValue(),
             Array({{Composite({{"Text", Str(u"disk full")}})}}));
}

TEST(ActivityEscalatedIssue, AMissingFieldThrowsOrReportsAndGivesNothing) {
  const Activity missing = Over(Composite({}));
  try {
    (void)missing.GetEscalatedIssue();
    ADD_FAILURE() << "no throw";
  } catch (const Common::Error& e) {
    EXPECT_THAT(e, TestSupport::HasCode(0xfa000du));
  }
  RecordingHandler handler;
  const Activity quiet = Over(Composite({}), Factory(), &handler);
  EXPECT_EQ(quiet.GetEscalatedIssue(), nullptr);
  EXPECT_THAT(handler.calls, ::testing::ElementsAre("missing EscalatedIssue"));
}

TEST(ActivityEscalatedIssue, AFailedCopyIsAProcessingError) {
  // The object's factory fails its first make, which is the copy's.
  const SerializeTest::CountingFactory failing(1);
  const Activity activity = Over(Composite({{"EscalatedIssue", Str(u"issue")}}), failing);
  try {
    (void)activity.GetEscalatedIssue();
    ADD_FAILURE() << "no throw";
  } catch (const Common::Error& e) {
    EXPECT_THAT(e, TestSupport::HasCode(0xfa0001u));
    EXPECT_THAT(e.GetReason(), TestSupport::HasCode(0x0fff0001u));
  }
  const SerializeTest::CountingFactory failing_again(1);
  RecordingHandler handler;
  const Activity quiet = Over(Composite({{"EscalatedIssue", Str(u"issue")}}), failing_again, &handler);
  EXPECT_EQ(quiet.GetEscalatedIssue(), nullptr);
  EXPECT_THAT(handler.calls, ::testing::ElementsAre("failed EscalatedIssue 268369921"));
}

}  // namespace
