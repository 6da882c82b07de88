// Sub-commands of the backup workflow: the run of one through the facade, the step environment,
// the archive password, the pre- and post-command steps and the preparation of a run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/protection/protection_environment.h"
#include "enterprise/managers/vesk/workflow/shell_command_data.h"
#include "enterprise/nrv/common/command_requests.h"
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

constexpr const char* kSubIdText = "5D2E8A10-3C4B-4F6A-9E21-7B8C9D0E1F23";

// What one made command saw.
struct Seen {
  std::shared_ptr<const Lyx::View::Unit> argument;
  std::shared_ptr<const Lyx::View::Unit> environment;
};

// Makes commands under `id` that record their argument and environment, set the result
// "sub result" and end with `outcome`.
class RecordingFactory final : public Vum::BaseCommandFactory {
 public:
  RecordingFactory(const Common::Guid& id, uint32_t number, const char16_t* kind)
      : BaseCommandFactory({id, "default_queue", number, Common::String(kind)}) {}

  std::unique_ptr<Vum::Command> CreateCommandFromArgument(const Lyx::View::Unit& argument) override {
    auto command = std::make_unique<CommandTest::ScriptedCommand>();
    std::shared_ptr<const Lyx::View::Unit> copy = Shared(Lyx::Util::Copy(argument, Factory()));
    command->body = [this, copy](Vum::ActivityContext& context) {
      std::shared_ptr<const Lyx::View::Unit> environment = context.GetEnvironment();
      {
        std::lock_guard<std::mutex> hold(lock);
        seen.push_back({copy, environment ? Shared(Lyx::Util::Copy(*environment, Factory())) : nullptr});
      }
      context.SetResult(*Factory().CreateString(u"sub result"));
      return outcome;
    };
    return command;
  }

  std::vector<Seen> Seens() {
    std::lock_guard<std::mutex> hold(lock);
    return seen;
  }

  std::mutex lock;
  std::vector<Seen> seen;
  Common::Error outcome;
};

// A facade that starts nothing and gives no client.
class NoClientFacade final : public Runtime::Facade {
 public:
  std::unique_ptr<Runtime::ActivityClient> StartActivity(const Vum::CommandActivityRequest&) override {
    return nullptr;
  }
};

uint32_t DwordAt(const Lyx::View::Unit& unit, const char* outer, const char* inner) {
  const Lyx::View::Unit& nested = Lyx::Util::GetProperty(unit, Lyx::StaticName::Borrowing(outer)).GetValue();
  return Lyx::Util::GetValue<unsigned int>(
      Lyx::Util::GetProperty(nested, Lyx::StaticName::Borrowing(inner)).GetValue());
}

std::shared_ptr<const Lyx::View::Unit> EnvironmentWithStep(unsigned int index, unsigned int count) {
  Vesk::Protection::ProtectionEnvironment environment(nullptr, Factory());
  environment.SetStepDescription(Vesk::Protection::StepDescription(index, count, Factory()));
  return Shared(environment.Copy());
}

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

struct SubCommandFixture : ::testing::Test {
  SubCommandFixture() : workflow(Vesk::Dto::BackupPlan(), host.holder) {
    host.factories.Add(factory);
  }

  // `steps` dummy steps of `type`, then the scale over them.
  void ListSteps(const std::vector<Backup::WorkflowStepsType>& types) {
    for (Backup::WorkflowStepsType type : types) {
      workflow.GetSteps().push_back({type, u"step", nullptr, Backup::Mandatory});
    }
    workflow.SetProgressScale(BackupWorkflowCommand::ComputeProgressScale(workflow.GetSteps()));
  }

  Common::Error Run(std::function<Common::Error(BackupWorkflowCommand&)> body) {
    workflow.body = [body](BackupWorkflowCommand& self, Vum::ActivityContext&) { return body(self); };
    return workflow.Execute(host.context);
  }

  WorkflowHost host;
  std::shared_ptr<RecordingFactory> factory =
      std::make_shared<RecordingFactory>(Id(kSubIdText), 0, u"Business");
  InContextWorkflow workflow;
};

using WorkflowSubCommand = SubCommandFixture;

