// Whole workflow runs whose pre-command is one of the real runners of the peer-commands module,
// and cancels of a run from another thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/workflow/shell_command_data.h"
#include "platform/peer_commands_control.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/platform/peer_commands/runner_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"
#include "tests/support/peer_module.h"

namespace {

using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Vesk::Backup::BackupWorkflowCommand;
using WorkflowTest::InContextWorkflow;
using WorkflowTest::StageAt;
using WorkflowTest::WorkflowHost;
namespace Backup = Vesk::Backup;

// The first record of the chain that has parameter `name` as a number, or null.
const Common::ErrorRecord* FindNumber(const Common::Error& error, const char* name, uint64_t value) {
  for (Common::Error record = error; record.GetHead() != nullptr; record = record.GetReason()) {
    const std::string names = record.GetParameterNames();
    if (names.find(name) != std::string::npos && record.GetNumberParameter(name) == value) return record.GetHead();
  }
  return nullptr;
}

bool NamesUser(const Common::Error& error, const char16_t* user) {
  for (Common::Error record = error; record.GetHead() != nullptr; record = record.GetReason()) {
    const char16_t* name = record.GetWideParameter("UserName");
    if (name != nullptr && Common::String(name) == user) return true;
  }
  return false;
}

size_t CountLines(const TestSupport::LogCapture& capture, const std::string& text) {
  size_t count = 0;
  for (const std::string& line : capture.Lines()) {
    if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) ++count;
  }
  return count;
}

// The runners of the peer module offered by the host; the module outlives the host.
struct RunnerHost {
  RunnerHost() : peer(PEER_COMMANDS_PATH), host(std::make_unique<WorkflowHost>()) {
    control = static_cast<PlatformStandin::PeerCommandsControl*>(peer.Find("PN15PlatformStandin19PeerCommandsControlE"));
    if (control != nullptr) PlatformStandin::OfferRunners(*control, host->factories);
  }
  ~RunnerHost() { host.reset(); }

  TestSupport::PeerModule peer;
  std::unique_ptr<WorkflowHost> host;
  PlatformStandin::PeerCommandsControl* control = nullptr;
};

// A whole run: one tape stage (not re-indexed), continuous data protection on, and the
// pre-command `command` `arguments`.
Vesk::Dto::BackupPlan PlanWithPreCommand(const char16_t* command, const char16_t* arguments, bool wait,
                                         bool go_on) {
  Vesk::Dto::BackupPlan plan;
  plan.Route.Stages.push_back(StageAt(u"omvx:/tape"));
  plan.Options.BackupOptions.Cdp.IsNull = false;
  auto& settings = plan.Options.BackupOptions.PrePostCommands;
  settings.UsePreCommands = true;
  settings.PreCommands.Command = command;
  settings.PreCommands.CommandArguments = arguments;
  settings.PreCommands.WorkingDirectory = u"/";
  settings.PreCommands.WaitCommandComplete = wait;
  settings.PreCommands.ContinueOnCommandError = go_on;
  return plan;
}

TEST(WorkflowRunners, AFailingPreCommandFailsTheRunAfterTheFailoverSteps) {
  RunnerHost runners;
  ASSERT_NE(runners.control, nullptr);
  TestSupport::LogCapture capture(1);
  BackupWorkflowCommand workflow(PlanWithPreCommand(u"/bin/sh", u"-c \"exit 3\"", true, false),
                                 runners.host->holder);
  const Common::Error result = workflow.Execute(runners.host->context);
  const Common::Error step_failure = result.GetReason();
  EXPECT_THAT(step_failure, HasCode(0x01490002u)) << Common::Error::GetDescriptionUtf8(result);
  EXPECT_EQ(step_failure.GetNumberParameter("StepType"), 1u);
  EXPECT_THAT(step_failure.GetReason(), HasCode(0x01490006u));
  EXPECT_NE(FindNumber(step_failure.GetReason(), "ExitCode", 3), nullptr) << Common::Error::GetDescriptionUtf8(result);
  EXPECT_EQ(CountLines(capture, "[BackupWorkflowCommand] Failover steps completed."), 1u);
  EXPECT_EQ(CountLines(capture, "[BackupWorkflowCommand] Processing step 'Pausing Continuous Data Protection'"), 0u);
}

