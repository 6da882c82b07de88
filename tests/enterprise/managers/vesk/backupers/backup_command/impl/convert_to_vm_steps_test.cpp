// The convert-to-VM steps: which stages a run converts after the backup, with which stage, and
// the conversion of one stage on this machine or on the target host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/migration/commands/common/convert_parameters.h"
#include "enterprise/migration/commands/common/local_host.h"
#include "platform/recording_command.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

namespace MC = MigrationManagement::Commands;
using SubCommandTest::Id;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Vesk::Backup::BackupWorkflowCommand;
using WorkflowTest::InContextWorkflow;
using WorkflowTest::WorkflowHost;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

constexpr const char* kLocalId = "8056437D-5289-4013-8C2C-EDA31D67668B";
constexpr const char* kRemoteId = "AA0CC7E0-5B2B-4B9F-8816-51A142F9C1E6";

const Lyx::View::Unit& Field(const Lyx::View::Unit& unit, const char* name) {
  return Lyx::Util::GetProperty(unit, Lyx::StaticName::Owning(name)).GetValue();
}
std::string Text(const Lyx::View::Unit& unit) { return ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(unit)); }

// What a stage's post action is.
enum Post : uint32_t {
  kNoAction = 0,
  kOther = 1,   // an action of another class
  kFull = 2,    // a conversion after full backups
  kIncr = 4,    // after incremental ones
  kDiff = 8,    // after differential ones
  kNever = 16,  // a conversion scheduled after no backup
};

// Conversion settings after the backups `when` names, with `vm` as the machine's name.
PolicyManagement::ConversionToVMInfo SettingsFor(uint32_t when, const char16_t* vm) {
  PolicyManagement::ConversionToVMInfo settings;
  settings.Schedule.AfterFullBackup = (when & kFull) != 0;
  settings.Schedule.AfterIncrementalBackup = (when & kIncr) != 0;
  settings.Schedule.AfterDifferentialBackup = (when & kDiff) != 0;
  settings.VirtualMachineName = vm;
  return settings;
}

Vesk::Dto::Stage MakeStage(const char16_t* uri, const char16_t* name, const char16_t* display, uint32_t post) {
  Vesk::Dto::Stage stage;
  stage.LocationUri = uri;
  stage.ArchiveName = name;
  stage.ArchiveDisplayName = display;
  if (post == kOther) {
    stage.PostAction = Vesk::Dto::Action(Factory());
  } else if (post != kNoAction) {
    MC::ConversionToVMAction action(Factory());
    action.SetParameters(SettingsFor(post, (Common::String(u"vm of ") + name).c_str()));
    stage.PostAction = action;
  }
  return stage;
}

// A step as "name type flags", a conversion's with its stage: "uri|name|display|action".
std::vector<std::string> Listed(BackupWorkflowCommand& command) {
  std::vector<std::string> listed;
  for (const BackupWorkflowCommand::WorkflowStep& step : command.GetSteps()) {
    std::string line = ConvertToUtf8(step.name) + " " + std::to_string(step.type) + " " + std::to_string(step.flags);
    const auto convert = std::dynamic_pointer_cast<BackupWorkflowCommand::ConvertToVmProcessStepHandler>(step.handler);
    if (convert != nullptr) {
      const Vesk::Dto::Stage& stage = convert->GetStage();
      PolicyManagement::ConversionToVMInfo settings;
      std::string action = !stage.PostAction.HasBranch() ? "none"
                           : MC::GetConversionToVMInfo(stage, settings)
                               ? "convert " + ConvertToUtf8(settings.VirtualMachineName)
                               : "other";
      line += ": " + ConvertToUtf8(stage.LocationUri) + "|" + ConvertToUtf8(stage.ArchiveName) + "|" +
              ConvertToUtf8(stage.ArchiveDisplayName) + "|" + action;
    }
    listed.push_back(line);
  }
  return listed;
}

constexpr const char* kStaging = "Staging after backup 6 1";