TEST_F(WorkflowSubCommand, SharesOfTheWeightedStepsAdvanceThePositionByTruncation) {
  ListSteps({Backup::Backup, Backup::ArchiveValidation, Backup::MediaEjection, Backup::AfterBackupStaging});
  std::vector<uint32_t> positions;
  ASSERT_THAT(Run([&](BackupWorkflowCommand& self) {
                for (Backup::WorkflowStepsType type : {Backup::Backup, Backup::ArchiveValidation,
                                                       Backup::MediaEjection, Backup::AfterBackupStaging}) {
                  std::unique_ptr<Lyx::Construction::Unit> result;
                  const Common::Error error = self.ExecuteCommand(
                      Id(kSubIdText), Shell::CommandParameters(Factory()), type, result, nullptr);
                  if (error.IsFailure()) return error;
                  positions.push_back(self.GetProgressPosition());
                }
                return Common::Error();
              }),
              IsSuccess());
  EXPECT_EQ(positions, (std::vector<uint32_t>{75, 96, 99, 99}));
}

// The recording command's finished progress fills the step's share of the workflow's progress.
TEST_F(WorkflowSubCommand, TheSubCommandsProgressFillsTheStepsShare) {
  ListSteps({Backup::Backup, Backup::ArchiveValidation, Backup::MediaEjection});
  const Common::Guid id = Id("7C3D4E5F-6071-4283-94A5-B6C7D8E9FA0B");
  auto script = std::make_shared<PlatformStandin::RecordingScript>();
  script->SetProgress({{100, 100}});
  script->SetResult(Shared(Factory().CreateString(u"recorded")));
  host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(id, script));
  std::unique_ptr<Lyx::Construction::Unit> result;
  ASSERT_THAT(Run([&](BackupWorkflowCommand& self) {
                for (Backup::WorkflowStepsType type : {Backup::Backup, Backup::ArchiveValidation}) {
                  const Common::Error error =
                      self.ExecuteCommand(id, Shell::CommandParameters(Factory()), type, result, nullptr);
                  if (error.IsFailure()) return error;
                  self.SetStepIndex(self.GetStepIndex() + 1);
                }
                return Common::Error();
              }),
              IsSuccess());
  std::vector<uint32_t> current;
  for (const auto& unit : host.context.Units(PlatformStandin::ActivityContextStandin::UnitKind::kProgress)) {
    current.push_back(Lyx::Util::GetValue<unsigned int>(
        Lyx::Util::GetProperty(*unit, Lyx::StaticName::Borrowing("Current")).GetValue()));
  }
  EXPECT_THAT(current, ::testing::ElementsAre(75u, 96u));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(*result), u"recorded");
  const auto runs = script->Runs();
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_NE(runs[1].environment, nullptr);
  EXPECT_EQ(DwordAt(*runs[1].environment, "StepDescription", "StepIndex"), 1u);
}

TEST_F(WorkflowSubCommand, TheOnlyWeightedStepTakesTheWholeRange) {
  ListSteps({Backup::ArchiveValidation, Backup::PreCommand});
  ASSERT_THAT(Run([&](BackupWorkflowCommand& self) {
                std::unique_ptr<Lyx::Construction::Unit> result;
                return self.ExecuteCommand(Id(kSubIdText), Shell::CommandParameters(Factory()),
                                           Backup::ArchiveValidation, result, nullptr);
              }),
              IsSuccess());
  EXPECT_EQ(workflow.GetProgressPosition(), 100u);
}

// The client's GetResult throws the failure of a failed child, and that error is the result: the
// slot keeps what it held.
TEST_F(WorkflowSubCommand, AFailedSubCommandGivesItsFailure) {
  ListSteps({Backup::Backup});
  factory->outcome = Failure(0x00770005u);
  std::unique_ptr<Lyx::Construction::Unit> result = Factory().CreateString(u"before");
  Common::Error error;
  (void)Run([&](BackupWorkflowCommand& self) {
    Shell::CommandParameters argument(Factory());
    argument.SetCommand(u"/bin/true");
    error = self.ExecuteCommand(Id(kSubIdText), argument, Backup::Backup, result, nullptr);
    return Common::Error();
  });
  // The child's run failed: "Scripted" failed, with its body's error as reason.
  EXPECT_THAT(error, HasCode(0x01350016u));
  EXPECT_THAT(error.GetReason(), HasCode(0x00770005u));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(*result), u"before");
  EXPECT_EQ(workflow.GetProgressPosition(), 100u);
  const std::vector<Seen> seen = factory->Seens();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(Printed(*seen[0].argument).find("/bin/true"), std::string::npos);
}

