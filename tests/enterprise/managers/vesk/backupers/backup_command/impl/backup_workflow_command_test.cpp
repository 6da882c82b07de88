#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/managers/vesk/protection/protection_environment.h"
#include "enterprise/managers/vesk/workflow/backup_workflow_factory.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Vesk::Backup::BackupWorkflowCommand;
using WorkflowTest::Failure;
using WorkflowTest::FunctionHandler;
using WorkflowTest::InContextWorkflow;
using WorkflowTest::StageAt;
using WorkflowTest::WorkflowHost;
namespace Backup = Vesk::Backup;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// The log lines' texts after " | ".
std::vector<std::string> Texts(const TestSupport::LogCapture& capture) {
  std::vector<std::string> texts;
  for (const std::string& line : capture.Lines()) {
    const size_t bar = line.find(" | ");
    texts.push_back(bar == std::string::npos ? line : line.substr(bar + 3));
  }
  return texts;
}

bool HasLine(const TestSupport::LogCapture& capture, const std::string& text) {
  for (const std::string& line : Texts(capture)) {
    if (line == text) return true;
  }
  return false;
}

// ---- Identity and factory ----

TEST(BackupWorkflowFactory, ReportsTheWorkflowsIdentity) {
  WorkflowHost host;
  const std::unique_ptr<Vum::CommandFactory> factory = BackupWorkflowCommandFactory(&host.services);
  EXPECT_EQ(factory->GetID().ToString(), "F30407D6-601F-11E0-9C67-FF46DFD72085");
  EXPECT_EQ(factory->GetQueueName(), "default_queue");
  EXPECT_EQ(factory->GetNumber(), 2u);
  EXPECT_FALSE(factory->IsBusiness());
  EXPECT_EQ(factory->Query(), nullptr);
  EXPECT_EQ(factory->CreateCommandWithoutArgument(), nullptr);
}

TEST(BackupWorkflowFactory, MakesACommandOverThePlanReadFromRoot) {
  WorkflowHost host;
  Vesk::Dto::BackupPlan plan;
  plan.Name = u"Weekly";
  plan.Type = 2;
  plan.Route.Stages.push_back(StageAt(u"file:///backups"));
  plan.Options.BackupOptions.PrePostCommands.UsePreCommands = true;
  const std::unique_ptr<Lyx::Construction::Unit> unit = Lyx::Serialization::SerializeToUnit(plan, Factory());
  // A field of another kind keeps its default.
  Lyx::Construction::Unit& root = *unit;
  Lyx::Util::RemoveProperty(root, Lyx::StaticName::Borrowing("BackupComment"));
  Lyx::Util::AddProperty(root, Lyx::StaticName::Borrowing("BackupComment"), Factory().CreateDWord(7), Factory());

  const std::unique_ptr<Vum::CommandFactory> factory = BackupWorkflowCommandFactory(&host.services);
  std::unique_ptr<Vum::Command> command;
  ASSERT_THAT(factory->CreateCommand(*unit, command), IsSuccess());
  auto* workflow = dynamic_cast<BackupWorkflowCommand*>(command.get());
  ASSERT_NE(workflow, nullptr);
  EXPECT_EQ(workflow->GetPlan().Name, u"Weekly");
  EXPECT_EQ(workflow->GetPlan().Type, 2u);
  EXPECT_EQ(workflow->GetPlan().BackupComment, u"");
  ASSERT_EQ(workflow->GetPlan().Route.Stages.size(), 1u);
  EXPECT_EQ(workflow->GetPlan().Route.Stages.front().LocationUri, u"file:///backups");
  EXPECT_TRUE(workflow->IsPreCommandEnabled());
  EXPECT_FALSE(workflow->IsPostCommandEnabled());
  EXPECT_EQ(&workflow->GetServices(),
            &static_cast<Backup::BackupWorkflowCommandFactory&>(*factory).GetServices());

  const Vum::CommandInfo info = command->GetInfo();
  EXPECT_EQ(info.ID.ToString(), "F30407D6-601F-11E0-9C67-FF46DFD72085");
  EXPECT_EQ(info.Name, u"Backup workflow");
  EXPECT_EQ(info.Description, u"The Backup workflow command defines flow of backup operations.");
}

TEST(BackupWorkflowFactory, AnEmptyArgumentGivesADefaultPlan) {
  WorkflowHost host;
  const std::unique_ptr<Vum::CommandFactory> factory = BackupWorkflowCommandFactory(&host.services);
  std::unique_ptr<Vum::Command> command;
  ASSERT_THAT(factory->CreateCommand(*Factory().CreateComposite(), command), IsSuccess());
  auto* workflow = dynamic_cast<BackupWorkflowCommand*>(command.get());
  ASSERT_NE(workflow, nullptr);
  EXPECT_EQ(workflow->GetPlan(), Vesk::Dto::BackupPlan());
}

