// The staging steps of the workflow over the recording command under the staging command's ID:
// the request, the response slots, failures and the progress each run takes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/serialize/scopes.h"
#include "enterprise/serialize/serializer.h"
#include "platform/recording_command.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/impl/workflow_test_support.h"
#include "tests/support/error_matchers.h"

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
using UnitPointer = std::shared_ptr<const Lyx::View::Unit>;
namespace Backup = Vesk::Backup;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

constexpr char kStagingId[] = "FFBC7082-9C55-47D1-A6D2-1744EC8D7481";

// A staging response whose one stage marks `slice` with the operation codes 1 and 3.
UnitPointer ResponseUnit(const std::u16string& slice) {
  using Serialization::Key;
  using Serialization::ObjectScope;
  std::unique_ptr<Lyx::Construction::Unit> responses;
  {
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), responses);
    ObjectScope root(*s, Key("Root", false));
    ObjectScope list(*s, Key("list", false));
    ObjectScope item(*s, Key("item", false));
    ObjectScope map(*s, Key("map", false));
    ObjectScope element(*s, Key("item", false));
    s->Write(Key("first", false), slice);
    ObjectScope second(*s, Key("second", false));
    ObjectScope set(*s, Key("set", false));
    s->Write(Key("item", false), uint32_t{1});
    s->Write(Key("item", false), uint32_t{3});
  }
  Staging::Response response(Factory());
  Lyx::Util::AddProperty(response.Branch(), Lyx::StaticName("StageResponses"), std::move(responses), Factory());
  return Shared(response.Copy());
}

// "slice:codes;" of each entry of each stage.
std::string Slices(const Staging::Response& response) {
  if (!response.HasStageResponses()) return "none";
  std::string out;
  for (const Staging::StageResponse& stage : response.GetStageResponses()) {
    for (const auto& [slice, codes] : stage) {
      out += ConvertToUtf8(slice) + ":";
      for (uint32_t code : codes) out += std::to_string(code);
      out += ";";
    }
  }
  return out;
}

const Lyx::View::Unit& Field(const Lyx::View::Unit& unit, const char* name) {
  return Lyx::Util::GetProperty(unit, Lyx::StaticName::Owning(name)).GetValue();
}

struct StagingFixture : ::testing::Test {
  StagingFixture() : workflow(Plan(), host.holder) {
    host.factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Id(kStagingId), script));
  }

  static Vesk::Dto::BackupPlan Plan() {
    Vesk::Dto::BackupPlan plan;
    plan.ID = Id("11111111-2222-3333-4444-555555555555");
    plan.Name = u"Nightly";
    plan.Route.Stages = {StageAt(u"file:/first/"), StageAt(u"file:/second/")};
    return plan;
  }

  // Runs `body` in the workflow's context with `types` listed for the progress scale.
  Common::Error Run(const std::vector<Backup::WorkflowStepsType>& types,
                    std::function<Common::Error(BackupWorkflowCommand&)> body) {
    for (Backup::WorkflowStepsType type : types) workflow.GetSteps().push_back({type, u"step", nullptr, 0});
    workflow.SetProgressScale(BackupWorkflowCommand::ComputeProgressScale(workflow.GetSteps()));
    workflow.body = [body](BackupWorkflowCommand& self, Vum::ActivityContext&) { return body(self); };
    return workflow.Execute(host.context);
  }

  WorkflowHost host;
  std::shared_ptr<PlatformStandin::RecordingScript> script = std::make_shared<PlatformStandin::RecordingScript>();
  InContextWorkflow workflow;
};

using WorkflowStagingSteps = StagingFixture;