TEST_F(WorkflowSubCommand, AStartThatThrowsLeavesSlotAndPositionAlone) {
  ListSteps({Backup::Backup});
  std::unique_ptr<Lyx::Construction::Unit> result = Factory().CreateString(u"before");
  const Lyx::Construction::Unit* before = result.get();
  const Common::Error error = Run([&](BackupWorkflowCommand& self) {
    return self.ExecuteCommand(Id("00000000-0000-0000-0000-0000000000AA"), Shell::CommandParameters(Factory()),
                               Backup::Backup, result, nullptr);
  });
  EXPECT_THAT(error.GetReason(), HasCode(0xE0000004u));
  EXPECT_EQ(result.get(), before);
  EXPECT_EQ(workflow.GetProgressPosition(), 0u);
}

TEST_F(WorkflowSubCommand, AFacadeWithoutClientIsAnErrorNotACrash) {
  ListSteps({Backup::Backup});
  NoClientFacade facade;
  PlatformStandin::ComponentStandin component;
  component.Offer<Runtime::Facade>(&facade);
  host.services.Register(382, &component);
  std::unique_ptr<Lyx::Construction::Unit> result;
  Common::Error error;
  bool cancelled = false;
  (void)Run([&](BackupWorkflowCommand& self) {
    error = self.ExecuteCommand(Id(kSubIdText), Shell::CommandParameters(Factory()), Backup::Backup, result,
                                nullptr);
    // Nothing was listed to cancel.
    cancelled = host.context.Cancel(u"operator");
    return Common::Error();
  });
  EXPECT_THAT(error, HasCode(0x01350060u));
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(workflow.IsCancelled());
  EXPECT_EQ(workflow.GetProgressPosition(), 0u);
}

TEST_F(WorkflowSubCommand, TheSubCommandGetsTheNestedStepDescription) {
  struct Case {
    const char* title;
    std::shared_ptr<const Lyx::View::Unit> parent;
    uint32_t index, count;
  };
  std::unique_ptr<Lyx::Construction::Unit> task_only = Factory().CreateComposite();
  Lyx::Util::AddProperty(*task_only, Lyx::StaticName::Borrowing("TaskId"),
                         Factory().CreateGuid(Id("11111111-2222-3333-4444-555555555555")), Factory());
  const std::shared_ptr<const Lyx::View::Unit> task_environment = Shared(std::move(task_only));
  const std::vector<Case> cases = {
      {"parent step 2 of 5", EnvironmentWithStep(2, 5), 35, 80},
      {"parent with TaskId only", task_environment, 3, 0},
      {"no parent environment", nullptr, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WorkflowHost host;
    auto recorder = std::make_shared<RecordingFactory>(Id(kSubIdText), 0, u"Business");
    host.factories.Add(recorder);
    host.context.SetEnvironment(c.parent);
    InContextWorkflow command(Vesk::Dto::BackupPlan(), host.holder);
    for (int i = 0; i < 16; ++i) command.GetSteps().push_back({Backup::PauseCdp, u"step", nullptr, 0});
    command.SetStepIndex(3);
    std::shared_ptr<const Lyx::View::Unit> made;
    command.body = [&](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      made = self.MakeStepEnvironment(nullptr);
      std::unique_ptr<Lyx::Construction::Unit> result;
      return self.ExecuteCommand(Id(kSubIdText), Shell::CommandParameters(Factory()), Backup::PauseCdp, result,
                                 nullptr);
    };
    ASSERT_THAT(command.Execute(host.context), IsSuccess());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(DwordAt(*made, "StepDescription", "StepIndex"), c.index);
    EXPECT_EQ(DwordAt(*made, "StepDescription", "StepsCount"), c.count);
    EXPECT_EQ(Printed(*made).find("Nil"), std::string::npos) << Printed(*made);
    const std::vector<Seen> seen = recorder->Seens();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_NE(seen[0].environment, nullptr);
    EXPECT_EQ(DwordAt(*seen[0].environment, "StepDescription", "StepIndex"), c.index);
    EXPECT_EQ(DwordAt(*seen[0].environment, "StepDescription", "StepsCount"), c.count);
  }
}

TEST_F(WorkflowSubCommand, TheGivenEnvironmentIsKept) {
  ListSteps({Backup::PauseCdp, Backup::PauseCdp});
  std::unique_ptr<Lyx::Construction::Unit> extra = Factory().CreateComposite();
  Lyx::Util::AddProperty(*extra, Lyx::StaticName::Borrowing("ProcessPriority"), Factory().CreateDWord(4), Factory());
  const std::shared_ptr<const Lyx::View::Unit> given = Shared(std::move(extra));
  host.context.SetEnvironment(EnvironmentWithStep(1, 4));
  workflow.SetStepIndex(1);
  std::shared_ptr<const Lyx::View::Unit> made;
  ASSERT_THAT(Run([&](BackupWorkflowCommand& self) {
                made = self.MakeStepEnvironment(given);
                return Common::Error();
              }),
              IsSuccess());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(
                Lyx::Util::GetProperty(*made, Lyx::StaticName::Borrowing("ProcessPriority")).GetValue()),
            4u);
  EXPECT_EQ(DwordAt(*made, "StepDescription", "StepIndex"), 3u);
  EXPECT_EQ(DwordAt(*made, "StepDescription", "StepsCount"), 8u);
}

