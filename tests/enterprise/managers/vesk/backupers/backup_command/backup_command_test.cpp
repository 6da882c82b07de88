// Tests of the backup command over stand-in backupers: the split of the plan's items, the
// processes built once for the details and the run, the run's failures, the result's events and
// stream path.
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_stubs.h"

namespace {

using namespace BackupCommandTesting;

TEST_F(BackupCommandTest, EachItemGoesToTheFirstBackuperInAddressOrderThatListsItsTypeExactly) {
  const auto [first, second] = LoadTwo({"Folder", "Disk"}, {"Folder", "folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  for (const auto& [type, id] : std::vector<std::pair<const char*, const char16_t*>>{
           {"Folder", u"/a"}, {"folder", u"/b"}, {"Unknown", u"/c"}, {"Disk", u"/d"}, {"FOLDER", u"/e"}}) {
    plan.Target.Inclusions.push_back({Item(type, id), nullptr});
  }
  std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  ASSERT_THAT(Execute(*command), IsSuccess());

  const std::string f = first->name;
  const std::string s = second->name;
  // The types are asked anew for each item, only until one backuper lists it.
  EXPECT_THAT(journal_.Without("backuper"),
              testing::ElementsAre("types " + f, "types " + f, "types " + s, "types " + f, "types " + s, "types " + f,
                                   "types " + f, "types " + s, "create " + f + " Folder:/a Disk:/d",
                                   "create " + s + " folder:/b", "details " + f, "details " + s, "run " + f,
                                   "run " + s));
  // Each backuper sees the command's plan but for its own items, no exclusions, the cleaning of
  // old slices from the first stage and its slice comment filled from the archive comment.
  for (const StubBackuper* backuper : {first.get(), second.get()}) {
    SCOPED_TRACE(backuper->name);
    ASSERT_EQ(backuper->plans.size(), 1u);
    const Vesk::Dto::BackupPlan& seen = backuper->plans[0];
    EXPECT_TRUE(seen.Target.Exclusions.empty());
    EXPECT_TRUE(seen.Options.BackupOptions.Additional.DeleteOldSlicesDuringBackup);
    EXPECT_EQ(seen.Route.Stages.front().SliceComments, u"archive comment");
    EXPECT_EQ(seen.Name, u"Weekly");
  }
  // Both got the same progress callback, the reader of the run's item progress.
  EXPECT_EQ(first->callbacks[0], second->callbacks[0]);
  host_.store.WaitIdle();
  EXPECT_EQ(host_.store.LiveSubscriptions(), 1u);
}

TEST_F(BackupCommandTest, AnItemTwoBackupersListGoesToTheLowerAddressAndTheOtherGetsNoProcess) {
  const auto [first, second] = LoadTwo({"Folder"}, {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  ASSERT_THAT(Execute(*BackupHost::MakeCommand(plan)), IsSuccess());
  EXPECT_EQ(first->plans.size(), 1u);
  EXPECT_TRUE(second->plans.empty());
}

TEST_F(BackupCommandTest, TheProcessesAreBuiltOnceForTheDetailsAndEveryLaterRun) {
  const auto [first, second] = LoadTwo({"Folder"}, {"Disk"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  ASSERT_THAT(Execute(*command), IsSuccess());
  ASSERT_THAT(Execute(*command), IsSuccess());
  // Each run publishes its details before its body; the first details build the one process,
  // with one visit of the addons, and both runs use it.
  const std::string f = first->name;
  EXPECT_THAT(journal_.Lines(), testing::ElementsAre("backuper a", "backuper b", "types " + f, "create " + f + " Folder:/a",
                                                     "details " + f, "run " + f, "details " + f, "run " + f));
  // Destroying the command ends the process before the addons shut down.
  command.reset();
  const std::vector<std::string> lines = journal_.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(lines.end() - 3, lines.end()),
              testing::ElementsAre("process gone " + f, "shutdown a", "shutdown b"));
}

TEST_F(BackupCommandTest, ARefusedProcessFailsTheRunAndTheNextRunBuildsAgain) {
  const std::shared_ptr<StubBackuper> backuper = Load("a", {"Folder"});
  backuper->create_result = Failure(0x00A20001);
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  std::unique_ptr<Vesk::Backup::BackupCommand> command = BackupHost::MakeCommand(plan);
  const Common::Error refused = Execute(*command);
  EXPECT_THAT(refused, HasCode(0x01350016u));
  EXPECT_THAT(refused.GetReason(), HasCode(0x00A20001u));
  // The process left in the slot went at once; nothing ran.
  EXPECT_THAT(journal_.Without("backuper"),
              testing::ElementsAre("types a", "create a Folder:/a", "process gone a"));

  backuper->create_result = Common::Error();
  ASSERT_THAT(Execute(*command), IsSuccess());
  // The reader made by the first build serves the second; it is the only subscription.
  ASSERT_EQ(backuper->callbacks.size(), 2u);
  EXPECT_EQ(backuper->callbacks[0], backuper->callbacks[1]);
  host_.store.WaitIdle();
  EXPECT_EQ(host_.store.LiveSubscriptions(), 1u);
}

TEST_F(BackupCommandTest, ASecondProcessThatFailsEndsTheRunWithItsErrorAndNoResult) {
  const auto [first, second] = LoadTwo({"Folder"}, {"Disk"});
  first->events = {{"SliceCreated", EventInfo(u"file:///b", u"/b/1")}};
  second->run_result = Failure(0x00A20002);
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  plan.Target.Inclusions.push_back({Item("Disk", u"/d"), nullptr});
  const Common::Error result = Execute(*BackupHost::MakeCommand(plan));
  EXPECT_THAT(result, HasCode(0x01350016u));
  EXPECT_THAT(result.GetReason(), HasCode(0x00A20002u));
  EXPECT_TRUE(host_.context.Units(Kind::kResult).empty());
  EXPECT_THAT(journal_.Without("details"), testing::IsSupersetOf({"run " + first->name, "run " + second->name}));
}

TEST_F(BackupCommandTest, TheFirstCreatedSliceWithAStreamPathGivesTheResultsStreamPath) {
  const std::shared_ptr<StubBackuper> backuper = Load("a", {"Folder"});
  backuper->events = {{"ArchiveCreated", EventInfo(u"file:///b", u"/b/archive")},
                      {"SliceDeleted", EventInfo(u"file:///b", u"/b/deleted")},
                      {"SliceCreated", EventInfo(u"file:///b/no-path", nullptr)},
                      {"SliceCreated", EventInfo(u"file:///b", u"/b/first")},
                      {"SliceCreated", EventInfo(u"file:///b", u"/b/second")}};
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  ASSERT_THAT(Execute(*BackupHost::MakeCommand(plan)), IsSuccess());
  const std::unique_ptr<NRV::BackupOperationResult> result = Result(host_.context);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetStreamPath(), u"/b/first");
  // Every event is kept in order, each stamped with the plan's identity.
  const std::string stamp = " BackupPlanID=11111111-2222-3333-4444-555555555555"
                            " EffectiveProfileID=00000000-0000-0000-0000-000000000000";
  EXPECT_THAT(EventLines(result->GetOperationResult()),
              testing::ElementsAre("ArchiveCreated file:///b" + stamp + " StreamPath=/b/archive",
                                   "SliceDeleted file:///b" + stamp + " StreamPath=/b/deleted",
                                   "SliceCreated file:///b/no-path" + stamp,
                                   "SliceCreated file:///b" + stamp + " StreamPath=/b/first",
                                   "SliceCreated file:///b" + stamp + " StreamPath=/b/second"));
}

}  // namespace