TEST(BackupWorkflowCommand, DestroyedUnrunItTouchesNoArchiveManager) {
  WorkflowHost host;
  {
    BackupWorkflowCommand command(Vesk::Dto::BackupPlan(), host.holder);
    EXPECT_FALSE(command.HasCacheHold());
    EXPECT_FALSE(command.HasMetaInfoStateHolder());
    EXPECT_TRUE(command.GetSteps().empty());
  }
  EXPECT_TRUE(host.archives.Opens().empty());
  EXPECT_TRUE(host.archives.Calls().empty());
}

// ---- Errors ----

TEST(WorkflowErrors, StepFailureCarriesTheStepAndTheReason) {
  const Common::Error reason = Failure(0x00770001u);
  const Common::Error error = Backup::MakeStepFailedError(
      Common::ErrorLocation{0x8EDC81EA38FABB26ull, "f", "ProcessWorkflowSteps", 794}, Backup::ArchiveValidation,
      u"Validation", reason);
  EXPECT_EQ(error.GetCode(), 0x01490002u);
  EXPECT_EQ(error.GetNumberParameter("StepType"), 7u);
  EXPECT_EQ(error.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(error.GetParameterNames(), "TraceLevel,StepType,$module");
  EXPECT_EQ(error.GetLocation().id, 0x8EDC81EA38FABB26ull);
  EXPECT_EQ(error.GetText(), u"The backup workflow step \"Validation\" failed.");
  EXPECT_THAT(error.GetReason(), HasCode(0x00770001u));
}

TEST(WorkflowErrors, CancellationIsFoundAnywhereInTheChain) {
  struct Case {
    std::vector<uint32_t> chain;
    bool cancelled;
  };
  for (const Case& c : std::vector<Case>{{{}, false},
                                         {{0x008F0003u}, true},
                                         {{0x01350032u}, true},
                                         {{0x01490002u, 0x00770001u, 0x008F0003u}, true},
                                         {{0x01490002u, 0x01350032u}, true},
                                         {{0x01350016u, 0x0135005Eu}, false}}) {
    Common::Error error;
    for (auto it = c.chain.rbegin(); it != c.chain.rend(); ++it) {
      Common::Error outer = Failure(*it);
      outer.SetReason(error);
      error = outer;
    }
    EXPECT_EQ(Backup::IsCancellationError(error), c.cancelled) << c.chain.size();
  }
}

// ---- Step processing ----

enum class Does { kSucceed, kFail, kThrow };

struct StepSpec {
  const char* name;
  uint32_t type;
  int flags;
  Does does;
};

struct ProcessCase {
  const char* title;
  std::vector<StepSpec> steps;
  std::vector<std::string> ran;
  uint32_t code;         // of the result
  uint32_t reason_code;  // of its reason, 0 for none
  std::vector<std::string> lines;
};

TEST(WorkflowStepProcessing, AppliesTheFlagsToEveryStepList) {
  constexpr int M = Backup::Mandatory;
  constexpr int F = Backup::Failover;
  constexpr int S = Backup::SkipIfNoError;
  const std::vector<ProcessCase> cases = {
      {"empty list", {}, {}, 0, 0, {"[BackupWorkflowCommand] Steps to process:"}},
      {"a plain failure lets the next skip-if-no-error step run",
       {{"a", 13, 0, Does::kFail}, {"b", 12, F | S, Does::kSucceed}},
       {"a", "b"},
       0,
       0,
       {"[BackupWorkflowCommand] Steps to process:", "\t1. a [mandatory=0 failover=0 skipIfNoError=0]",
        "\t2. b [mandatory=0 failover=1 skipIfNoError=1]", "[BackupWorkflowCommand] Processing step 'a'",
        "[BackupWorkflowCommand] Processing step 'b'"}},
      {"a success between them skips it again",
       {{"a", 13, 0, Does::kFail}, {"b", 14, 0, Does::kSucceed}, {"c", 12, S, Does::kSucceed}},
       {"a", "b"},
       0,
       0,
       {"[BackupWorkflowCommand] Step 'c' skipped since no errors so far"}},
      {"a mandatory failure runs the later failover steps only",
       {{"f0", 12, F, Does::kSucceed},
        {"m", 1, M, Does::kFail},
        {"plain", 3, M, Does::kSucceed},
        {"f1", 12, F | S, Does::kSucceed},
        {"f2", 14, F, Does::kFail}},
       {"f0", "m", "f1", "f2"},
       0x01490002,
       0x00770001,
       {"[BackupWorkflowCommand] Mandatory step 'm' failed. Processing of failover steps.",
        "[BackupWorkflowCommand] Failover steps completed."}},
      {"a step that throws ends the run without failover steps",
       {{"t", 11, M, Does::kThrow}, {"f", 12, F, Does::kSucceed}},
       {"t"},
       0x00770002,
       0,
       {}},
      {"a failover step that throws replaces the step failure",
       {{"m", 1, M, Does::kFail}, {"f", 12, F, Does::kThrow}, {"g", 14, F, Does::kSucceed}},
       {"m", "f"},
       0x00770002,
       0,
       {}},
      {"a backup without archive events ends the run with success",
       {{"backup", 2, M, Does::kSucceed}, {"post", 3, M, Does::kSucceed}, {"f", 12, F, Does::kSucceed}},
       {"backup"},
       0,
       0,
       {"[BackupWorkflowCommand] Further steps if any will be skipped since backup step was skipped"}},
      {"a failed plain backup step does not end the run",
       {{"backup", 2, 0, Does::kFail}, {"post", 3, M, Does::kSucceed}},
       {"backup", "post"},
       0,
       0,
       {}},
  };
  for (const ProcessCase& c : cases) {
    SCOPED_TRACE(c.title);
    WorkflowHost host;
    TestSupport::LogCapture capture(1);
    BackupWorkflowCommand command(Vesk::Dto::BackupPlan(), host.holder);
    std::vector<std::string> ran;
    for (const StepSpec& spec : c.steps) {
      const std::string name = spec.name;
      const Does does = spec.does;
      auto handler = std::make_shared<FunctionHandler>([&ran, name, does]() -> Common::Error {
        ran.push_back(name);
        if (does == Does::kThrow) throw Failure(0x00770002u);
        return does == Does::kFail ? Failure(0x00770001u) : Common::Error();
      });
      command.GetSteps().push_back({static_cast<Backup::WorkflowStepsType>(spec.type),
                                    Common::String(name.begin(), name.end()), handler, spec.flags});
    }
    Common::Error result;
    try {
      result = command.ProcessWorkflowSteps();
    } catch (const Common::Error& error) {
      result = error;
    }
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(result.GetCode(), c.code);
    EXPECT_EQ(result.GetReason().GetCode(), c.reason_code);
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(capture, line)) << line;
  }
}