// ---- Archive password ----

TEST(WorkflowArchivePassword, ResolvesTheLinkThroughTheResolver) {
  WorkflowHost host;
  host.resolver.links[u"link-1"] = {u"user", u"archive-secret"};
  Vesk::Dto::BackupPlan plan;
  EXPECT_EQ(Backup::ResolveArchivePassword(plan, host.holder), u"");
  EXPECT_EQ(host.resolver.calls, 0);

  plan.Options.BackupOptions.ArchiveProtection.PasswordUrl = {u"", u"link-1"};
  EXPECT_EQ(Backup::ResolveArchivePassword(plan, host.holder), u"archive-secret");
  EXPECT_EQ(host.resolver.calls, 1);
  EXPECT_TRUE(host.resolver.resolved_was_empty);

  plan.Options.BackupOptions.ArchiveProtection.PasswordUrl = {u"u", u"unknown"};
  EXPECT_THAT(TestSupport::ExpectThrows<Common::Error>([&] { Backup::ResolveArchivePassword(plan, host.holder); }),
              HasCode(0x00E10001u));
  host.services.Remove(627);
  EXPECT_THAT(TestSupport::ExpectThrows<Common::Error>([&] { Backup::ResolveArchivePassword(plan, host.holder); }),
              HasCode(0x00AC0002u));
}

TEST(WorkflowServices, LookupsThrowForMissingAndMistypedServices) {
  WorkflowHost host;
  EXPECT_EQ(&Backup::GetCacheManager(host.holder, 365), static_cast<ArchiveManagement::CacheManager*>(&host.archives));
  EXPECT_EQ(&Backup::GetArchiveManagerInternal(host.holder, 365),
            static_cast<ArchiveManagement::ArchiveManagerInternal*>(&host.archives));
  EXPECT_THAT(TestSupport::ExpectThrows<Common::Error>([&] { Backup::GetCacheManager(host.holder, 627); }),
              HasCode(0x017E0019u));
  host.services.Remove(365);
  EXPECT_THAT(TestSupport::ExpectThrows<Common::Error>([&] { Backup::GetCacheManager(host.holder, 365); }),
              HasCode(0x00AC0002u));
}

// ---- Pre- and post-commands ----

