// The append-only conversion of an initial-seeding archive: when it runs, its argument and
// environment, what it throws, and a failing conversion as the failure of a mandatory step.
#include "enterprise/managers/vesk/backupers/backup_command/impl/append_only_step.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/protection/protection_environment.h"
#include "platform/recording_command.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using SubCommandTest::Id;
using SubCommandTest::Shared;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Vesk::Backup::BackupWorkflowCommand;
using WorkflowTest::Failure;
using WorkflowTest::InContextWorkflow;
using WorkflowTest::StageAt;
using WorkflowTest::WorkflowHost;
namespace Backup = Vesk::Backup;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

constexpr const char16_t kOnlineUri[] = u"omvx:/online?provider=Brimtel";
constexpr const char kSkippedNoPds[] = "ForceAppendInitialSeeding: skipping because backup does not have PDS enabled";
constexpr const char kSkippedCompleted[] = "ForceAppendInitialSeeding - skipping because PDS was completed";
constexpr const char kMediaLinePrefix[] = "ForceAppendInitialSeeding media stage: ";

Vesk::Dto::Stage Online() {
  Vesk::Dto::Stage stage;
  stage.LocationUri = kOnlineUri;
  stage.ArchiveName = u"Seed";
  stage.DestinationKind = 10;
  stage.LocationCredentials = {u"seeder", u"seed-secret"};
  return stage;
}

// The local stage the seeding archive is written to; its URI carries a password.
Vesk::Dto::Stage Media() {
  Vesk::Dto::Stage stage;
  stage.LocationUri = u"ftp://media:pw@nas/backups";
  stage.ArchiveName = u"Media";
  stage.LocationCredentials = {u"media-user", u"media-secret"};
  return stage;
}

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// The log lines' texts after " | ".
std::vector<std::string> Texts(const TestSupport::LogCapture& capture) {
  std::vector<std::string> texts;
  for (const std::string& line : capture.Lines()) {
    const size_t bar = line.find(" | ");
    texts.push_back(bar == std::string::npos ? line : line.substr(bar + 3));
  }
  return texts;
}

// The texts of the step's own lines, in order, without the indentation of their section.
std::vector<std::string> StepLines(const TestSupport::LogCapture& capture) {
  std::vector<std::string> lines;
  for (const std::string& text : Texts(capture)) {
    const size_t start = text.find_first_not_of(' ');
    if (start != std::string::npos && text.compare(start, 25, "ForceAppendInitialSeeding") == 0) {
      lines.push_back(text.substr(start));
    }
  }
  return lines;
}

uint32_t DwordAt(const Lyx::View::Unit& unit, const char* outer, const char* inner) {
  const Lyx::View::Unit& nested = Lyx::Util::GetProperty(unit, Lyx::StaticName::Borrowing(outer)).GetValue();
  return Lyx::Util::GetValue<unsigned int>(
      Lyx::Util::GetProperty(nested, Lyx::StaticName::Borrowing(inner)).GetValue());
}

// The first record of the chain with `code`; an empty error when there is none.
Common::Error FindCode(const Common::Error& error, uint32_t code) {
  for (Common::Error record = error; record.GetHead() != nullptr; record = record.GetReason()) {
    if (record.GetCode() == code) return record;
  }
  return Common::Error();
}

std::shared_ptr<const Lyx::View::Unit> EnvironmentWithStep(unsigned int index, unsigned int count) {
  Vesk::Protection::ProtectionEnvironment environment(nullptr, Factory());
  environment.SetStepDescription(Vesk::Protection::StepDescription(index, count, Factory()));
  return Shared(environment.Copy());
}