TEST(ConvertToVmStepList, ListsTheConversionsOfTheRunAfterTheBackup) {
  struct Case {
    const char* title;
    bool after_backup;
    uint32_t type;
    std::vector<uint32_t> posts;  // one stage each, the front stage first
    uint32_t plan_level;          // kNoAction: default settings
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"before the backup: no conversion", false, 0, {kFull | kIncr | kDiff, kFull}, kFull,
       {"Staging before backup 0 1"}},
      {"an incremental backup and a front stage converting after it", true, 1, {kIncr}, kNoAction,
       {"Conversion to virtual machine 5 1: file:///s0|A0|Shown 0|convert vm of A0", kStaging}},
      {"a differential backup and a front stage converting after it", true, 2, {kDiff, kNoAction}, kNoAction,
       {"Conversion to virtual machine 5 1: file:///s0|A0|Shown 0|convert vm of A0", kStaging}},
      {"a full backup, no stage converting, the plan converting: the front stage gets the plan's action", true, 0,
       {kNoAction}, kFull, {"Conversion to virtual machine 5 1: file:///s0|A0|Shown 0|convert plan vm", kStaging}},
      {"the same with another action on the front stage: it is kept", true, 0, {kOther}, kFull,
       {"Conversion to virtual machine 5 1: file:///s0|A0|Shown 0|other", kStaging}},
      {"the plan converting after other backups only", true, 1, {kNoAction}, kFull | kDiff, {kStaging}},
      {"a second stage matching: the plan is not consulted, the front stage has nothing", true, 0,
       {kNoAction, kFull}, kFull,
       {kStaging, "Conversion to virtual machine 5 1: file:///s1|A1|Shown 1|convert vm of A1"}},
      {"a second stage matching, the front stage converting after other backups", true, 0, {kIncr, kFull}, kFull,
       {kStaging, "Conversion to virtual machine 5 1: file:///s1|A1|Shown 1|convert vm of A1"}},
      {"the front and the second stage both matching", true, 0, {kFull, kFull}, kNoAction,
       {"Conversion to virtual machine 5 1: file:///s0|A0|Shown 0|convert vm of A0", kStaging,
        "Conversion to virtual machine 5 1: file:///s1|A1|Shown 1|convert vm of A1"}},
      {"no stage matching, the front stage's own action unscheduled, the plan converting", true, 0, {kNever}, kFull,
       {"Conversion to virtual machine 5 1: file:///s0|A0|Shown 0|convert vm of A0", kStaging}},
      {"a backup type past 2 converts nothing", true, 3, {kFull | kIncr | kDiff, kFull | kIncr | kDiff},
       kFull | kIncr | kDiff, {kStaging}},
      {"a later stage with another action converts nothing", true, 0, {kNoAction, kOther}, kNoAction, {kStaging}},
      {"no stages", true, 0, {}, kFull, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WorkflowHost host;
    Vesk::Dto::BackupPlan plan;
    plan.Type = c.type;
    for (size_t i = 0; i < c.posts.size(); ++i) {
      const std::u16string n(1, static_cast<char16_t>(u'0' + i));
      plan.Route.Stages.push_back(MakeStage((u"file:///s" + n).c_str(), (u"A" + n).c_str(),
                                            (u"Shown " + n).c_str(), c.posts[i]));
    }
    if (!plan.Route.Stages.empty()) {
      auto& rule = plan.Route.Stages.front().Configuration.StagingRulesSet.emplace_back();
      rule.BeforeBackup = rule.AfterBackup = true;
    }
    if (c.plan_level != kNoAction) plan.Options.ConversionToVM = SettingsFor(c.plan_level, u"plan vm");
    BackupWorkflowCommand command(plan, host.holder);
    command.AddStagingSteps(c.after_backup ? STAGING_RUN_TYPE_AFTER_BACKUP : STAGING_RUN_TYPE_BEFORE_BACKUP);
    EXPECT_EQ(Listed(command), c.steps);
  }
}

TEST(ConvertToVmStepList, ALaterStageWithoutNamesTakesTheFrontStagesEachOnItsOwn) {
  WorkflowHost host;
  Vesk::Dto::BackupPlan plan;
  plan.Route.Stages.push_back(MakeStage(u"file:///front", u"Front", u"Front shown", kNoAction));
  plan.Route.Stages.push_back(MakeStage(u"file:///a", u"", u"", kFull));
  plan.Route.Stages.push_back(MakeStage(u"file:///b", u"B", u"", kFull));
  plan.Route.Stages.push_back(MakeStage(u"file:///c", u"", u"C shown", kFull));
  plan.Route.Stages.push_back(MakeStage(u"file:///d", u"D", u"D shown", kFull));
  BackupWorkflowCommand command(plan, host.holder);
  command.AddStagingSteps(STAGING_RUN_TYPE_AFTER_BACKUP);
  const std::vector<std::string> expected = {
      "Conversion to virtual machine 5 1: file:///a|Front|Front shown|convert vm of ",
      "Conversion to virtual machine 5 1: file:///b|B|Front shown|convert vm of B",
      "Conversion to virtual machine 5 1: file:///c|Front|C shown|convert vm of ",
      "Conversion to virtual machine 5 1: file:///d|D|D shown|convert vm of D",
  };
  EXPECT_EQ(Listed(command), expected);
}

