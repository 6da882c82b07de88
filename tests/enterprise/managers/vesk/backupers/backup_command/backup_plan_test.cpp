// Tests of the backup plan's records: defaults, copies that share and copies that own,
// equality and printout.
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"

namespace {

using Vesk::Dto::BackupPlan;
using Vesk::Dto::SharedUnit;
using Vesk::Dto::Stage;
using Vesk::Dto::StagingRules;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// A composite {"Value": text}.
SharedUnit TextUnit(const char16_t* text) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, "Value", Factory().CreateString(text), Factory());
  return SharedUnit(std::move(unit));
}

std::shared_ptr<const Vesk::Qeb::Item> MakeItem(const char16_t* name, const char16_t* attribute) {
  return std::make_shared<Vesk::Qeb::ReadOnlyItem>(Vesk::Qeb::ItemKey(name, "volume"), name,
                                                   std::vector<Vesk::Qeb::ItemKey>{Vesk::Qeb::ItemKey(u"disk", "disk")},
                                                   name, TextUnit(attribute));
}

StagingRules Rule(uint32_t count, uint32_t alarm_seconds) {
  StagingRules rule;
  rule.AfterBackup = true;
  rule.BackupCountUpperLimit = count;
  auto alarm = std::make_shared<ScheduleManagement::TimeSinceTaskFinishedAlarm>();
  alarm->IntervalInSeconds = alarm_seconds;
  rule.RetentionSchedule.Alarms.push_back(alarm);
  rule.RetentionSchedule.Conditions.push_back(std::make_shared<ScheduleManagement::AllUsersIdleCondition>());
  rule.BackupSetIndex.Set(count);
  return rule;
}

Stage MakeStage(const char16_t* uri, const char16_t* password, std::vector<StagingRules> rules) {
  Stage stage;
  stage.LocationUri = uri;
  stage.ArchiveName = u"Archive";
  stage.LocationCredentials = {u"location-user", password};
  stage.Configuration.StagingRulesSet.assign(rules.begin(), rules.end());
  stage.Configuration.MaintenanceWindow.Set({});
  stage.Configuration.MaintenanceWindow.Value.IntervalInSeconds = 3600;
  stage.Configuration.TaskExecutionWindow.Presets.push_back({"night", {1}, {1, 50}});
  stage.PostAction = Vesk::Dto::Action(Factory());
  stage.LocationScript.Set({"echo", u"/bin/sh"});
  stage.MultiStreamingCount.Set(2);
  return stage;
}

// A plan with a value in every kind of member; every shared object made anew.
BackupPlan FilledPlan() {
  BackupPlan plan;
  plan.Name = u"Weekly";
  plan.Frame = u"frame";
  plan.Type = 1;
  plan.Target.Inclusions.push_back({MakeItem(u"C:", u"c-attributes"), TextUnit(u"c-options")});
  plan.Target.Inclusions.push_back({MakeItem(u"D:", u"d-attributes"), nullptr});
  plan.Target.Exclusions.push_back(MakeItem(u"E:", u"e-attributes"));
  plan.Route.Stages.push_back(MakeStage(u"file:///first", u"first-secret", {Rule(3, 60), Rule(5, 120)}));
  plan.Route.Stages.push_back(MakeStage(u"file:///second", u"second-secret", {Rule(7, 180)}));
  plan.Route.ArchiveSlicing = TextUnit(u"slicing");
  plan.Options.CommonParameters.Account = {u"account-user", u"account-secret"};
  plan.Options.SpecificParameters = TextUnit(u"specific");
  plan.Options.BackupOptions.ArchiveProtection.PasswordUrl = {u"archive-user", u"archive-secret"};
  plan.Options.BackupOptions.Notification.Email.OutgoingServerLogon = {u"smtp-user", u"smtp-secret"};
  plan.Scheme.Type = 2;
  plan.Scheme.Parameters = TextUnit(u"scheme");
  return plan;
}