TEST(WorkflowStepProcessing, AFailedMandatoryStepGivesItsFailureAtItsLine) {
  WorkflowHost host;
  BackupWorkflowCommand command(Vesk::Dto::BackupPlan(), host.holder);
  command.GetSteps().push_back({Backup::ArchiveValidation, u"Validation",
                                std::make_shared<FunctionHandler>([] { return Failure(0x00770001u); }),
                                Backup::Mandatory});
  const Common::Error result = command.ProcessWorkflowSteps();
  EXPECT_EQ(result.GetCode(), 0x01490002u);
  EXPECT_EQ(result.GetLocation().id, 0x8EDC81EA38FABB26ull);
  EXPECT_EQ(result.GetLocation().line, 794u);
  EXPECT_STREQ(result.GetLocation().function, "ProcessWorkflowSteps");
  EXPECT_EQ(result.GetNumberParameter("StepType"), 7u);
  EXPECT_EQ(result.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_EQ(result.GetText(), u"The backup workflow step \"Validation\" failed.");
  EXPECT_THAT(result.GetReason(), HasCode(0x00770001u));
  EXPECT_EQ(command.GetStepIndex(), 0u);
}

TEST(WorkflowStepProcessing, AFailedPlainStepIsTracedAtLevel3AndCounted) {
  WorkflowHost host;
  WorkflowTest::TraceEvents traces;
  BackupWorkflowCommand command(Vesk::Dto::BackupPlan(), host.holder);
  command.GetSteps().push_back({Backup::ArchiveValidation, u"Validation",
                                std::make_shared<FunctionHandler>([] { return Failure(0x00770001u); }), 0});
  command.GetSteps().push_back(
      {Backup::PauseCdp, u"Pause", std::make_shared<FunctionHandler>([] { return Common::Error(); }), 0});
  EXPECT_THAT(command.ProcessWorkflowSteps(), IsSuccess());
  EXPECT_EQ(command.GetStepIndex(), 2u);
  std::vector<TestSupport::TracedError> failures;
  for (const auto& traced : traces.Errors()) {
    if (traced.error.GetCode() == 0x01490002u) failures.push_back(traced);
  }
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].level, 3u);
  EXPECT_EQ(failures[0].error.GetLocation().id, 0x8EDC81EA38FABB2Aull);
  EXPECT_EQ(failures[0].error.GetLocation().line, 798u);
  EXPECT_EQ(failures[0].error.GetNumberParameter("StepType"), 7u);
  EXPECT_EQ(failures[0].error.GetNumberParameter("TraceLevel"), 1u);
}

TEST(WorkflowStepProcessing, ForensicStepsOnlySucceed) {
  WorkflowHost host;
  BackupWorkflowCommand command(Vesk::Dto::BackupPlan(), host.holder);
  EXPECT_THAT(command.CollectForensicData(), IsSuccess());
  EXPECT_THAT(command.CleanupForensicData(), IsSuccess());
  EXPECT_TRUE(host.archives.Opens().empty());
}

}  // namespace
