// Tests of the backup scheme and the staging rules and configuration as field tables: their
// trees, what their readers keep, reset and append, the group's type records and iterators.
#include "enterprise/generated/backup_scheme_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/serialize/container_aware_serializer.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/generated/is_records.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

using namespace Vesk::Dto;
using SerializeTest::ReadOver;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

// The tree `value` writes with `flags` in force (1 inside a plan's or a stage's object).
template <typename T>
std::string Written(const T& value, uint64_t flags = 1, bool container_aware = false) {
  return SerializeTest::WrittenTree(value, flags, container_aware);
}


constexpr char kDefaultSchedule[] =
    "{Alarms{list{}} Conditions{list{}} MaxDelayPeriod:i64=-1 RetryPeriod:i64=0 MaxRetries:u32=0 "
    "WaitActionType:u32=2 Unique:bool=0 PreventFromSleeping:bool=1 Type:u32=0}";

// A default rule's fields with module 1 in force.
const std::string kDefaultRule =
    std::string("BeforeBackup:bool=0 AfterBackup:bool=0 OnSchedule:bool=0 RetentionSchedule^7<ScheduleManagement::Schedule>") +
    kDefaultSchedule +
    " DeleteOlderBackupsTimePeriod<Common::TimePeriod>{PeriodType:u32=4 Value:u32=0}"
    " DeleteYoungerBackupsTimePeriod<Common::TimePeriod>{PeriodType:u32=4 Value:u32=0}"
    " BackupUpperLimitSize:u64=0 BackupCountUpperLimit:u32=0 ConsolidateBackup:bool=0 StagingOperationType:u32=0"
    " BackupSetIndex{optional_type{is_null:bool=1}}";

constexpr char kDefaultWindowEx[] =
    "TaskExecutionWindow^57<ConfigurationManagement::TaskExecutionWindowConfigurationEx>{Enabled:bool=0 "
    "Presets{vector{}} Timetable{vector{}}}";

StagingRules FilledRule() {
  StagingRules rule;
  rule.AfterBackup = true;
  rule.RetentionSchedule.MaxRetries = 3;
  rule.DeleteOlderBackupsTimePeriod = {2, 30};
  rule.BackupUpperLimitSize = 1ull << 33;
  rule.BackupCountUpperLimit = 10;
  rule.ConsolidateBackup = true;
  rule.StagingOperationType = 2;
  rule.BackupSetIndex.Set(5);
  return rule;
}

const std::string kFilledRule =
    std::string("BeforeBackup:bool=0 AfterBackup:bool=1 OnSchedule:bool=0 RetentionSchedule^7<ScheduleManagement::Schedule>"
                "{Alarms{list{}} Conditions{list{}} MaxDelayPeriod:i64=-1 RetryPeriod:i64=0 MaxRetries:u32=3 "
                "WaitActionType:u32=2 Unique:bool=0 PreventFromSleeping:bool=1 Type:u32=0}") +
    " DeleteOlderBackupsTimePeriod<Common::TimePeriod>{PeriodType:u32=2 Value:u32=30}"
    " DeleteYoungerBackupsTimePeriod<Common::TimePeriod>{PeriodType:u32=4 Value:u32=0}"
    " BackupUpperLimitSize:u64=8589934592 BackupCountUpperLimit:u32=10 ConsolidateBackup:bool=1 StagingOperationType:u32=2"
    " BackupSetIndex{optional_type{is_null:bool=0 value:u32=5}}";

ScheduleManagement::TimeIntervalCondition NightWindow() {
  ScheduleManagement::TimeIntervalCondition window;
  window.StartTime = {0, 30, 1};
  window.IntervalInSeconds = 3600;
  window.UtcBasedSettings = true;
  window.DaysDisabled = 0x41;
  return window;
}

