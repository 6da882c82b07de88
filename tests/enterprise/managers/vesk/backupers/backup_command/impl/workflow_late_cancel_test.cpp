// Cancels that come while a child of the workflow is being started through the host: the child
// is listed after the cancel went round, so the start itself must pass the cancel on. Covered:
// the pre- and post-command runners, the re-index command and the backup type script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::IsSuccess;
using Vesk::Backup::BackupWorkflowCommand;
using WorkflowTest::InContextWorkflow;
using WorkflowTest::StageAt;
using WorkflowTest::WorkflowHost;

// What happened to the children a facade started; shared with the clients, which may outlive
// the facade's caller.
struct Children {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Common::Guid> started;
  int cancels = 0;
  int waits = 0;
};

// A child that runs until it is cancelled. A wait ends with its cancelled failure, or, as a
// safety net for the faults these tests look for, with 0x00770011 after 20 s.
class ChildUntilCancelled final : public Runtime::ActivityClient {
 public:
  explicit ChildUntilCancelled(std::shared_ptr<Children> children) : children_(std::move(children)) {}
  const Lyx::View::Unit& GetResult() override {
    std::unique_lock<std::mutex> hold(children_->lock);
    ++children_->waits;
    const bool cancelled = children_->changed.wait_for(hold, std::chrono::seconds(20),
                                                       [this] { return children_->cancels > 0; });
    if (cancelled) throw WorkflowTest::Failure(0x00770010u, u"stopped");
    throw WorkflowTest::Failure(0x00770011u, u"ran to its end");
  }
  void Cancel() override {
    std::lock_guard<std::mutex> hold(children_->lock);
    ++children_->cancels;
    children_->changed.notify_all();
  }
  Common::Guid GetActivityId() override { return Common::Guid(); }
  std::shared_ptr<Runtime::AsyncHandle> Listen(std::shared_ptr<Runtime::ActivityListener>, uint32_t) override {
    return nullptr;
  }

 private:
  std::shared_ptr<Children> children_;
};

// Cancels the workflow's context while it starts the child, after every check the workflow
// made before the start and before the child is listed.
class CancellingFacade final : public Runtime::Facade {
 public:
  CancellingFacade(std::function<void()> cancel, std::shared_ptr<Children> children)
      : cancel_(std::move(cancel)), children_(std::move(children)) {}
  std::unique_ptr<Runtime::ActivityClient> StartActivity(const Vum::CommandActivityRequest& request) override {
    {
      std::lock_guard<std::mutex> hold(children_->lock);
      children_->started.push_back(request.CommandId);
    }
    cancel_();
    return std::make_unique<ChildUntilCancelled>(children_);
  }

 private:
  std::function<void()> cancel_;
  std::shared_ptr<Children> children_;
};

// True when a record of the chain names `user` as the canceller.
bool NamesUser(const Common::Error& error, const char16_t* user) {
  for (Common::Error record = error; record.GetHead() != nullptr; record = record.GetReason()) {
    const char16_t* name = record.GetWideParameter("UserName");
    if (name != nullptr && Common::String(name) == user) return true;
  }
  return false;
}

// The workflow's host with the cancelling facade as 382 and no feature registry, so that every
// child starts through the facade.
struct LateCancelHost {
  LateCancelHost() : facade([this] { host.context.Cancel(u"operator"); }, children) {
    host.services.Remove(320);
    component.Offer<Runtime::Facade>(&facade);
    host.services.Register(382, &component);
  }

  WorkflowHost host;
  std::shared_ptr<Children> children = std::make_shared<Children>();
  CancellingFacade facade;
  PlatformStandin::ComponentStandin component;
};

Vesk::Dto::BackupPlan PlanWithCommands(bool wait, bool go_on) {
  Vesk::Dto::BackupPlan plan;
  plan.Route.Stages.push_back(StageAt(u"file:///backups"));
  auto& settings = plan.Options.BackupOptions.PrePostCommands;
  settings.UsePreCommands = true;
  settings.UsePostCommands = true;
  for (auto* command : {&settings.PreCommands, &settings.PostCommands}) {
    command->Command = u"sleep";
    command->CommandArguments = u"20";
    command->WorkingDirectory = u"/";
    command->WaitCommandComplete = wait;
    command->ContinueOnCommandError = go_on;
  }
  return plan;
}

