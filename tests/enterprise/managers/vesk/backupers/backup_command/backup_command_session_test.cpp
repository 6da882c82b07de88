// Tests of the backup command over stand-in backupers: a plan no backuper takes, a plan without
// stages, the session and the end of the run's companions, a run without a process root,
// exclusions.
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_stubs.h"

namespace {

using namespace BackupCommandTesting;

TEST_F(BackupCommandTest, APlanWhoseItemsNoBackuperTakesRunsNoProcessAndHasNoStreamPath) {
  Load("a", {"Disk"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  const std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  ASSERT_THAT(Execute(*command), IsSuccess());
  // The details and the run each ask again: a build that made no process cached none.
  EXPECT_THAT(journal_.Without("backuper"), testing::ElementsAre("types a", "types a"));
  const std::unique_ptr<NRV::BackupOperationResult> result = Result(host_.context);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->HasOperationResult());
  EXPECT_TRUE(result->GetOperationResult().empty());
  EXPECT_FALSE(Lyx::Util::HasProperty(result->Branch(), "StreamPath"));
}

TEST_F(BackupCommandTest, APlanWithoutStagesFailsBeforeAnythingStarts) {
  Load("a", {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Route.Stages.clear();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  const std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  TestSupport::LogCapture capture(1);
  const Common::Error result = Execute(*command);
  EXPECT_THAT(result, HasCode(0x01350016u));
  EXPECT_THAT(result.GetReason(), HasCode(0x01490004u));
  EXPECT_THAT(result.GetReason(), TestSupport::TextIs("The backup plan has no stages to back up to."));
  EXPECT_THAT(LinesStartingWith(capture, {"Backup plan", "Configuration value not found"}),
              testing::ElementsAre("4 Backup plan 11111111-2222-3333-4444-555555555555 stages are empty"));
  // No process, no subscription, no session.
  EXPECT_THAT(journal_.Lines(), testing::ElementsAre());
  EXPECT_EQ(host_.store.SubscribeCount(), 0u);
  EXPECT_TRUE(host_.sessions.Opens().empty());
}

TEST_F(BackupCommandTest, TheSessionIsOpenedForTheRunAndReleasedBeforeTheMonitorEnds) {
  Load("a", {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  host_.sessions.SetReleaseObserver([] { COMMON_LOG(Common::kLogInformation, "session released"); });
  // On a virtual appliance the monitor runs and logs its peaks when it ends.
  ASSERT_EQ(setenv("virtual_appliance", "1", 1), 0);
  TestSupport::LogCapture capture(1);
  const Common::Error result = Execute(*command);
  unsetenv("virtual_appliance");
  ASSERT_THAT(result, IsSuccess());
  EXPECT_THAT(LinesStartingWith(capture, {"session released", "Maximum swap usage"}),
              testing::ElementsAre("2 session released", testing::StartsWith("2 Maximum swap usage during the activity")));

  const std::vector<PlatformStandin::SessionManagerStandin::Open> opens = host_.sessions.Opens();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].function, "RunLogic");
  EXPECT_EQ(opens[0].line, 263u);
  EXPECT_EQ(opens[0].location_id, Common::Detail::SourceFileConstant("backup_command") + 263);
  EXPECT_EQ(opens[0].reserved, (std::array<uint8_t, 16>{}));
  EXPECT_EQ(host_.sessions.Releases(), 1u);
  // The follower's observation ended with the run; the progress reader's lasts.
  host_.store.WaitIdle();
  EXPECT_EQ(host_.store.LiveSubscriptions(), 1u);
}

TEST_F(BackupCommandTest, ASessionManagerThatIsMissingOrFailsEndsTheRunBeforeAnyProcessRuns) {
  Load("a", {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  host_.sessions.FailWith(Failure(0x00A20003));
  Common::Error result = Execute(*BackupHost::MakeCommand(plan));
  EXPECT_THAT(result.GetReason(), HasCode(0x00A20003u));

  host_.services.Register(Core::Sessions::kSessionManagerServiceId, nullptr);
  result = Execute(*BackupHost::MakeCommand(plan));
  EXPECT_THAT(result.GetReason(), HasCode(Runtime::MakeNotFoundError(344).GetCode()));
  PlatformStandin::ComponentStandin other;
  host_.services.Register(Core::Sessions::kSessionManagerServiceId, &other);
  result = Execute(*BackupHost::MakeCommand(plan));
  EXPECT_THAT(result.GetReason(),
              HasCode(Runtime::MakeBadCastError(344, "N4Core8Sessions14SessionManagerE").GetCode()));
  EXPECT_THAT(journal_.Lines(), testing::Not(testing::Contains("run a")));
}

TEST_F(BackupCommandTest, ARunWithoutAProcessRootFailsWithTheObjectModelsError) {
  Load("a", {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  host_.context.SetEnvironment(UnitPointer(Factory().CreateComposite()));
  const Common::Error result = Execute(*BackupHost::MakeCommand(plan));
  EXPECT_THAT(result, HasCode(0x01350016u));
  EXPECT_TRUE(result.GetReason().IsFailure());
  EXPECT_TRUE(host_.sessions.Opens().empty());
  EXPECT_THAT(journal_.Lines(), testing::Not(testing::Contains("run a")));
}

TEST_F(BackupCommandTest, ExclusionsAreReportedAsAFailedAssertionAndTheRunGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([this] {
                Load("a", {"Folder"});
                Vesk::Dto::BackupPlan plan = Plan();
                plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
                plan.Target.Exclusions.push_back(Item("Folder", u"/a/tmp"));
                return Execute(*BackupHost::MakeCommand(plan)).IsSuccess() &&
                       journal_.Without("backuper") ==
                           std::vector<std::string>{"types a", "create a Folder:/a", "details a", "run a"};
              }),
              testing::ExitedWithCode(0),
              testing::HasSubstr("Assertion failed: specificBackupPlan.Target.Exclusions.empty() && "
                                 "\"Exclusions are not supported yet!\", file backup_command, line 177"));
}

}  // namespace
