#include "enterprise/common/vum/history/activity_details.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "enterprise/common/lyx/field_access.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "tests/enterprise/common/lyx/declared_record_cases.h"
#include "tests/enterprise/common/lyx/serialize/serialize_checks.h"
#include "tests/enterprise/common/vum/history/history_trees.h"

namespace {

using namespace HistoryTest;
namespace P = Vum::History::Plain;

// The details fields, then the task's seven.
UnitPtr TaskTree(std::initializer_list<const char16_t*> types) {
  UnitPtr unit = DetailsTree();
  for (const char16_t* type : types) unit = Typed(std::move(unit), type);
  Lyx::Construction::CompositeValue& composite = *Lyx::Detail::AsComposite(*unit);
  const auto add = [&](const char* name, UnitPtr value) {
    composite.Set(Factory().CreateProperty(Lyx::StaticName::Owning(name), Unset(std::move(value))));
  };
  add("TaskId", NullGuid());
  add("Name", Str(u""));
  add("Comments", Str(u""));
  add("Result", DWord(0));
  add("ExecutionState", DWord(0));
  add("Type", Str(u""));
  add("Schedule", DWord(0));
  return unit;
}

UnitPtr PlanTree() {
  return Typed(Composite({{"BackupPlanId", Unset(NullGuid())},
                          {"Name", Unset(Str(u""))},
                          {"Origin", Unset(DWord(0))},
                          {"Status", Unset(DWord(0))}}),
               u"Vum::History::Plain::BackupPlanDetails");
}

TEST(ActivityDetailsRecords, FreshRecordsHoldEveryFieldUnsetUnderTheirTypes) {
  const std::vector<RecordCase> cases = {
      {"ActivityDetails", CopyOfNew<P::ActivityDetails>(), &P::ActivityDetails::DefaultUnit, [] { return DetailsTree(); }},
      {"TaskDetails", CopyOfNew<P::TaskDetails>(), &P::TaskDetails::DefaultUnit,
       [] { return TaskTree({u"Vum::History::Plain::TaskDetails"}); }},
      {"BackupPlanDetails", CopyOfNew<P::BackupPlanDetails>(), &P::BackupPlanDetails::DefaultUnit,
       [] { return PlanTree(); }},
      {"BackupTaskDetails", CopyOfNew<P::BackupTaskDetails>(), &P::BackupTaskDetails::DefaultUnit,
       [] {
         UnitPtr unit = TaskTree({u"Vum::History::Plain::TaskDetails", u"Vum::History::Plain::BackupTaskDetails"});
         Lyx::Detail::AsComposite(*unit)->Set(
             Factory().CreateProperty(Lyx::StaticName("BackupPlan"), Unset(PlanTree())));
         return unit;
       }},
      {"CumulativeActivityDetails", CopyOfNew<P::CumulativeActivityDetails>(),
       &P::CumulativeActivityDetails::DefaultUnit,
       [] {
         UnitPtr unit = Typed(DetailsTree(), u"Vum::History::Plain::CumulativeActivityDetails");
         Lyx::Construction::CompositeValue& composite = *Lyx::Detail::AsComposite(*unit);
         composite.Set(Factory().CreateProperty(Lyx::StaticName("FrameID"), Unset(Str(u""))));
         composite.Set(Factory().CreateProperty(Lyx::StaticName("PlanID"), Unset(NullGuid())));
         return unit;
       }},
  };
  ExpectRecordCases(cases);
}

TEST(ActivityDetailsRecords, TheTaskNameAndThePlanNameAreApart) {
  const P::BackupTaskDetails details(Factory());
  Lyx::SetFieldValue(details, "Name", Common::String(u"nightly task"));
  const P::BackupPlanDetails plan(Lyx::PlainObjectData(
      std::shared_ptr<Lyx::Construction::Unit>(details.Root()),
      &Lyx::Util::GetProperty(details.Branch(), "BackupPlan").GetValue(), Factory()));
  Lyx::SetFieldValue(plan, "Name", Common::String(u"weekly plan"));
  EXPECT_EQ(Lyx::GetFieldValue<Common::String>(details, "Name"), u"nightly task");
  EXPECT_EQ(Lyx::GetFieldValue<Common::String>(plan, "Name"), u"weekly plan");
  EXPECT_TRUE(Lyx::HasFieldValue(plan, "Name"));
  EXPECT_FALSE(Lyx::HasFieldValue(plan, "BackupPlanId"));
}

TEST(ActivityDetailsRecords, EachClassStoresItsOwnDefaultLast) {
  EXPECT_EQ(P::TaskDetails(Factory()).GetData().GetDefaultValueGetter(), &P::TaskDetails::DefaultUnit);
  EXPECT_EQ(P::BackupTaskDetails(Factory()).GetData().GetDefaultValueGetter(), &P::BackupTaskDetails::DefaultUnit);
  EXPECT_EQ(P::CumulativeActivityDetails(Factory()).GetData().GetDefaultValueGetter(),
            &P::CumulativeActivityDetails::DefaultUnit);
}

}  // namespace