TEST(BackupScheme, TypeRecordsAreBuiltInTheirOrder) {
  const char* const expected[] = {"Schedule",          "BackupScheme",     "BackupNowParameters",
                                  "TowerOfHanoiParameters", "GfsParameters", "BackupScheduleItem",
                                  "SimpleParameters",  "CustomParameters", "DateTime",
                                  "RunOnceParameters", "StagingRules",     "StagingConfiguration"};
  const auto records = SchemeTypeRecords();
  ExpectIsRecords(records, "Vesk::Dto::", expected);
  EXPECT_EQ(Serialization::GetMetaInfo<BackupScheme>().get(), records[1].get());
  EXPECT_EQ(Serialization::GetMetaInfo<StagingRules>().get(), records[10].get());
  EXPECT_EQ(Serialization::GetMetaInfo<StagingConfiguration>().get(), records[11].get());
}

TEST(BackupScheme, TheIdFieldCarriesItsTwoTraitsInOrder) {
  const Serialization::FieldMetaInfoMap& traits = SchemeFieldTraits();
  EXPECT_EQ(traits.Size(), 1u);
  const Serialization::MetaInfo& id = traits.Find("ID");
  ASSERT_NE(id, nullptr);
  ASSERT_EQ(id->size(), 2u);
  EXPECT_STREQ(id->at(0).Name, "PrimaryKey");
  EXPECT_STREQ(id->at(1).Name, "ProtectionSchedule");
  for (const Serialization::MetaInfoTrait& trait : *id) {
    EXPECT_STREQ(trait.ValueKind, "NilValue");
    EXPECT_STREQ(trait.Value, "");
  }
  EXPECT_EQ(traits.Find("Type"), nullptr);
  EXPECT_EQ(traits.Find("Parameters"), nullptr);
}