struct PrePostCase {
  const char* title;
  bool use;
  bool runner_exists;
  bool wait;
  bool continue_on_error;
  uint32_t code;         // of the step's result
  bool started_trace;    // 0x01490004
  bool succeeded_trace;  // 0x01490005
  bool failure_traced;   // 0x01490006 at level 3
};

TEST(WorkflowPrePostCommand, RunsTheRunnerByItsSettings) {
  const std::vector<PrePostCase> cases = {
      {"disabled", false, true, true, false, 0, false, false, false},
      {"waited", true, true, true, false, 0, true, true, false},
      {"not waited", true, true, false, false, 0, true, true, false},
      {"no runner", true, false, true, false, 0x01490006, true, false, false},
      {"no runner, go on", true, false, true, true, 0, true, false, true},
  };
  for (bool post : {false, true}) {
    for (const PrePostCase& c : cases) {
      SCOPED_TRACE(std::string(post ? "post: " : "pre: ") + c.title);
      WorkflowHost host;
      WorkflowTest::TraceEvents traces;
      const Common::Guid runner_id = post ? Vesk::PostCommandRunnerId() : Vesk::PreCommandRunnerId();
      auto runner = std::make_shared<RecordingFactory>(runner_id, 0, u"Business");
      auto other = std::make_shared<RecordingFactory>(
          post ? Vesk::PreCommandRunnerId() : Vesk::PostCommandRunnerId(), 0, u"Business");
      if (c.runner_exists) host.factories.Add(runner);
      host.factories.Add(other);
      Vesk::Dto::BackupPlan plan;
      auto& settings = plan.Options.BackupOptions.PrePostCommands;
      ConfigurationManagement::CommandConfiguration& command = post ? settings.PostCommands : settings.PreCommands;
      (post ? settings.UsePostCommands : settings.UsePreCommands) = c.use;
      command.Command = u"/usr/bin/sync";
      command.CommandArguments = u"-f /data";
      command.WorkingDirectory = u"/tmp";
      command.WaitCommandComplete = c.wait;
      command.ContinueOnCommandError = c.continue_on_error;
      InContextWorkflow workflow(plan, host.holder);
      workflow.body = [post](BackupWorkflowCommand& self, Vum::ActivityContext&) {
        return post ? self.ProcessPostCommand() : self.ProcessPreCommand();
      };
      const Common::Error result = workflow.Execute(host.context);
      if (c.code == 0) {
        EXPECT_THAT(result, IsSuccess());
      } else {
        // The run wraps the body's failure; the step's own error is its reason.
        EXPECT_THAT(result.GetReason(), HasCode(c.code));
        EXPECT_THAT(result.GetReason().GetReason(), HasCode(0xE0000004u));
        EXPECT_EQ(result.GetReason().GetText(), u"The command failed.");
      }
      bool started = false, succeeded = false;
      for (const auto& event : traces.Events()) {
        if (event.code == 0x01490004u && event.level == 2 && event.facility == 0x0149u) {
          started = true;
          EXPECT_EQ(event.text, u"Running the command \"/usr/bin/sync\".");
        }
        if (event.code == 0x01490005u && event.level == 2) succeeded = true;
      }
      bool failure_traced = false;
      for (const auto& traced : traces.Errors()) {
        if (traced.error.GetCode() == 0x01490006u && traced.level == 3) failure_traced = true;
      }
      EXPECT_EQ(started, c.started_trace);
      EXPECT_EQ(succeeded, c.succeeded_trace);
      EXPECT_EQ(failure_traced, c.failure_traced);
      EXPECT_TRUE(other->Seens().empty());
      if (c.use && c.runner_exists) {
        // A runner that is not waited for may still be starting.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (runner->Seens().empty() && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::vector<Seen> seen = runner->Seens();
        ASSERT_EQ(seen.size(), 1u);
        const std::string argument = Printed(*seen[0].argument);
        EXPECT_NE(argument.find("/usr/bin/sync"), std::string::npos) << argument;
        EXPECT_NE(argument.find("-f /data"), std::string::npos) << argument;
        EXPECT_NE(argument.find("/tmp"), std::string::npos) << argument;
      } else {
        EXPECT_TRUE(runner->Seens().empty());
      }
    }
  }
}

// ---- Preparation of a run ----