// The host with the conversion command as a recording command; the workflow's body is the step.
struct AppendOnlyFixture {
  explicit AppendOnlyFixture(const Vesk::Dto::BackupPlan& plan) : workflow(plan, host.holder) {
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(
        Backup::AppendOnlyConversionCommandId(), script));
  }

  // The step's result; a Common::Error it throws goes to `thrown`.
  Common::Error RunStep() {
    Common::Error step;
    workflow.body = [&](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      try {
        step = self.ForceAppendInitialSeeding();
      } catch (const Common::Error& error) {
        thrown = error;
      }
      return Common::Error();
    };
    EXPECT_THAT(workflow.Execute(host.context), IsSuccess());
    return step;
  }

  WorkflowHost host;
  std::shared_ptr<PlatformStandin::RecordingScript> script = std::make_shared<PlatformStandin::RecordingScript>();
  InContextWorkflow workflow;
  Common::Error thrown;
};

TEST(WorkflowAppendOnly, TheCommandIDIsFixed) {
  EXPECT_EQ(Backup::AppendOnlyConversionCommandId().ToString(), "42C78B00-2B3A-4CF0-AE18-516425FDC744");
}

TEST(WorkflowAppendOnly, CredentialsToUnitWritesTheLogonUnderRoot) {
  const std::unique_ptr<Lyx::Construction::Unit> unit = Backup::CredentialsToUnit({u"user", u"secret"}, Factory());
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Printed(*unit),
            " Root (Composite)\n"
            "   [Is (Common::String) = AccessManagement::Logon]\n"
            "   [Version (y) = 1]\n"
            "   Password (Common::String) = secret\n"
            "   UserName (Common::String) = user\n");
}

struct StageCase {
  const char* title;
  std::vector<Vesk::Dto::Stage> stages;
  const char* verified;                  // the online archive's attribute; null: no description
  std::vector<std::string> lines;        // the step's log lines
  bool queried;                          // the archive manager was asked
  bool converted;
};

TEST(WorkflowAppendOnly, RunsTheConversionUnlessNoSeedingOrVerified) {
  const Vesk::Dto::Stage file = StageAt(u"file:///backups");
  const std::string not_completed =
      std::string(kMediaLinePrefix) + "ftp://media@nas/backups archive:Media, + 'Seed' completed=0";
  const std::vector<StageCase> cases = {
      {"one stage", {Online()}, "1", {kSkippedNoPds}, false, false},
      {"file, then online", {file, Online()}, "1", {kSkippedNoPds}, false, false},
      {"online twice", {Online(), Online()}, "1", {kSkippedNoPds}, false, false},
      {"verified",
       {Online(), Media()},
       "1",
       {std::string(kMediaLinePrefix) + "ftp://media@nas/backups archive:Media, + 'Seed' completed=1", kSkippedCompleted},
       true,
       false},
      {"not verified", {Online(), Media()}, "0", {not_completed}, true, true},
      {"no description of the archive", {Online(), Media()}, nullptr, {not_completed}, true, true},
      {"three stages", {file, Online(), Media()}, "1", {}, false, true},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.title);
    Vesk::Dto::BackupPlan plan;
    for (const Vesk::Dto::Stage& stage : c.stages) plan.Route.Stages.push_back(stage);
    AppendOnlyFixture fixture(plan);
    if (c.verified != nullptr) {
      ArchiveManagement::ArchiveInfo info;
      info.Attributes[u"initial-seeding-verified"] = Common::MakeU16String(c.verified);
      fixture.host.archives.SetArchiveInfo(kOnlineUri, u"Seed", info);
    }
    TestSupport::LogCapture capture(1);
    EXPECT_THAT(fixture.RunStep(), IsSuccess());
    EXPECT_THAT(fixture.thrown, IsSuccess());
    EXPECT_EQ(StepLines(capture), c.lines);
    const auto calls = fixture.host.archives.Calls();
    ASSERT_EQ(calls.size(), c.queried ? 1u : 0u);
    if (c.queried) {
      EXPECT_EQ(ConvertToUtf8(calls[0].location_uri), "omvx:/online?provider=Brimtel");
      EXPECT_EQ(ConvertToUtf8(calls[0].archive_name), "Seed");
      EXPECT_EQ(calls[0].credentials, (Common::Credentials{u"seeder", u"seed-secret"}));
    }
    EXPECT_EQ(fixture.script->Runs().size(), c.converted ? 1u : 0u);
  }
}

