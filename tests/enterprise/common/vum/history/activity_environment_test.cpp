#include "enterprise/common/vum/history/activity_environment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/enterprise/common/lyx/declared_record_cases.h"
#include "tests/enterprise/common/lyx/serialize/serialize_checks.h"
#include "tests/enterprise/common/vum/history/history_trees.h"

namespace {

using namespace HistoryTest;
namespace P = Vum::History::Plain;

constexpr const char16_t* kEnvironment = u"Vum::History::Plain::ActivityEnvironment";

TEST(ActivityEnvironmentRecords, FreshRecordsHoldEveryFieldUnsetUnderTheirTypes) {
  const std::vector<RecordCase> cases = {
      {"ActivityEnvironment", CopyOfNew<P::ActivityEnvironment>(), &P::ActivityEnvironment::DefaultUnit,
       [] { return Typed(Composite({}), kEnvironment); }},
      {"TaskExecutionEnvironment", CopyOfNew<P::TaskExecutionEnvironment>(), &P::TaskExecutionEnvironment::DefaultUnit,
       [] {
         return Typed(Composite({{"TaskId", Flag(Unset(NullGuid()), "ForeignKey")}, {"TaskName", Unset(Str(u""))}}),
                      {kEnvironment, u"Vum::History::Plain::TaskExecutionEnvironment"});
       }},
      {"InstanceEnvironment", CopyOfNew<P::InstanceEnvironment>(), &P::InstanceEnvironment::DefaultUnit,
       [] {
         return Typed(Composite({{"InstanceID", Flag(Flag(Unset(NullGuid()), "ForeignKey"), "Instance")},
                                 {"InstanceName", Unset(Str(u""))}}),
                      {kEnvironment, u"Vum::History::Plain::InstanceEnvironment"});
       }},
      {"MachineDetails", CopyOfNew<P::MachineDetails>(), &P::MachineDetails::DefaultUnit,
       [] {
         return Typed(Composite({{"MachineName", Unset(Str(u""))}, {"MachineAvailability", Unset(DWord(0))}}),
                      {kEnvironment, u"Vum::History::Plain::MachineDetails"});
       }},
      {"EntityDetails", CopyOfNew<P::EntityDetails>(), &P::EntityDetails::DefaultUnit,
       [] {
         return Typed(Composite({{"MachineName", Unset(Str(u""))},
                                 {"MachineAvailability", Unset(DWord(0))},
                                 {"ManagedEntity", Unset(Str(u""))},
                                 {"ManagedEntityType", Unset(DWord(0))}}),
                      {kEnvironment, u"Vum::History::Plain::MachineDetails", u"Vum::History::Plain::EntityDetails"});
       }},
  };
  ExpectRecordCases(cases);
}

TEST(ActivityEnvironmentRecords, TaskIdNameIsTheFieldsName) {
  const Lyx::StaticName& name = P::TaskExecutionEnvironment::TaskIdName();
  EXPECT_EQ(std::string(name.GetText()), "TaskId");
  EXPECT_EQ(name.GetHash(), 0x5E7773E479D15A84ull);
  EXPECT_EQ(&name, &P::TaskExecutionEnvironment::TaskIdName());
}

TEST(ActivityEnvironmentRecords, EachClassStoresItsOwnDefaultLast) {
  EXPECT_EQ(P::EntityDetails(Factory()).GetData().GetDefaultValueGetter(), &P::EntityDetails::DefaultUnit);
  EXPECT_EQ(P::InstanceEnvironment(Factory()).GetData().GetDefaultValueGetter(), &P::InstanceEnvironment::DefaultUnit);
}

}  // namespace