TEST(WorkflowLateCancel, APrePostCommandStartedAfterTheCancelIsCancelledAndNotWaitedFor) {
  struct Case {
    const char* title;
    bool post;
    bool wait;
    bool go_on;
  };
  const std::vector<Case> cases = {
      {"pre, waited", false, true, false},
      {"pre, waited, go on after errors", false, true, true},
      {"pre, not waited", false, false, false},
      {"post, waited", true, true, false},
      {"post, not waited, go on after errors", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    LateCancelHost run;
    WorkflowTest::TraceEvents traces;
    InContextWorkflow workflow(PlanWithCommands(c.wait, c.go_on), run.host.holder);
    Common::Error step;
    workflow.body = [&](BackupWorkflowCommand& self, Vum::ActivityContext&) {
      step = c.post ? self.ProcessPostCommand() : self.ProcessPreCommand();
      return Common::Error();
    };
    (void)workflow.Execute(run.host.context);
    EXPECT_TRUE(NamesUser(step, u"operator")) << Common::Error::GetDescriptionUtf8(step);
    std::lock_guard<std::mutex> hold(run.children->lock);
    ASSERT_EQ(run.children->started.size(), 1u);
    EXPECT_EQ(run.children->started[0], c.post ? Vesk::PostCommandRunnerId() : Vesk::PreCommandRunnerId());
    EXPECT_EQ(run.children->cancels, 1);
    EXPECT_EQ(run.children->waits, 0);
    for (const auto& event : traces.Events()) EXPECT_NE(event.code, 0x01490005u) << "success traced";
  }
}

TEST(WorkflowLateCancel, AReindexStartedAfterTheCancelIsCancelledAndEndsTheRun) {
  LateCancelHost run;
  Vesk::Dto::BackupPlan plan;
  plan.Route.Stages.push_back(StageAt(u"file:///backups"));
  InContextWorkflow workflow(plan, run.host.holder);
  Common::Error thrown;
  workflow.body = [&](BackupWorkflowCommand& self, Vum::ActivityContext&) {
    try {
      self.ReindexArchive();
    } catch (const Common::Error& error) {
      thrown = error;
    }
    return Common::Error();
  };
  (void)workflow.Execute(run.host.context);
  EXPECT_TRUE(NamesUser(thrown, u"operator")) << Common::Error::GetDescriptionUtf8(thrown);
  std::lock_guard<std::mutex> hold(run.children->lock);
  ASSERT_EQ(run.children->started.size(), 1u);
  EXPECT_EQ(run.children->started[0], Vesk::Backup::ReindexArchiveCommandId());
  EXPECT_EQ(run.children->cancels, 1);
  EXPECT_EQ(run.children->waits, 0);
}

TEST(WorkflowLateCancel, ABackupTypeScriptStartedAfterTheCancelIsCancelledAndNotRetried) {
  LateCancelHost run;
  Vesk::Dto::BackupPlan plan;
  plan.Type = 2;
  InContextWorkflow workflow(plan, run.host.holder);
  Common::Error thrown;
  workflow.body = [&](BackupWorkflowCommand& self, Vum::ActivityContext&) {
    try {
      self.CalculateBackupType();
    } catch (const Common::Error& error) {
      thrown = error;
    }
    return Common::Error();
  };
  (void)workflow.Execute(run.host.context);
  EXPECT_TRUE(NamesUser(thrown, u"operator")) << Common::Error::GetDescriptionUtf8(thrown);
  EXPECT_EQ(workflow.GetPlan().Type, 2u);
  std::lock_guard<std::mutex> hold(run.children->lock);
  ASSERT_EQ(run.children->started.size(), 1u);
  EXPECT_EQ(run.children->started[0], SubCommandTest::Id("D77E80BD-410A-468E-B593-FC8467A0D91B"));
  EXPECT_EQ(run.children->cancels, 1);
  EXPECT_EQ(run.children->waits, 0);
}

}  // namespace