// The last stage's location and credentials, the online stage's archive name; the environment
// holds the step's place.
TEST(WorkflowAppendOnly, TheConversionGetsTheLastStageAndTheOnlineArchive) {
  Vesk::Dto::BackupPlan plan;
  plan.Route.Stages.push_back(StageAt(u"file:///first"));
  plan.Route.Stages.push_back(Online());
  plan.Route.Stages.push_back(Media());
  AppendOnlyFixture fixture(plan);
  fixture.host.context.SetEnvironment(EnvironmentWithStep(0, 1));
  for (int i = 0; i < 5; ++i) fixture.workflow.GetSteps().push_back({Backup::PauseCdp, u"step", nullptr, 0});
  fixture.workflow.SetStepIndex(3);
  ASSERT_THAT(fixture.RunStep(), IsSuccess());
  const auto runs = fixture.script->Runs();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_NE(runs[0].argument, nullptr);
  EXPECT_EQ(Printed(*runs[0].argument),
            " Root (Composite)\n"
            "   ArchiveName (Common::String) = Seed\n"
            "   LocationCredentials (Composite)\n"
            "     [Is (Common::String) = AccessManagement::Logon]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = media-secret\n"
            "     UserName (Common::String) = media-user\n"
            "   LocationUri (Common::String) = ftp://media:pw@nas/backups\n");
  ASSERT_NE(runs[0].environment, nullptr);
  EXPECT_EQ(DwordAt(*runs[0].environment, "StepDescription", "StepIndex"), 3u);
  EXPECT_EQ(DwordAt(*runs[0].environment, "StepDescription", "StepsCount"), 5u);
  // The step adds nothing to the workflow's progress.
  EXPECT_EQ(fixture.workflow.GetProgressPosition(), 0u);
}

TEST(WorkflowAppendOnly, TheLookupTheQueryAndTheStartThrow) {
  struct Case {
    const char* title;
    std::function<void(AppendOnlyFixture&)> change;
    uint32_t code;  // of what is thrown
  };
  const std::vector<Case> cases = {
      {"no archive manager", [](AppendOnlyFixture& f) { f.host.services.Remove(365); }, 0x00AC0002},
      {"the archive manager of another type", [](AppendOnlyFixture& f) {
         f.host.services.Register(365, &f.host.machine_component);
       }, 0x017E0019},
      {"the query fails", [](AppendOnlyFixture& f) {
         f.host.archives.SetArchiveError(kOnlineUri, u"Seed", Failure(0x00770041u));
       }, 0x00770041},
      {"no facade to start with", [](AppendOnlyFixture& f) { f.host.services.Remove(382); }, 0x00AC0002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Vesk::Dto::BackupPlan plan;
    plan.Route.Stages.push_back(Online());
    plan.Route.Stages.push_back(Media());
    AppendOnlyFixture fixture(plan);
    c.change(fixture);
    (void)fixture.RunStep();
    EXPECT_THAT(fixture.thrown, HasCode(c.code)) << Common::Error::GetDescriptionUtf8(fixture.thrown);
    EXPECT_TRUE(fixture.script->Runs().empty());
  }
}

// The workflow's step list for a seeding plan, from its append-only step on, with a failover
// step after it and the later steps' handlers counting their runs.
struct SeedingRun {
  SeedingRun() : fixture(Plan()) {}

  static Vesk::Dto::BackupPlan Plan() {
    Vesk::Dto::BackupPlan plan;
    plan.Route.Stages.push_back(Online());
    plan.Route.Stages.push_back(Media());
    return plan;
  }

  Common::Error Run() {
    fixture.workflow.body = [this](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      self.BuildWorkflowSteps(nullptr);
      std::vector<BackupWorkflowCommand::WorkflowStep>& steps = self.GetSteps();
      size_t at = 0;
      while (at < steps.size() && steps[at].type != Backup::AppendOnlyConversion) ++at;
      if (at == steps.size()) return Failure(0x00770099u, u"no append-only step");
      steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at));
      listed = steps.front();
      for (size_t i = 1; i < steps.size(); ++i) {
        steps[i].handler = std::make_shared<WorkflowTest::FunctionHandler>([this] {
          ++later_runs;
          return Common::Error();
        });
      }
      steps.insert(steps.begin() + 1, {Backup::ResumeCdp, u"Resume Continuous Data Protection",
                                       std::make_shared<WorkflowTest::FunctionHandler>([this] {
                                         ++failover_runs;
                                         return Common::Error();
                                       }),
                                       Backup::Failover});
      return self.ProcessWorkflowSteps();
    };
    return fixture.workflow.Execute(fixture.host.context);
  }

  AppendOnlyFixture fixture;
  BackupWorkflowCommand::WorkflowStep listed{};
  int failover_runs = 0;
  int later_runs = 0;
};