TEST(WorkflowRunners, PreCommandStepUnderItsSettings) {
  struct Case {
    const char* title;
    const char16_t* command;
    const char16_t* arguments;
    bool wait;
    bool go_on;
    bool traced_failure;
  };
  const std::vector<Case> cases = {
      {"exit 3, go on", u"/bin/sh", u"-c \"exit 3\"", true, true, true},
      {"not waited", u"/bin/sh", u"-c \"exit 3\"", false, false, false},
      {"waited success", u"/bin/echo", u"a; touch x $(id)", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    RunnerHost runners;
    ASSERT_NE(runners.control, nullptr);
    WorkflowTest::TraceEvents traces;
    InContextWorkflow workflow(PlanWithPreCommand(c.command, c.arguments, c.wait, c.go_on), runners.host->holder);
    Common::Error step;
    workflow.body = [&](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      step = self.ProcessPreCommand();
      return Common::Error();
    };
    ASSERT_THAT(workflow.Execute(runners.host->context), IsSuccess());
    EXPECT_THAT(step, IsSuccess());
    bool started = false, succeeded = false;
    for (const auto& event : traces.Events()) {
      started = started || event.code == 0x01490004u;
      succeeded = succeeded || event.code == 0x01490005u;
    }
    EXPECT_TRUE(started);
    EXPECT_EQ(succeeded, !c.traced_failure);
    bool traced = false;
    for (const auto& error : traces.Errors()) {
      if (error.level == 3 && error.error.GetCode() == 0x01490006u) {
        traced = true;
        EXPECT_NE(FindNumber(error.error, "ExitCode", 3), nullptr);
      }
    }
    EXPECT_EQ(traced, c.traced_failure);
  }
}

// ---- Cancels from another thread ----

TEST(WorkflowCancelConcurrency, ACancelDuringAWaitedPreCommandEndsTheRun) {
  RunnerHost runners;
  ASSERT_NE(runners.control, nullptr);
  TestSupport::LogCapture capture(1);
  BackupWorkflowCommand workflow(PlanWithPreCommand(u"sleep", u"30", true, false), runners.host->holder);
  RunnerTest::Process sleeper{0, "", '?', 0, 0};
  std::thread canceller([&] {
    sleeper = RunnerTest::WaitForChild("sleep");
    runners.host->context.Cancel(u"operator");
  });
  const Common::Error result = workflow.Execute(runners.host->context);
  canceller.join();
  ASSERT_NE(sleeper.pid, 0);
  EXPECT_TRUE(result.IsFailure());
  EXPECT_TRUE(NamesUser(result, u"operator")) << Common::Error::GetDescriptionUtf8(result);
  EXPECT_EQ(CountLines(capture, "[BackupWorkflowCommand] Failover steps completed."), 1u);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!RunnerTest::LiveMembers(sleeper.group).empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(RunnerTest::LiveMembers(sleeper.group).empty());
}

TEST(WorkflowCancelConcurrency, ACancelDuringASubCommandEndsIt) {
  WorkflowHost host;
  const Common::Guid id = SubCommandTest::Id("6A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
  host.factories.Add(std::make_shared<SubCommandTest::TestFactory>(
      id, 0, u"Business", [] { return SubCommandTest::MakeRunUntilCancelled(std::chrono::milliseconds(120000)); }));
  InContextWorkflow workflow(Vesk::Dto::BackupPlan(), host.holder);
  workflow.GetSteps().push_back({Backup::Backup, u"step", nullptr, Backup::Mandatory});
  workflow.SetProgressScale(1.0);
  Common::Error sub;
  workflow.body = [&](BackupWorkflowCommand& self, Vum::ActivityContext&) {
    std::unique_ptr<Lyx::Construction::Unit> result;
    sub = self.ExecuteCommand(id, Shell::CommandParameters(Lyx::GetDefaultUnitFactory()), Backup::Backup, result,
                              nullptr);
    return sub;
  };
  std::thread canceller([&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (host.facade.Children().empty() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    host.context.Cancel(u"operator");
  });
  const Common::Error result = workflow.Execute(host.context);
  canceller.join();
  EXPECT_TRUE(sub.IsFailure());
  EXPECT_TRUE(workflow.IsCancelled());
  EXPECT_TRUE(NamesUser(result, u"operator")) << Common::Error::GetDescriptionUtf8(result);
  EXPECT_EQ(workflow.GetProgressPosition(), 45u);
}

TEST(WorkflowCancelConcurrency, ACancelBetweenStepsLetsTheRunEnd) {
  WorkflowHost host;
  InContextWorkflow workflow(Vesk::Dto::BackupPlan(), host.holder);
  std::atomic<int> runs{0};
  std::thread canceller;
  auto first = std::make_shared<WorkflowTest::FunctionHandler>([&] {
    ++runs;
    canceller = std::thread([&] { host.context.Cancel(u"operator"); });
    canceller.join();
    return Common::Error();
  });
  auto second = std::make_shared<WorkflowTest::FunctionHandler>([&] {
    ++runs;
    // A step that notices the cancel ends with the cancelled result, as a sub-command does.
    return workflow.IsCancelled()
               ? Vum::CommandBase::MakeCancelledResult(Backup::BackupWorkflowCommandId(), host.context)
               : Common::Error();
  });
  auto failover = std::make_shared<WorkflowTest::FunctionHandler>([&] {
    ++runs;
    return Common::Error();
  });
  workflow.GetSteps().push_back({Backup::PauseCdp, u"first", first, 0});
  workflow.GetSteps().push_back({Backup::PreCommand, u"second", second, Backup::Mandatory});
  workflow.GetSteps().push_back({Backup::ResumeCdp, u"failover", failover, Backup::Failover});
  workflow.body = [](BackupWorkflowCommand& self, Vum::ActivityContext&) { return self.ProcessWorkflowSteps(); };
  const Common::Error result = workflow.Execute(host.context);
  EXPECT_EQ(runs.load(), 3);
  EXPECT_TRUE(NamesUser(result, u"operator")) << Common::Error::GetDescriptionUtf8(result);
}

}  // namespace