TEST(BackupPlan, ADefaultPlanHoldsNothingAndTheOptionsDefaults) {
  const BackupPlan plan;
  EXPECT_EQ(plan.ID.ToString(), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(plan.OwnerID.ToString(), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(plan.CentralizedProtectionPlan.ToString(), "00000000-0000-0000-0000-000000000000");
  EXPECT_TRUE(plan.Target.Inclusions.empty());
  EXPECT_TRUE(plan.Target.Exclusions.empty());
  EXPECT_TRUE(plan.Route.Stages.empty());
  EXPECT_TRUE(plan.Route.MaintenanceWindow.IsNull);
  EXPECT_TRUE(plan.Route.MaintenanceWindow.Value == ScheduleManagement::TimeIntervalCondition());
  EXPECT_EQ(plan.Route.MaintenanceWindow.Value.IntervalInSeconds, 0u);
  EXPECT_EQ(plan.Route.ArchiveSlicing, nullptr);
  EXPECT_FALSE(plan.Options.CommonParameters.UseCurrentUserCredentials);
  EXPECT_FALSE(plan.Options.CommonParameters.BackupToFile);
  EXPECT_EQ(plan.Options.CommonParameters.Account.UserName, u"");
  EXPECT_EQ(plan.Options.CommonParameters.Account.Password, u"");
  EXPECT_EQ(plan.Options.CommonParameters.ArchiveOwnerName, u"");
  EXPECT_EQ(plan.Options.SpecificParameters, nullptr);
  EXPECT_TRUE(plan.Options.BackupOptions == ConfigurationManagement::BackupConfiguration());
  EXPECT_EQ(plan.Options.BackupOptions.SimultaneousBackups.SimultaneousBackupsNumber.Get(), 2u);
  EXPECT_TRUE(plan.Options.ConversionToVM == PolicyManagement::ConversionToVMInfo());
  EXPECT_TRUE(plan.Options.ConversionToVM.CpuCount.IsNull);
  EXPECT_EQ(plan.Frame + plan.BackupComment + plan.Name + plan.UserDefinedLabel, u"");
  EXPECT_EQ(plan.Type + plan.DataType + plan.SetLevel + plan.Origin, 0u);
  EXPECT_EQ(plan.Scheme.Type, 0u);
  EXPECT_EQ(plan.Scheme.Parameters, nullptr);
}

TEST(BackupPlan, ANewStageAndRuleHoldTheirDefaults) {
  const Stage stage;
  EXPECT_FALSE(stage.PostAction.HasBranch());
  EXPECT_TRUE(stage.Configuration.StagingRulesSet.empty());
  EXPECT_TRUE(stage.Configuration.MaintenanceWindow.IsNull);
  EXPECT_FALSE(stage.Configuration.CleanUpIfNoSpace);
  EXPECT_TRUE(stage.UseProtectionPlanCredentials);
  EXPECT_EQ(stage.LocationUriType + stage.DestinationKind, 0u);
  EXPECT_TRUE(stage.LocationScript.IsNull);
  EXPECT_TRUE(stage.MultiStreamingCount.IsNull);
  EXPECT_TRUE(stage.ValidationOptions.IsNull);
  EXPECT_TRUE(stage.ValidationOptions.Value == PolicyManagement::ArchiveValidationInfo());

  const StagingRules rule;
  EXPECT_FALSE(rule.BeforeBackup || rule.AfterBackup || rule.OnSchedule || rule.ConsolidateBackup);
  EXPECT_EQ(rule.DeleteOlderBackupsTimePeriod.PeriodType, 4u);
  EXPECT_EQ(rule.DeleteOlderBackupsTimePeriod.Value, 0u);
  EXPECT_EQ(rule.DeleteYoungerBackupsTimePeriod.PeriodType, 4u);
  EXPECT_EQ(rule.DeleteYoungerBackupsTimePeriod.Value, 0u);
  EXPECT_EQ(rule.BackupUpperLimitSize, 0u);
  EXPECT_EQ(rule.BackupCountUpperLimit + rule.StagingOperationType, 0u);
  EXPECT_TRUE(rule.BackupSetIndex.IsNull);
  EXPECT_EQ(rule.BackupSetIndex.Value, 0u);
  EXPECT_TRUE(rule.RetentionSchedule.Alarms.empty());
  EXPECT_EQ(rule.RetentionSchedule.MaxDelayPeriod, -1);
  EXPECT_EQ(rule.RetentionSchedule.WaitActionType, 2u);
  EXPECT_TRUE(rule.RetentionSchedule.PreventFromSleeping);
}

// Under ASan a shared member freed with the source would be a use after free here.
TEST(BackupPlan, ACopyKeepsTheSharedMembersAliveAfterItsSourceIsGone) {
  auto source = std::make_unique<BackupPlan>(FilledPlan());
  const std::weak_ptr<const Vesk::Qeb::Item> item = source->Target.Inclusions[0].Item;
  const std::weak_ptr<const Lyx::View::Unit> options = source->Target.Inclusions[0].Options;
  const std::weak_ptr<const Vesk::Qeb::Item> excluded = source->Target.Exclusions[0];
  const std::weak_ptr<Lyx::Construction::Unit> post_action = source->Route.Stages.front().PostAction.Root();
  const std::weak_ptr<ScheduleManagement::Alarm> alarm =
      source->Route.Stages.front().Configuration.StagingRulesSet.front().RetentionSchedule.Alarms.front();
  const std::weak_ptr<ScheduleManagement::Condition> condition =
      source->Route.Stages.back().Configuration.StagingRulesSet.front().RetentionSchedule.Conditions.front();
  const std::weak_ptr<const Lyx::View::Unit> slicing = source->Route.ArchiveSlicing;
  const std::weak_ptr<const Lyx::View::Unit> specific = source->Options.SpecificParameters;
  const std::weak_ptr<const Lyx::View::Unit> scheme = source->Scheme.Parameters;

  const BackupPlan copy = *source;
  source.reset();

  EXPECT_EQ(item.lock(), copy.Target.Inclusions[0].Item);
  EXPECT_EQ(options.lock(), copy.Target.Inclusions[0].Options);
  EXPECT_EQ(excluded.lock(), copy.Target.Exclusions[0]);
  EXPECT_EQ(post_action.lock(), copy.Route.Stages.front().PostAction.Root());
  EXPECT_EQ(alarm.lock(), copy.Route.Stages.front().Configuration.StagingRulesSet.front().RetentionSchedule.Alarms.front());
  EXPECT_EQ(condition.lock(),
            copy.Route.Stages.back().Configuration.StagingRulesSet.front().RetentionSchedule.Conditions.front());
  EXPECT_EQ(slicing.lock(), copy.Route.ArchiveSlicing);
  EXPECT_EQ(specific.lock(), copy.Options.SpecificParameters);
  EXPECT_EQ(scheme.lock(), copy.Scheme.Parameters);
  // Still readable through the copy alone.
  EXPECT_EQ(copy.Target.Inclusions[0].Item->GetDisplayedName(), u"C:");
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(copy.Route.Stages.front().PostAction.Branch(), "Is", u"Vesk::Dto::Action"));
  EXPECT_TRUE(copy == FilledPlan());
}

TEST(BackupPlan, ACopyOwnsItsTextsAndListsInTheSameOrder) {
  const BackupPlan source = FilledPlan();
  BackupPlan copy = source;
  ASSERT_EQ(copy.Route.Stages.size(), 2u);
  EXPECT_EQ(copy.Route.Stages.front().LocationUri, u"file:///first");
  EXPECT_EQ(copy.Route.Stages.back().LocationUri, u"file:///second");
  ASSERT_EQ(copy.Route.Stages.front().Configuration.StagingRulesSet.size(), 2u);
  EXPECT_EQ(copy.Route.Stages.front().Configuration.StagingRulesSet.front().BackupCountUpperLimit, 3u);
  EXPECT_EQ(copy.Route.Stages.front().Configuration.StagingRulesSet.back().BackupCountUpperLimit, 5u);

  copy.Name = u"Daily";
  copy.Route.Stages.front().LocationUri = u"file:///moved";
  copy.Route.Stages.front().LocationCredentials.Password = u"changed";
  copy.Route.Stages.front().Configuration.StagingRulesSet.front().BackupCountUpperLimit = 30;
  copy.Route.Stages.front().Configuration.StagingRulesSet.pop_back();
  copy.Route.Stages.back().Configuration.TaskExecutionWindow.Presets.clear();
  copy.Route.Stages.front().Configuration.StagingRulesSet.front().RetentionSchedule.Alarms.clear();
  copy.Route.Stages.pop_back();
  copy.Target.Inclusions.pop_back();

  EXPECT_EQ(source.Name, u"Weekly");
  ASSERT_EQ(source.Route.Stages.size(), 2u);
  EXPECT_EQ(source.Route.Stages.front().LocationUri, u"file:///first");
  EXPECT_EQ(source.Route.Stages.front().LocationCredentials.Password, u"first-secret");
  ASSERT_EQ(source.Route.Stages.front().Configuration.StagingRulesSet.size(), 2u);
  EXPECT_EQ(source.Route.Stages.front().Configuration.StagingRulesSet.front().BackupCountUpperLimit, 3u);
  EXPECT_EQ(source.Route.Stages.front().Configuration.StagingRulesSet.front().RetentionSchedule.Alarms.size(), 1u);
  EXPECT_EQ(source.Route.Stages.back().Configuration.TaskExecutionWindow.Presets.size(), 1u);
  EXPECT_EQ(source.Target.Inclusions.size(), 2u);
  EXPECT_TRUE(source == FilledPlan());
}

TEST(BackupPlan, ACopiedStageSharesItsPostActionUnit) {
  const Stage stage = MakeStage(u"file:///s", u"pw", {});
  const Stage copy = stage;
  ASSERT_TRUE(copy.PostAction.HasBranch());
  EXPECT_EQ(&copy.PostAction.Branch(), &stage.PostAction.Branch());
  const Stage none;
  const Stage none_copy = none;
  EXPECT_FALSE(none_copy.PostAction.HasBranch());
}

// Every change is of a member of another kind; each must make the plans unequal, while plans
// built alike with objects of their own are equal.
TEST(BackupPlan, EqualityIsByContentAtEveryLevel) {
  EXPECT_TRUE(FilledPlan() == FilledPlan());
  EXPECT_TRUE(BackupPlan() == BackupPlan());
  EXPECT_FALSE(FilledPlan() == BackupPlan());
  using Change = std::function<void(BackupPlan&)>;
  const std::vector<std::pair<const char*, Change>> changes = {
      {"an option unit's content", [](BackupPlan& p) { p.Target.Inclusions[0].Options = TextUnit(u"other"); }},
      {"an option unit made null", [](BackupPlan& p) { p.Target.Inclusions[0].Options = nullptr; }},
      {"an item's attributes", [](BackupPlan& p) { p.Target.Inclusions[0].Item = MakeItem(u"C:", u"x"); }},
      {"an item's key", [](BackupPlan& p) { p.Target.Exclusions[0] = MakeItem(u"F:", u"e-attributes"); }},
      {"an alarm's field",
       [](BackupPlan& p) {
         auto alarm = std::make_shared<ScheduleManagement::TimeSinceTaskFinishedAlarm>();
         alarm->IntervalInSeconds = 61;
         p.Route.Stages.front().Configuration.StagingRulesSet.front().RetentionSchedule.Alarms.front() = alarm;
       }},
      {"a condition's class",
       [](BackupPlan& p) {
         p.Route.Stages.front().Configuration.StagingRulesSet.front().RetentionSchedule.Conditions.front() =
             std::make_shared<ScheduleManagement::AllLoggedOffCondition>();
       }},
      {"a post action gone", [](BackupPlan& p) { p.Route.Stages.back().PostAction = Vesk::Dto::Action(); }},
      {"a post action of another class",
       [](BackupPlan& p) {
         p.Route.Stages.back().PostAction =
             Vesk::Dto::Action(Lyx::PlainObjectData(Vesk::Dto::SlicingConfiguration(Factory()).Copy(), Factory()));
       }},
      {"the stages' order", [](BackupPlan& p) { p.Route.Stages.reverse(); }},
      {"a rule's optional", [](BackupPlan& p) { p.Route.Stages.back().Configuration.StagingRulesSet.back().BackupSetIndex.Reset(); }},
      {"a maintenance window", [](BackupPlan& p) { p.Route.Stages.back().Configuration.MaintenanceWindow.Value.DaysDisabled = 1; }},
      {"a preset", [](BackupPlan& p) { p.Route.Stages.back().Configuration.TaskExecutionWindow.Presets[0].PresetId = "day"; }},
      {"a script", [](BackupPlan& p) { p.Route.Stages.back().LocationScript.Value.Body = "ls"; }},
      {"a stage's password", [](BackupPlan& p) { p.Route.Stages.back().LocationCredentials.Password = u"x"; }},
      {"a backup option", [](BackupPlan& p) { p.Options.BackupOptions.Tapes.Multistreaming.Set({}); }},
      {"the conversion to a VM", [](BackupPlan& p) { p.Options.ConversionToVM.CpuCount.Set(2); }},
      {"a stage's validation", [](BackupPlan& p) { p.Route.Stages.back().ValidationOptions.Value.ValidationScope = 1; }},
      {"the slicing unit", [](BackupPlan& p) { p.Route.ArchiveSlicing = nullptr; }},
      {"the scheme's parameters", [](BackupPlan& p) { p.Scheme.Parameters = TextUnit(u"other"); }},
      {"the last member", [](BackupPlan& p) { p.CentralizedProtectionPlan = Common::Guid::FromBytes(std::array<uint8_t, 16>{1}); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    BackupPlan changed = FilledPlan();
    change(changed);
    EXPECT_FALSE(changed == FilledPlan());
  }
}

TEST(BackupPlan, PrintsNoPassword) {
  BackupPlan plan = FilledPlan();
  // A unit's secrets are hidden as the masked printout of units hides them.
  std::unique_ptr<Lyx::Construction::Unit> options = Factory().CreateComposite();
  Lyx::Util::AddProperty(*options, "VolumePassword", Factory().CreateString(u"unit-secret"), Factory());
  plan.Target.Inclusions[1].Options = SharedUnit(std::move(options));
  std::ostringstream out;
  PrintTo(plan, &out);
  const std::string printed = out.str();
  for (const char* secret : {"first-secret", "second-secret", "account-secret", "archive-secret", "smtp-secret",
                             "unit-secret"}) {
    EXPECT_THAT(printed, ::testing::Not(::testing::HasSubstr(secret)));
  }
  EXPECT_THAT(printed, ::testing::HasSubstr("LocationCredentials: {UserName: \"location-user\", Password: ***}"));
  EXPECT_THAT(printed, ::testing::HasSubstr("Account: {UserName: \"account-user\", Password: ***}"));
  EXPECT_THAT(printed, ::testing::HasSubstr("PasswordUrl: {UserName: \"archive-user\", Password: ***}"));
  EXPECT_THAT(printed, ::testing::HasSubstr("Alarms: [Alarm 0x100]"));
  EXPECT_THAT(printed, ::testing::HasSubstr("Exclusions: [Item {{volume \"E:\"}, \"E:\"}]"));
  EXPECT_THAT(printed, ::testing::HasSubstr("BackupSetIndex: 3"));
  EXPECT_THAT(printed, ::testing::HasSubstr("Name: \"Weekly\""));
  EXPECT_THAT(printed, ::testing::HasSubstr("VolumePassword"));
  // What a failing assertion prints is this printout.
  EXPECT_EQ(::testing::PrintToString(plan), printed);
  EXPECT_THAT(::testing::PrintToString(plan.Route.Stages.front()), ::testing::Not(::testing::HasSubstr("first-secret")));
}

}  // namespace