// Records the re-index requests; the command ends with `outcome`.
struct ReindexCase {
  const char* uri;
  bool reindexed;
};

TEST(WorkflowPreparation, TapeAndStorageServerLocationsAreNotReindexed) {
  const std::vector<ReindexCase> cases = {
      {"ujep:/tape?x=1", false}, {"ujep:///tape/1", false}, {"omvx:/tape", false}, {"bsp://server/vault", false},
      {"", true},                {"file:///backups", true}, {"ujep:/tap", true},
  };
  for (const ReindexCase& c : cases) {
    SCOPED_TRACE(c.uri);
    WorkflowHost host;
    auto reindex = std::make_shared<RecordingFactory>(Backup::ReindexArchiveCommandId(), 2, u"Infrastructural");
    host.factories.Add(reindex);
    host.resolver.links[u"link-1"] = {u"", u"archive-secret"};
    Vesk::Dto::BackupPlan plan;
    plan.Route.Stages.push_back(StageAt(Common::String(c.uri, c.uri + std::char_traits<char>::length(c.uri))));
    plan.Options.BackupOptions.ArchiveProtection.PasswordUrl = {u"", u"link-1"};
    BackupWorkflowCommand workflow(plan, host.holder);
    (void)workflow.Execute(host.context);
    const std::vector<Seen> seen = reindex->Seens();
    EXPECT_EQ(seen.size(), c.reindexed ? 1u : 0u);
    if (c.reindexed && !seen.empty()) {
      const std::string argument = Printed(*seen[0].argument);
      EXPECT_NE(argument.find("location-user"), std::string::npos) << argument;
      EXPECT_NE(argument.find("ArchivePassword"), std::string::npos) << argument;
    }
    EXPECT_TRUE(workflow.HasCacheHold());
  }
}