TEST(StagingConfiguration, WritersGiveTheirKeysInOrder) {
  StagingConfiguration filled;
  filled.StagingRulesSet = {FilledRule(), StagingRules{}};
  filled.MaintenanceWindow.Set(NightWindow());
  filled.CleanUpIfNoSpace = true;
  filled.TaskExecutionWindow.Enabled = true;
  const std::pair<std::string, std::string> cases[] = {
      {Written(StagingRules{}), kDefaultRule},
      {Written(FilledRule()), kFilledRule},
      {Written(StagingConfiguration{}),
       std::string("StagingRulesSet{list{}} MaintenanceWindow{optional_type{is_null:bool=1}} CleanUpIfNoSpace:bool=0 ") +
           kDefaultWindowEx},
      {Written(filled),
       "StagingRulesSet{list{item<Vesk::Dto::StagingRules>{" + kFilledRule + "} item<Vesk::Dto::StagingRules>{" +
           kDefaultRule +
           "}}} MaintenanceWindow{optional_type{is_null:bool=0 value^7<ScheduleManagement::TimeIntervalCondition>{"
           "StartTime<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=30 Hour:u8=1} IntervalInSeconds:u32=3600 "
           "UtcBasedSettings:bool=1 DaysDisabled:u8=65 IsInvertedInterval:bool=0}}} CleanUpIfNoSpace:bool=1 "
           "TaskExecutionWindow^57<ConfigurationManagement::TaskExecutionWindowConfigurationEx>{Enabled:bool=1 "
           "Presets{vector{}} Timetable{vector{}}}"},
      {Written(BackupScheme{}), "Type:u32=0 Parameters{is_empty:bool=1}"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

// Outside module 1 the items and periods switch to it; under 7 the schedule's key carries 0.
TEST(StagingConfiguration, KeysCarryTheModuleOnlyWhereTheWordChanges) {
  StagingConfiguration one;
  one.StagingRulesSet = {StagingRules{}};
  const std::string rule_at_zero =
      std::string("BeforeBackup:bool=0 AfterBackup:bool=0 OnSchedule:bool=0 RetentionSchedule^7<ScheduleManagement::Schedule>") +
      kDefaultSchedule +
      " DeleteOlderBackupsTimePeriod<Common::TimePeriod>{PeriodType:u32=4 Value:u32=0}"
      " DeleteYoungerBackupsTimePeriod<Common::TimePeriod>{PeriodType:u32=4 Value:u32=0}"
      " BackupUpperLimitSize:u64=0 BackupCountUpperLimit:u32=0 ConsolidateBackup:bool=0 StagingOperationType:u32=0"
      " BackupSetIndex{optional_type{is_null:bool=1}}";
  EXPECT_EQ(Written(one, 0),
            "StagingRulesSet{list{item^1<Vesk::Dto::StagingRules>{" + rule_at_zero +
                "}}} MaintenanceWindow{optional_type{is_null:bool=1}} CleanUpIfNoSpace:bool=0 " + kDefaultWindowEx);
  EXPECT_EQ(Written(StagingRules{}, 7),
            std::string("BeforeBackup:bool=0 AfterBackup:bool=0 OnSchedule:bool=0 "
                        "RetentionSchedule<ScheduleManagement::Schedule>") +
                kDefaultSchedule +
                " DeleteOlderBackupsTimePeriod^1<Common::TimePeriod>{PeriodType:u32=4 Value:u32=0}"
                " DeleteYoungerBackupsTimePeriod^1<Common::TimePeriod>{PeriodType:u32=4 Value:u32=0}"
                " BackupUpperLimitSize:u64=0 BackupCountUpperLimit:u32=0 ConsolidateBackup:bool=0"
                " StagingOperationType:u32=0 BackupSetIndex{optional_type{is_null:bool=1}}");
}

// The nested lists and vectors go to it whole as well.
TEST(StagingConfiguration, AContainerAwareSerializerGetsTheRuleListOnce) {
  const std::string rule_tail =
      "MaxDelayPeriod:i64=-1 RetryPeriod:i64=0 MaxRetries:u32=0 WaitActionType:u32=2 Unique:bool=0 "
      "PreventFromSleeping:bool=1 Type:u32=0} DeleteOlderBackupsTimePeriod<Common::TimePeriod>{PeriodType:u32=4 "
      "Value:u32=0} DeleteYoungerBackupsTimePeriod<Common::TimePeriod>{PeriodType:u32=4 Value:u32=0} "
      "BackupUpperLimitSize:u64=0 BackupCountUpperLimit:u32=0 ConsolidateBackup:bool=0 StagingOperationType:u32=0 "
      "BackupSetIndex{optional_type{is_null:bool=1}}";
  StagingRules second;
  second.OnSchedule = true;
  StagingConfiguration two;
  two.StagingRulesSet = {StagingRules{}, second};
  const std::string window =
      "TaskExecutionWindow^57<ConfigurationManagement::TaskExecutionWindowConfigurationEx>{Enabled:bool=0 "
      "Presets:vector{} Timetable:vector{}}";
  EXPECT_EQ(Written(two, 1, true),
            "StagingRulesSet:list{item{BeforeBackup:bool=0 AfterBackup:bool=0 OnSchedule:bool=0 "
            "RetentionSchedule^7<ScheduleManagement::Schedule>{Alarms:list{} Conditions:list{} " +
                rule_tail +
                "} item{BeforeBackup:bool=0 AfterBackup:bool=0 OnSchedule:bool=1 "
                "RetentionSchedule^7<ScheduleManagement::Schedule>{Alarms:list{} Conditions:list{} " +
                rule_tail + "}} MaintenanceWindow{optional_type{is_null:bool=1}} CleanUpIfNoSpace:bool=0 " + window);
  EXPECT_EQ(Written(StagingConfiguration{}, 1, true),
            "StagingRulesSet:list{} MaintenanceWindow{optional_type{is_null:bool=1}} CleanUpIfNoSpace:bool=0 " + window);
}

// What an iterator writes, element by element, as a container-aware serializer drives it.
template <typename C>
std::string Iterated(const C& elements, uint64_t flags) {
  Serialization::ValueIterator iterator(elements.begin(), elements.end());
  TreeSerializer s;
  s.SetFlags(flags);
  for (; iterator.HasCurrent(); iterator.Next()) iterator.WriteCurrent(s);
  EXPECT_EQ(s.Depth(), 0);
  return s.Tree();
}

TEST(StagingConfiguration, IteratorsWriteOneItemPerElementInOrder) {
  EXPECT_EQ(Iterated(std::list<StagingRules>{}, 1), "");
  EXPECT_EQ(Iterated(std::list<StagingRules>{FilledRule(), StagingRules{}}, 1),
            "item{" + kFilledRule + "} item{" + kDefaultRule + "}");
  Common::Guid first;
  Common::Guid second;
  ASSERT_TRUE(first.Parse("0000000B-0000-0000-0000-000000000000"));
  ASSERT_TRUE(second.Parse("0000000A-0000-0000-0000-0000000000FF"));
  EXPECT_EQ(Iterated(std::list<Common::Guid>{}, 57), "");
  EXPECT_EQ(Iterated(std::list<Common::Guid>{first, second}, 57),
            "item:guid=0000000B-0000-0000-0000-000000000000 item:guid=0000000A-0000-0000-0000-0000000000FF");
}

TEST(StagingConfiguration, ARuleListIsReplacedOnlyOnceItsListNodeIsEntered) {
  StagingConfiguration held;
  held.StagingRulesSet = {FilledRule()};
  const std::pair<const char*, std::list<StagingRules>> cases[] = {
      {"CleanUpIfNoSpace:bool=1", {FilledRule()}},
      {"StagingRulesSet{}", {FilledRule()}},
      {"StagingRulesSet{vector{item{}}}", {FilledRule()}},
      {"StagingRulesSet{list{}}", {}},
      {"StagingRulesSet{list{item{} item{}}}", {StagingRules{}, StagingRules{}}},
  };
  for (const auto& [tree, expected] : cases) {
    SCOPED_TRACE(tree);
    EXPECT_EQ(ReadOver(held, tree).StagingRulesSet, expected);
  }
}

// A new element starts at a new rule's defaults, whatever the list held before.
TEST(StagingConfiguration, AnItemWithSomeKeysKeepsANewRulesDefaults) {
  StagingConfiguration held;
  held.StagingRulesSet = {FilledRule()};
  const StagingConfiguration read =
      ReadOver(held, "StagingRulesSet{list{item{OnSchedule:bool=1 BackupCountUpperLimit:u32=7 "
                     "RetentionSchedule{MaxRetries:u32=2}}}}");
  ASSERT_EQ(read.StagingRulesSet.size(), 1u);
  const StagingRules& rule = read.StagingRulesSet.front();
  EXPECT_TRUE(rule.OnSchedule);
  EXPECT_FALSE(rule.AfterBackup);
  EXPECT_EQ(rule.BackupCountUpperLimit, 7u);
  EXPECT_EQ(rule.BackupUpperLimitSize, 0u);
  EXPECT_EQ(rule.DeleteOlderBackupsTimePeriod, (Common::TimePeriod{4, 0}));
  EXPECT_EQ(rule.DeleteYoungerBackupsTimePeriod, (Common::TimePeriod{4, 0}));
  EXPECT_TRUE(rule.BackupSetIndex.IsNull);
  EXPECT_EQ(rule.BackupSetIndex.Value, 0u);
  EXPECT_EQ(rule.RetentionSchedule.MaxRetries, 2u);
  EXPECT_TRUE(rule.RetentionSchedule.PreventFromSleeping);
  EXPECT_EQ(rule.RetentionSchedule.MaxDelayPeriod, -1);
  EXPECT_EQ(rule.RetentionSchedule.WaitActionType, 2u);
}

// An "item" that cannot be entered ends the list with its element appended at the defaults;
// the fields after the list are still read.
TEST(StagingConfiguration, AFailedItemLeavesItsAppendedElement) {
  const StagingConfiguration read = ReadOver(
      StagingConfiguration{}, "StagingRulesSet{list{item{OnSchedule:bool=1} item:u32=5 item{AfterBackup:bool=1}}} "
                              "CleanUpIfNoSpace:bool=1");
  ASSERT_EQ(read.StagingRulesSet.size(), 2u);
  EXPECT_TRUE(read.StagingRulesSet.front().OnSchedule);
  EXPECT_EQ(read.StagingRulesSet.back(), StagingRules{});
  EXPECT_TRUE(read.CleanUpIfNoSpace);
}

TEST(StagingConfiguration, OptionalsAreNullOnceEnteredUntilTheirValueIsRead) {
  StagingRules held_rule;
  held_rule.BackupSetIndex.Set(7);
  struct Case {
    const char* tree;
    bool is_null;
    uint32_t value;
  };
  const Case index_cases[] = {
      {"StagingOperationType:u32=1", false, 7},
      {"BackupSetIndex{}", false, 7},
      {"BackupSetIndex{optional_type{}}", true, 0},
      {"BackupSetIndex{optional_type{value:u32=3}}", true, 0},
      {"BackupSetIndex{optional_type{is_null:bool=1 value:u32=3}}", true, 0},
      {"BackupSetIndex{optional_type{is_null:bool=0}}", true, 0},
      {"BackupSetIndex{optional_type{is_null:bool=0 value:text=3}}", true, 0},
      {"BackupSetIndex{optional_type{is_null:bool=0 value:u32=3}}", false, 3},
  };
  for (const Case& c : index_cases) {
    SCOPED_TRACE(c.tree);
    const StagingRules read = ReadOver(held_rule, c.tree);
    EXPECT_EQ(read.BackupSetIndex.IsNull, c.is_null);
    EXPECT_EQ(read.BackupSetIndex.Value, c.value);
  }

  StagingConfiguration held;
  held.MaintenanceWindow.Set(NightWindow());
  const ScheduleManagement::TimeIntervalCondition zero;
  ScheduleManagement::TimeIntervalCondition sixty;
  sixty.IntervalInSeconds = 60;
  struct WindowCase {
    const char* tree;
    bool is_null;
    const ScheduleManagement::TimeIntervalCondition* value;
  };
  const ScheduleManagement::TimeIntervalCondition night = NightWindow();
  const WindowCase window_cases[] = {
      {"CleanUpIfNoSpace:bool=1", false, &night},
      {"MaintenanceWindow{optional_type{}}", true, &zero},
      {"MaintenanceWindow{optional_type{is_null:bool=0}}", true, &zero},
      {"MaintenanceWindow{optional_type{is_null:bool=0 value:u32=1}}", true, &zero},
      {"MaintenanceWindow{optional_type{is_null:bool=0 value{}}}", false, &zero},
      {"MaintenanceWindow{optional_type{is_null:bool=0 value{IntervalInSeconds:u32=60}}}", false, &sixty},
  };
  for (const WindowCase& c : window_cases) {
    SCOPED_TRACE(c.tree);
    const StagingConfiguration read = ReadOver(held, c.tree);
    EXPECT_EQ(read.MaintenanceWindow.IsNull, c.is_null);
    EXPECT_TRUE(ScheduleManagement::Detail::SameValue(read.MaintenanceWindow.Value, *c.value));
  }
}

TEST(StagingConfiguration, OtherFieldsAreReadAsWritten) {
  StagingConfiguration held;
  held.TaskExecutionWindow.Timetable = {{2, {}, {}, "old"}};
  const StagingConfiguration read = ReadOver(
      held, "CleanUpIfNoSpace:bool=1 TaskExecutionWindow{Enabled:bool=1} "
            "StagingRulesSet{list{item{DeleteYoungerBackupsTimePeriod{Value:u32=9} BackupUpperLimitSize:u64=4294967296}}}");
  // Keys are read in table order: the list comes first whatever the tree's order.
  ASSERT_EQ(read.StagingRulesSet.size(), 1u);
  EXPECT_EQ(read.StagingRulesSet.front().DeleteYoungerBackupsTimePeriod, (Common::TimePeriod{4, 9}));
  EXPECT_EQ(read.StagingRulesSet.front().BackupUpperLimitSize, 1ull << 32);
  EXPECT_TRUE(read.CleanUpIfNoSpace);
  EXPECT_TRUE(read.TaskExecutionWindow.Enabled);
  ASSERT_EQ(read.TaskExecutionWindow.Timetable.size(), 1u);
  EXPECT_EQ(read.TaskExecutionWindow.Timetable.front().PresetId, "old");
}

SharedUnit ParametersUnit() {
  using namespace SerializeTest;
  return SharedUnit(Composite({{"Level", DWord(3)}, {"Name", Str(u"gfs")}}));
}

// Outside the object model the unit travels as "is_empty" and its byte form.
TEST(BackupScheme, ParametersTravelAsOneUnitOverAnySerializer) {
  const BackupScheme filled{4, ParametersUnit()};
  const std::string tree = Written(filled);
  EXPECT_EQ(tree.rfind("Type:u32=4 Parameters{is_empty:bool=0 value:blob=", 0), 0u) << tree;
  const BackupScheme read = ReadOver(BackupScheme{}, tree);
  EXPECT_EQ(read.Type, 4u);
  ASSERT_NE(read.Parameters, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*read.Parameters, *filled.Parameters));

  const BackupScheme null_read = ReadOver(filled, "Type:u32=1 Parameters{is_empty:bool=1}");
  EXPECT_EQ(null_read.Type, 1u);
  EXPECT_EQ(null_read.Parameters, nullptr);

  const char* const kept[] = {"Type:u32=1", "Parameters{}", "Parameters{is_empty:bool=0}",
                              "Parameters{is_empty:bool=0 value:blob=ffff}"};
  for (const char* kept_tree : kept) {
    SCOPED_TRACE(kept_tree);
    const BackupScheme read_kept = ReadOver(filled, kept_tree);
    EXPECT_EQ(read_kept.Parameters, filled.Parameters);
  }
}

TEST(BackupScheme, OverTheObjectModelTheUnitIsTheParametersNode) {
  using namespace SerializeTest;
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  const BackupScheme filled{4, ParametersUnit()};
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(filled, factory);
  const UnitPtr expected =
      With(With(Composite({{"Type", DWord(4)}, {"Parameters", Composite({{"Level", DWord(3)}, {"Name", Str(u"gfs")}})}}),
                "Is", Str(u"Vesk::Dto::BackupScheme")),
           "Version", QWord(1));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *expected)) << Printed(unit.get()) << Printed(expected.get());
  BackupScheme read;
  Lyx::Serialization::DeserializeFromUnit(*unit, read, factory);
  EXPECT_EQ(read, filled);

  const UnitPtr null_unit = Lyx::Serialization::SerializeToUnit(BackupScheme{}, factory);
  const UnitPtr null_expected = With(
      With(Composite({{"Type", DWord(0)}, {"Parameters", Flag(Nil(), "IsEmpty")}}), "Is", Str(u"Vesk::Dto::BackupScheme")),
      "Version", QWord(1));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*null_unit, *null_expected)) << Printed(null_unit.get());
  BackupScheme held = filled;
  Lyx::Serialization::DeserializeFromUnit(*null_unit, held, factory);
  EXPECT_EQ(held.Type, 0u);
  EXPECT_EQ(held.Parameters, nullptr);
}

TEST(StagingConfiguration, FilledRecordsReadBackEqual) {
  StagingConfiguration filled;
  filled.StagingRulesSet = {FilledRule(), StagingRules{}};
  filled.MaintenanceWindow.Set(NightWindow());
  filled.CleanUpIfNoSpace = true;
  filled.TaskExecutionWindow.Enabled = true;
  filled.TaskExecutionWindow.Presets = {{"night", {1}, {1, 20}}};
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  StagingConfiguration read;
  Lyx::Serialization::DeserializeFromUnit(*Lyx::Serialization::SerializeToUnit(filled, factory), read, factory);
  EXPECT_EQ(read, filled);
  const std::string tree = Written(filled);
  EXPECT_EQ(ReadOver(StagingConfiguration{}, tree), filled);
}

TEST(StagingConfiguration, AWriterFailureLeavesTheObjectsEnded) {
  StagingConfiguration filled;
  filled.StagingRulesSet = {FilledRule()};
  filled.MaintenanceWindow.Set(NightWindow());
  SerializeTest::ExpectFailedWritesEndTheirObjects(filled, 1);
}

}  // namespace
