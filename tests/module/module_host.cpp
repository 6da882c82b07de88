// The module as a host sees it: a program that links only the platform stand-ins (and the
// host's own units) loads the shared module, takes its addons and runs its commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "platform/host/addon_session.h"
#include "platform/host/host_errors.h"
#include "platform/host/host_units.h"
#include "platform/host/run_check.h"
#include "platform/host/type_name.h"
#include "platform/addon_loader.h"
#include "platform/logging_control.h"
#include "platform/lyx_view_control.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kBackupAddon[] = "N3Vum6Addons16IsolatedBusinessIN4Vesk6Backup13BackupCommandEEE";
constexpr char kWorkflowAddon[] = "BackupWorkflowCommandAddon";

std::unique_ptr<Lyx::Construction::Unit> Plan() {
  std::unique_ptr<Lyx::Construction::Unit> plan = Host::UnitFactory().CreateComposite();
  Host::SetProperty(*plan, "Name", Host::UnitFactory().CreateString(u"Weekly"));
  return plan;
}

class ModuleAsHostSeesIt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PlatformStandin::InstallViewUnitBacking(Host::UnitFactory());
    // The module's safe assertions report through its trace sinks only, without a stack.
    setenv("BRIMTEL_SAFE_ASSERT", "event", 1);
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session_.Load(MODULE_PATH, error)) << error;
  }

  Host::AddonSession session_;
};

TEST_F(ModuleAsHostSeesIt, LoadAddonsHandsOverTheThreeAddonsInOrder) {
  session_.LoadAddons();
  EXPECT_THAT(session_.Names(), ElementsAre("Vum::PlainTypesAddon", kBackupAddon, kWorkflowAddon));
  session_.InitializeAll(2);
  // The plain-types addon declares UTF-8 names in UTF-16 order; the command addons none.
  const std::vector<std::string> types = session_.DeclareTypes();
  for (size_t i = 1; i < types.size(); ++i) EXPECT_LT(types[i - 1], types[i]);
}

TEST_F(ModuleAsHostSeesIt, ThePlainTypesAddonDeclaresTheActivityHistoryTypes) {
  session_.LoadAddons();
  session_.InitializeAll(2);
  std::vector<std::string> history;
  for (const std::string& type : session_.DeclareTypes()) {
    if (type.starts_with("Vum::History::Plain::")) history.push_back(type.substr(21));
  }
  EXPECT_THAT(history, ElementsAre("Activity", "ActivityBottleneck", "ActivityDetails", "ActivityEnvironment",
                                   "ActivityProgress", "BackupPlanDetails", "BackupTaskDetails", "CoreProgress",
                                   "CumulativeActivity", "CumulativeActivityDetails", "EntityDetails",
                                   "ExtendedActivityProgress", "InfiniteProgress", "InstanceEnvironment", "Issue",
                                   "MachineDetails", "TaskDetails", "TaskExecutionEnvironment"));
}

TEST_F(ModuleAsHostSeesIt, AddonsTheHostLeavesAreOfferedOnce) {
  session_.LoadAddons(false);
  ASSERT_EQ(session_.Offers().size(), 3u);
  EXPECT_EQ(session_.Offers()[0].name, "Vum::PlainTypesAddon");
  EXPECT_EQ(session_.Offers()[1].name, kBackupAddon);
  EXPECT_EQ(session_.Offers()[2].name, kWorkflowAddon);
  EXPECT_TRUE(session_.Names().empty());
}