TEST(WorkflowPreparation, OnlyACancellationOfHoldOrReindexEndsTheRun) {
  struct Case {
    const char* title;
    bool hold_fails;
    uint32_t failure;
    uint32_t result;  // 0: the run goes on past the preparation
    const char* line;
  };
  const std::vector<Case> cases = {
      {"hold cancelled", true, 0x008F0003, 0x008F0003, nullptr},
      {"hold cancelled by the command", true, 0x01350032, 0x01350032, nullptr},
      {"hold fails", true, 0x00770007, 0, "[BackupWorkflowCommand] Failed to hold meta info state: "},
      {"re-index cancelled", false, 0x008F0003, 0x008F0003, nullptr},
      {"re-index cancelled by the command", false, 0x01350032, 0x01350032, nullptr},
      {"re-index fails", false, 0x00770007, 0, "[BackupWorkflowCommand] ReindexArchive failed: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WorkflowHost host;
    TestSupport::LogCapture capture(1);
    auto reindex = std::make_shared<RecordingFactory>(Backup::ReindexArchiveCommandId(), 2, u"Infrastructural");
    host.factories.Add(reindex);
    Common::Error head = Failure(c.failure);
    head.SetReason(Common::Error());
    if (c.hold_fails) {
      host.archives.FailOpen(PlatformStandin::ArchiveManagerStandin::Open::kAtLocation, head);
    } else {
      reindex->outcome = head;
    }
    Vesk::Dto::BackupPlan plan;
    plan.Route.Stages.push_back(StageAt(u"file:///backups"));
    BackupWorkflowCommand workflow(plan, host.holder);
    const Common::Error result = workflow.Execute(host.context);
    if (c.result != 0) {
      EXPECT_TRUE(Backup::IsCancellationError(result)) << Common::Error::GetDescriptionUtf8(result);
      EXPECT_EQ(host.machine.Calls(), 0u);
    } else {
      EXPECT_EQ(host.machine.Calls(), 1u);
      bool found = false;
      for (const std::string& line : capture.Lines()) {
        if (line.find(c.line) != std::string::npos) found = true;
      }
      EXPECT_TRUE(found) << c.line;
    }
    EXPECT_EQ(workflow.HasMetaInfoStateHolder(), !c.hold_fails);
  }
}

TEST(WorkflowPreparation, MissingHostServicesEndTheRunBeforeAnyStep) {
  struct Case {
    const char* title;
    std::function<void(WorkflowHost&)> change;
    uint32_t code;  // of the reason of the run's failure
  };
  const std::vector<Case> cases = {
      {"no archive manager", [](WorkflowHost& h) { h.services.Remove(365); }, 0x00AC0002},
      {"no machine information", [](WorkflowHost& h) { h.services.Remove(145); }, 0x00AC0002},
      {"machine information fails", [](WorkflowHost& h) { h.machine.FailWith(Failure(0x00770008u)); }, 0x00770008},
      {"hold fails", [](WorkflowHost& h) {
         h.archives.FailOpen(PlatformStandin::ArchiveManagerStandin::Open::kHold, Failure(0x0077000Au));
       }, 0x0077000A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WorkflowHost host;
    c.change(host);
    Vesk::Dto::BackupPlan plan;
    plan.Route.Stages.push_back(StageAt(u"omvx:/tape"));
    BackupWorkflowCommand workflow(plan, host.holder);
    const Common::Error result = workflow.Execute(host.context);
    EXPECT_THAT(result.GetReason(), HasCode(c.code)) << Common::Error::GetDescriptionUtf8(result);
    EXPECT_TRUE(workflow.GetSteps().empty());
  }
}

TEST(WorkflowPreparation, TheHoldsLastUntilTheCommandIsDestroyed) {
  WorkflowHost host;
  Vesk::Dto::BackupPlan plan;
  plan.Route.Stages.push_back(StageAt(u"omvx:/tape"));
  plan.Route.Stages.front().LocationUri = u"file:///backups";
  auto reindex = std::make_shared<RecordingFactory>(Backup::ReindexArchiveCommandId(), 2, u"Infrastructural");
  host.factories.Add(reindex);
  {
    BackupWorkflowCommand workflow(plan, host.holder);
    (void)workflow.Execute(host.context);
    EXPECT_TRUE(workflow.HasCacheHold());
    EXPECT_TRUE(workflow.HasMetaInfoStateHolder());
    EXPECT_TRUE(host.archives.Destroyed().empty());
  }
  const auto opens = host.archives.Opens();
  ASSERT_GE(opens.size(), 2u);
  EXPECT_EQ(opens[0].open, PlatformStandin::ArchiveManagerStandin::Open::kHold);
  EXPECT_EQ(opens[1].open, PlatformStandin::ArchiveManagerStandin::Open::kAtLocation);
  EXPECT_EQ(opens[1].resolver, static_cast<ArchiveManagement::CredentialsResolver*>(&host.resolver));
  EXPECT_EQ(host.archives.Destroyed().size(), 2u);
}

TEST(WorkflowPreparation, AClusteredMachineWithoutItsTypeEndsTheRun) {
  // An item of type "hrl::vm::machine" whose attributes lack "Type".
  class MachineItem final : public Vesk::Qeb::Item {
   public:
    Vesk::Qeb::ItemKey GetKey() const override { return Vesk::Qeb::ItemKey(u"vm-1", "hrl::vm::machine"); }
    Common::String GetPathElement() const override { return u"vm-1"; }
    Common::String GetDisplayedName() const override { return u"vm-1"; }
    std::shared_ptr<const Lyx::View::Unit> GetAttributes() const override {
      return Shared(Lyx::GetDefaultUnitFactory().CreateComposite());
    }
    std::vector<Vesk::Qeb::ItemKey> GetParents() const override { return {}; }
    std::unique_ptr<Vesk::Qeb::Item> Clone() const override { return std::make_unique<MachineItem>(); }
  };
  WorkflowHost host;
  Vesk::Dto::BackupPlan plan;
  plan.Target.Inclusions.push_back({std::make_shared<MachineItem>(), nullptr});
  plan.Route.Stages.push_back(StageAt(u"omvx:/tape"));
  BackupWorkflowCommand workflow(plan, host.holder);
  const Common::Error result = workflow.Execute(host.context);
  EXPECT_TRUE(result.IsFailure());
  EXPECT_TRUE(host.archives.Opens().empty());
}

}  // namespace