TEST_F(WorkflowStagingSteps, EachRunSendsThePlanAndItsRunTypeAndFillsItsOwnSlot) {
  struct Case {
    const char* name;
    BackupWorkflowCommand::StepBody step;
    const char* run_type;
    const char* before;  // the slots afterwards
    const char* after;
  };
  const Case cases[] = {
      {"before", &BackupWorkflowCommand::ProcessBeforeBackupStaging, "STAGING_RUN_TYPE_BEFORE_BACKUP",
       "file:/one:13;", "none"},
      {"after", &BackupWorkflowCommand::ProcessAfterBackupStaging, "STAGING_RUN_TYPE_AFTER_BACKUP", "file:/one:13;",
       "file:/two:13;"},
  };
  std::vector<std::string> before;
  std::vector<std::string> after;
  ASSERT_THAT(Run({}, [&](BackupWorkflowCommand& self) {
                const std::u16string slices[] = {u"file:/one", u"file:/two"};
                for (size_t i = 0; i < 2; ++i) {
                  script->SetResult(ResponseUnit(slices[i]));
                  // A local copy: g++'s bounds check misreads the index of a member call through an array.
                  const BackupWorkflowCommand::StepBody step = cases[i].step;
                  const Common::Error error = (self.*step)();
                  if (error.IsFailure()) return error;
                  before.push_back(Slices(self.GetBeforeBackupStagingResponse()));
                  after.push_back(Slices(self.GetAfterBackupStagingResponse()));
                }
                return Common::Error();
              }),
              IsSuccess());
  const auto runs = script->Runs();
  ASSERT_EQ(runs.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(before[i], c.before);
    EXPECT_EQ(after[i], c.after);
    ASSERT_NE(runs[i].argument, nullptr);
    const Lyx::View::Unit& argument = *runs[i].argument;
    EXPECT_TRUE(Lyx::Util::HasTraitWithValue(argument, "Is", u"Staging::Request"));
    const Lyx::View::Unit& run_type = Field(Field(argument, "RunType"), "StagingRunType");
    EXPECT_EQ(ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(run_type)), c.run_type);
    EXPECT_FALSE(Lyx::Util::HasTrait(Field(argument, "RunType"), "Nil"));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(Field(argument, "BackupPlan"),
                                      *Lyx::Serialization::SerializeToUnit(Plan(), Factory())))
        << ConvertToUtf8(Lyx::Util::ToString(Field(argument, "BackupPlan")));
    for (const char* name : {"StageIndex", "BackupSet"}) {
      EXPECT_TRUE(Lyx::Util::HasTrait(Field(argument, name), "Nil")) << name;
    }
  }
}

// Weights summing to 100: the before-backup run takes its 10, the after-backup run nothing.
TEST_F(WorkflowStagingSteps, OnlyTheBeforeBackupRunTakesAShareOfTheProgress) {
  std::vector<uint32_t> positions;
  ASSERT_THAT(Run({Backup::BeforeBackupStaging, Backup::Backup, Backup::ConvertToVm, Backup::ConvertToVm,
                   Backup::ArchiveValidation, Backup::MediaEjection, Backup::AfterBackupStaging},
                  [&](BackupWorkflowCommand& self) {
                    for (BackupWorkflowCommand::StepBody step : {&BackupWorkflowCommand::ProcessBeforeBackupStaging,
                                                                 &BackupWorkflowCommand::ProcessAfterBackupStaging}) {
                      const Common::Error error = (self.*step)();
                      if (error.IsFailure()) return error;
                      positions.push_back(self.GetProgressPosition());
                    }
                    return Common::Error();
                  }),
              IsSuccess());
  EXPECT_EQ(positions, (std::vector<uint32_t>{10, 10}));
}

// A failed run is the step's error and a run without a result unit succeeds: both leave the
// slot with what it held.
TEST_F(WorkflowStagingSteps, AFailureOrAMissingResultLeavesTheSlot) {
  std::vector<std::string> slots;
  std::vector<Common::Error> errors;
  ASSERT_THAT(Run({}, [&](BackupWorkflowCommand& self) {
                const auto run = [&] {
                  errors.push_back(self.ProcessAfterBackupStaging());
                  slots.push_back(Slices(self.GetAfterBackupStagingResponse()));
                };
                script->SetResult(nullptr);
                run();
                script->SetResult(ResponseUnit(u"file:/kept"));
                run();
                script->SetError(Failure(0x00770031u));
                run();
                script->SetError(Common::Error());
                script->SetResult(nullptr);
                run();
                return Common::Error();
              }),
              IsSuccess());
  EXPECT_EQ(slots, (std::vector<std::string>{"none", "file:/kept:13;", "file:/kept:13;", "file:/kept:13;"}));
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_THAT(errors[0], IsSuccess());
  EXPECT_THAT(errors[1], IsSuccess());
  EXPECT_THAT(errors[2], HasCode(0x01350016u));
  EXPECT_THAT(errors[2].GetReason(), HasCode(0x00770031u));
  EXPECT_THAT(errors[3], IsSuccess());
  EXPECT_FALSE(workflow.GetBeforeBackupStagingResponse().HasStageResponses());
}

// A staging command that is not there: the start's error is the step's.
TEST_F(WorkflowStagingSteps, AMissingStagingCommandIsTheStepsError) {
  InContextWorkflow other(Plan(), host.holder);
  WorkflowHost empty;
  other.body = [](BackupWorkflowCommand& self, Vum::ActivityContext&) { return self.ProcessBeforeBackupStaging(); };
  EXPECT_TRUE(other.Execute(empty.context).IsFailure());
  EXPECT_TRUE(script->Runs().empty());
}

}  // namespace