TEST_F(ModuleAsHostSeesIt, TheFactoriesAnswerTheCommandsValues) {
  session_.LoadAddons();
  session_.InitializeAll(2);
  EXPECT_EQ(session_.GetFactory("Vum::PlainTypesAddon"), nullptr);
  Vum::CommandFactory* backup = session_.GetFactory(kBackupAddon);
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(Host::GuidText(backup->GetID()), "8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  EXPECT_EQ(backup->GetQueueName(), "default_queue");
  EXPECT_EQ(backup->GetNumber(), 0u);
  EXPECT_TRUE(backup->IsBusiness());
  EXPECT_EQ(session_.GetFactory(kBackupAddon), backup);

  Vum::CommandFactory* workflow = session_.GetFactory(kWorkflowAddon);
  ASSERT_NE(workflow, nullptr);
  EXPECT_EQ(Host::GuidText(workflow->GetID()), "F30407D6-601F-11E0-9C67-FF46DFD72085");
  EXPECT_EQ(workflow->GetQueueName(), "default_queue");
  EXPECT_EQ(workflow->GetNumber(), 2u);
  EXPECT_FALSE(workflow->IsBusiness());
}

// The host's own unit holds no "Root": the command reads it as a default plan, which has no
// stages.
TEST_F(ModuleAsHostSeesIt, ABackupRunOfAPlanWithoutStagesPublishesItsDetailsAndFails) {
  session_.LoadAddons();
  session_.InitializeAll(2);
  Vum::CommandFactory* backup = session_.GetFactory(kBackupAddon);
  ASSERT_NE(backup, nullptr);
  const Host::RunRecord run = session_.Run(*backup, *Plan(), nullptr);
  ASSERT_TRUE(run.creation.IsSuccess()) << Host::ErrorText(run.creation);
  ASSERT_TRUE(run.made);
  ASSERT_NE(run.details, nullptr);
  const std::string details = Host::UnitText(*run.details);
  EXPECT_THAT(details, HasSubstr("\"BackupPlanID\": 00000000-0000-0000-0000-000000000000"));
  EXPECT_THAT(details, HasSubstr("\"CentralizedPasswordID\": {\"Password\": ***, \"UserName\": \"\"}"));
  EXPECT_THAT(details, HasSubstr("\"Sources\": []"));
  EXPECT_THAT(details, HasSubstr("\"Specific\": \"Business\""));
  EXPECT_EQ(run.result.GetCode(), 0x01350016u) << Host::ErrorText(run.result);
  EXPECT_EQ(Host::AsciiParameter(run.result, "CommandID"), "8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  EXPECT_EQ(Host::ReasonCode(run.result), 0x01490004u);
  EXPECT_THAT(Host::ErrorText(run.result), HasSubstr("0x01350016 The command \"Backup\" failed."));
  EXPECT_THAT(run.calls, ::testing::Contains("PushCancelHandler"));
  EXPECT_THAT(run.calls, ::testing::Contains("PopCancelHandler"));
}

TEST_F(ModuleAsHostSeesIt, ACancelledRunNamesTheUser) {
  session_.LoadAddons();
  session_.InitializeAll(2);
  Vum::CommandFactory* backup = session_.GetFactory(kBackupAddon);
  ASSERT_NE(backup, nullptr);
  const Common::String user = u"operator";
  const Host::RunRecord run = session_.Run(*backup, *Plan(), &user);
  ASSERT_TRUE(run.made);
  EXPECT_EQ(run.result.GetCode(), 0x0135005Eu) << Host::ErrorText(run.result);
  EXPECT_EQ(Host::WideParameter(run.result, "UserName"), "operator");
  EXPECT_EQ(Host::AsciiParameter(run.result, "CommandID"), "8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  EXPECT_THAT(Host::ErrorText(run.result), HasSubstr("operator"));
}

// The host program offers no archive manager: the workflow's run ends before its steps.
TEST_F(ModuleAsHostSeesIt, TheWorkflowRunNeedsTheArchiveManager) {
  session_.LoadAddons();
  session_.InitializeAll(2);
  Vum::CommandFactory* workflow = session_.GetFactory(kWorkflowAddon);
  ASSERT_NE(workflow, nullptr);
  const Host::RunRecord run = session_.Run(*workflow, *Plan(), nullptr);
  ASSERT_TRUE(run.made);
  EXPECT_EQ(run.result.GetCode(), 0x01350016u) << Host::ErrorText(run.result);
  EXPECT_EQ(Host::AsciiParameter(run.result, "CommandID"), "F30407D6-601F-11E0-9C67-FF46DFD72085");
  EXPECT_EQ(Host::ReasonCode(run.result), 0x00AC0002u) << Host::ErrorText(run.result);
  EXPECT_THAT(Host::ErrorText(run.result), HasSubstr("The host service with the id 365 is not available."));
}

// How the host program judges a run: the real runs of the backup command against what it
// expects of them.
TEST_F(ModuleAsHostSeesIt, RunsAreCheckedAgainstTheirExpectedResult) {
  session_.LoadAddons();
  session_.InitializeAll(2);
  Vum::CommandFactory* backup = session_.GetFactory(kBackupAddon);
  ASSERT_NE(backup, nullptr);
  const Common::String user = u"operator";
  const Host::RunRecord plain = session_.Run(*backup, *Plan(), nullptr);
  const Host::RunRecord cancelled = session_.Run(*backup, *Plan(), &user);
  const Host::RunRecord none;
  struct CheckCase {
    const char* name;
    const Host::RunRecord* run;
    Host::ExpectedResult expected;
    const char* mismatch;
  };
  const CheckCase cases[] = {
      {"plain as expected", &plain, {0x01350016, 0x01490004, nullptr}, ""},
      {"cancelled as expected", &cancelled, {0x0135005E, 0, "operator"}, ""},
      {"other code", &plain, {0x0135005E, 0, "operator"}, "expected the code 0x0135005E, got 0x01350016"},
      {"other reason", &plain, {0x01350016, 0x01350003, nullptr}, "expected the reason 0x01350003, got 0x01490004"},
      {"other user", &cancelled, {0x0135005E, 0, "admin"}, "expected the user \"admin\", got \"operator\""},
      {"no command", &none, {0x01350016, 0x01350002, nullptr}, "no command was made"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Host::CheckRun(*c.run, c.expected), c.mismatch);
  }
}

TEST(HostTypeName, ClassNamesAreDemangledAndOtherNamesKept) {
  const std::pair<const char*, const char*> cases[] = {
      {kBackupAddon, "Vum::Addons::IsolatedBusiness<Vesk::Backup::BackupCommand>"},
      {"N3Vum12FactoryAddonE", "Vum::FactoryAddon"},
      {"7Command", "Command"},
      {kWorkflowAddon, kWorkflowAddon},
      {"Vum::PlainTypesAddon", "Vum::PlainTypesAddon"},
      {"i", "i"},
      {"N3Vum", "N3Vum"},
      {"", ""},
  };
  for (const auto& [name, readable] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Host::ReadableTypeName(name), readable);
  }
}

// A provider other than the stand-in's, never asked for loaders.
class OtherProvider final : public Core::AddonLoaderProvider {
 public:
  std::shared_ptr<Core::AddonsLoader> CreateLoader(const std::string&, const std::string&) override { return nullptr; }
};

TEST_F(ModuleAsHostSeesIt, TheModuleTracesIntoTheHostsLogging) {
  const std::string path = ::testing::TempDir() + "module_host_log.txt";
  std::ofstream(path, std::ios::trunc).close();
  ASSERT_TRUE(PlatformStandin::SetLogFile(path));
  session_.LoadAddons();
  session_.InitializeAll(2);
  OtherProvider other;
  // A second, different provider makes the module's safe assertion trace a report.
  session_.InitializeAll(2, &other);
  session_.InitializeAll(2);
  PlatformStandin::SetLogToStandardError();
  std::stringstream log;
  log << std::ifstream(path).rdbuf();
  EXPECT_THAT(log.str(), HasSubstr("5 main - | [trace "));
  EXPECT_THAT(log.str(), HasSubstr("AddonLoaderProviderClient: global instance is being set more than once."));
}

}  // namespace