TEST(WorkflowAppendOnly, AFailingConversionFailsTheRunAfterTheFailoverSteps) {
  SeedingRun run;
  run.fixture.script->SetError(Failure(0x00770031u, u"conversion failed"));
  TestSupport::LogCapture capture(1);
  const Common::Error result = run.Run();
  EXPECT_EQ(run.listed.name, u"Convert PDS archive to append-only mode");
  EXPECT_EQ(run.listed.flags, Backup::Mandatory);
  // The run wraps the body's failure.
  const Common::Error workflow_result = FindCode(result, 0x01490002u);
  ASSERT_THAT(workflow_result, HasCode(0x01490002u)) << Common::Error::GetDescriptionUtf8(result);
  EXPECT_EQ(workflow_result.GetNumberParameter("StepType"), 16u);
  EXPECT_EQ(workflow_result.GetNumberParameter("TraceLevel"), 1u);
  // The recording command's run failed, with its script's error as reason.
  EXPECT_THAT(workflow_result.GetReason(), HasCode(0x01350016u));
  EXPECT_THAT(workflow_result.GetReason().GetReason(), HasCode(0x00770031u));
  EXPECT_EQ(run.failover_runs, 1);
  EXPECT_EQ(run.later_runs, 0);
  const std::vector<std::string> texts = Texts(capture);
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "[BackupWorkflowCommand] Mandatory step 'Convert PDS archive to append-only mode' failed. "
                      "Processing of failover steps."),
            texts.end());
  EXPECT_EQ(run.fixture.script->Runs().size(), 1u);
}

TEST(WorkflowAppendOnly, ASucceedingConversionLetsTheLaterStepsRun) {
  SeedingRun run;
  EXPECT_THAT(run.Run(), IsSuccess());
  EXPECT_EQ(run.failover_runs, 1);  // a failover step without SkipIfNoError runs as any other
  EXPECT_EQ(run.later_runs, 2);     // validation (the seeding is not verified) and the notification
  EXPECT_EQ(run.fixture.script->Runs().size(), 1u);
}

TEST(WorkflowAppendOnlyConcurrency, ACancelDuringTheConversionIsTheStepsFailure) {
  SeedingRun run;
  run.fixture.script->SetWaitForCancel(true);
  std::thread canceller([&] {
    if (run.fixture.script->WaitForWaiting(1, std::chrono::seconds(120))) run.fixture.host.context.Cancel(u"operator");
  });
  const Common::Error result = run.Run();
  canceller.join();
  const Common::Error workflow_result = FindCode(result, 0x01490002u);
  ASSERT_THAT(workflow_result, HasCode(0x01490002u)) << Common::Error::GetDescriptionUtf8(result);
  EXPECT_EQ(workflow_result.GetNumberParameter("StepType"), 16u);
  // The conversion ended cancelled: by the facade that the workflow's cancel reached.
  EXPECT_THAT(FindCode(workflow_result.GetReason(), 0x0135005Eu), HasCode(0x0135005Eu))
      << Common::Error::GetDescriptionUtf8(workflow_result);
  EXPECT_EQ(run.failover_runs, 1);
  EXPECT_EQ(run.later_runs, 0);
  EXPECT_TRUE(run.fixture.script->WaitForEnded(1, std::chrono::seconds(120)));
}

}  // namespace