// Recording commands under both conversion IDs.
struct ConversionFixture : ::testing::Test {
  ConversionFixture() {
    host.resolver.links[u"archive-link"] = {u"", u"archive-secret"};
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Id(kLocalId), local));
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Id(kRemoteId), remote));
  }

  Vesk::Dto::BackupPlan PlanTo(const Common::String& target_host) {
    Vesk::Dto::BackupPlan plan;
    plan.Route.Stages.push_back(MakeStage(u"file:///backups", u"Archive", u"", kFull));
    PolicyManagement::ConversionToVMInfo settings = SettingsFor(kFull, u"vm-1");
    settings.TargetHost = target_host;
    MC::ConversionToVMAction action(Factory());
    action.SetParameters(settings);
    plan.Route.Stages.front().PostAction = action;
    plan.Route.Stages.front().LocationCredentials = {u"location-user", u"location-link"};
    auto& protection = plan.Options.BackupOptions.ArchiveProtection;
    protection.UsePassword = true;
    protection.PasswordUrl = {u"", u"archive-link"};
    return plan;
  }

  // Lists the steps of `plan` after the backup and gives the first one's result.
  Common::Error ConvertFirst(const Vesk::Dto::BackupPlan& plan) {
    InContextWorkflow workflow(plan, host.holder);
    Common::Error step = WorkflowTest::Failure(0x0FFF0001u, u"no step");
    workflow.body = [&step](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      self.AddStagingSteps(STAGING_RUN_TYPE_AFTER_BACKUP);
      if (!self.GetSteps().empty()) step = self.GetSteps().front().handler->Run();
      return Common::Error();
    };
    EXPECT_THAT(workflow.Execute(host.context), IsSuccess());
    return step;
  }

  WorkflowHost host;
  std::shared_ptr<PlatformStandin::RecordingScript> local = std::make_shared<PlatformStandin::RecordingScript>();
  std::shared_ptr<PlatformStandin::RecordingScript> remote = std::make_shared<PlatformStandin::RecordingScript>();
};

using ConvertToVm = ConversionFixture;

TEST_F(ConvertToVm, ConvertsHereOrOnTheTargetHost) {
  struct Case {
    const char* title;
    Common::String target_host;
    bool remote;
  };
  const Common::String self = MigrationManagement::GetLocalHostName();
  const Case cases[] = {
      {"no target host", u"", false},
      {"localhost", u"localhost", false},
      {"the loopback address", u"127.0.0.1", false},
      {"this machine's host name", self, false},
      {"a host that does not resolve", u"convert-target.invalid", true},
      {"an address of another machine", u"192.0.2.1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const size_t local_before = local->Runs().size();
    const size_t remote_before = remote->Runs().size();
    ASSERT_THAT(ConvertFirst(PlanTo(c.target_host)), IsSuccess());
    EXPECT_EQ(local->Runs().size() - local_before, c.remote ? 0u : 1u);
    EXPECT_EQ(remote->Runs().size() - remote_before, c.remote ? 1u : 0u);
  }
}

TEST_F(ConvertToVm, TheRemoteArgumentIsTheStageAndTheArchiveProtection) {
  ASSERT_THAT(ConvertFirst(PlanTo(u"convert-target.invalid")), IsSuccess());
  ASSERT_EQ(remote->Runs().size(), 1u);
  const Lyx::View::Unit& argument = *remote->Runs()[0].argument;
  Vesk::Dto::Stage stage;
  Lyx::Serialization::DeserializeFromUnit(Field(argument, "Stage"), stage, Factory());
  EXPECT_EQ(ConvertToUtf8(stage.LocationUri), "file:///backups");
  EXPECT_EQ(ConvertToUtf8(stage.LocationCredentials.Password), "location-link");
  PolicyManagement::ConversionToVMInfo settings;
  ASSERT_TRUE(MC::GetConversionToVMInfo(stage, settings));
  EXPECT_EQ(ConvertToUtf8(settings.TargetHost), "convert-target.invalid");
  ConfigurationManagement::ArchiveProtectionConfiguration protection;
  Lyx::Serialization::DeserializeFromUnit(Field(argument, "ArchiveProtection"), protection, Factory());
  EXPECT_TRUE(protection.UsePassword);
  EXPECT_EQ(ConvertToUtf8(protection.PasswordUrl.Password), "archive-link");
  EXPECT_EQ(host.resolver.calls, 0);
}

// The archive password goes into the local argument and into no log line or trace.
TEST_F(ConvertToVm, TheLocalArgumentCarriesTheResolvedPasswordOnly) {
  TestSupport::LogCapture capture(1);
  WorkflowTest::TraceEvents traces;
  ASSERT_THAT(ConvertFirst(PlanTo(u"")), IsSuccess());
  ASSERT_EQ(local->Runs().size(), 1u);
  const Lyx::View::Unit& archive = Field(*local->Runs()[0].argument, "Archive");
  EXPECT_EQ(Text(Field(archive, "ArchivePassword")), "archive-secret");
  EXPECT_EQ(Text(Field(archive, "LocationUri")), "file:///backups");
  local->SetError(WorkflowTest::Failure(0x00770005u));
  const Common::Error failed = ConvertFirst(PlanTo(u""));
  EXPECT_THAT(failed, HasCode(0x01350016u));
  EXPECT_THAT(failed.GetReason(), HasCode(0x00770005u));
  ASSERT_FALSE(capture.Lines().empty());
  for (const std::string& line : capture.Lines()) EXPECT_EQ(line.find("archive-secret"), std::string::npos) << line;
  for (const auto& event : traces.Events()) {
    EXPECT_EQ(ConvertToUtf8(event.text).find("archive-secret"), std::string::npos);
  }
  for (const auto& traced : traces.Errors()) {
    EXPECT_EQ(Common::Error::GetDescriptionUtf8(traced.error).find("archive-secret"), std::string::npos);
  }
}

TEST_F(ConvertToVm, AFrontStageWithAnotherActionFailsWithTheResolversError) {
  Vesk::Dto::BackupPlan plan;
  plan.Route.Stages.push_back(MakeStage(u"file:///backups", u"Archive", u"", kOther));
  plan.Options.ConversionToVM = SettingsFor(kFull, u"plan vm");
  EXPECT_THAT(ConvertFirst(plan), HasCode(0x00728069u));
  EXPECT_TRUE(local->Runs().empty());
  EXPECT_TRUE(remote->Runs().empty());
}

TEST_F(ConvertToVm, AFailedPasswordResolutionStartsNoCommand) {
  Vesk::Dto::BackupPlan plan = PlanTo(u"");
  plan.Options.BackupOptions.ArchiveProtection.PasswordUrl = {u"", u"unknown-link"};
  EXPECT_THAT(ConvertFirst(plan), HasCode(0x00E10001u));
  EXPECT_TRUE(local->Runs().empty());
}

TEST_F(ConvertToVm, AMissingOrMistypedResolverIsThrownAndStartsNoCommand) {
  struct Case {
    const char* title;
    std::function<void(WorkflowHost&)> change;
    uint32_t code;
  };
  const Case cases[] = {
      {"service 627 missing", [](WorkflowHost& h) { h.services.Remove(627); }, 0xac0002},
      {"service 627 of another type",
       [](WorkflowHost& h) { h.resolver_component.Withdraw<AccessManagement::CredentialsResolverManager>(); },
       0x17e0019},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WorkflowHost bare;
    c.change(bare);
    bare.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Id(kLocalId), local));
    InContextWorkflow workflow(PlanTo(u""), bare.holder);
    Common::Error thrown;
    workflow.body = [&thrown](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      self.AddStagingSteps(STAGING_RUN_TYPE_AFTER_BACKUP);
      try {
        (void)self.GetSteps().at(0).handler->Run();
      } catch (const Common::Error& error) {
        thrown = error;
      }
      return Common::Error();
    };
    ASSERT_THAT(workflow.Execute(bare.context), IsSuccess());
    EXPECT_THAT(thrown, HasCode(c.code));
    EXPECT_TRUE(local->Runs().empty());
  }
}

}  // namespace
