// Tests of the backup command over stand-in backupers: the trace of the parameters and the
// description object.
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_stubs.h"

namespace {

using namespace BackupCommandTesting;

TEST_F(BackupCommandTest, TheParametersAreTracedWithoutTheLocationsPassword) {
  Load("a", {"Folder"});
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  plan.Target.Inclusions.push_back({Item("Folder", u"/b"), nullptr});
  plan.Route.Stages.push_back(plan.Route.Stages.front());
  plan.Route.Stages.back().LocationUri = u"file:///second";
  TestSupport::LogCapture capture(1);
  ASSERT_THAT(Execute(*BackupHost::MakeCommand(plan)), IsSuccess());
  EXPECT_THAT(LinesStartingWith(capture, {"Backup Inclusions", "shown", "Archive:"}),
              testing::ElementsAre("2 Backup Inclusions list:", "2 shown /a", "2 shown /b",
                                   "2 Archive: ftp://user@host/backups\\weekly", "2 Archive: file:///second\\weekly"));
  for (const std::string& line : capture.Lines()) EXPECT_THAT(line, testing::Not(testing::HasSubstr("secret")));
}

TEST_F(BackupCommandTest, TheDescriptionObjectHoldsOnlyThePlansIdentity) {
  Vesk::Dto::BackupPlan plan = Plan();
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  for (const char16_t* frame : {u"frame-7", u""}) {
    plan.Frame = frame;
    const Vum::CommandInfo info = BackupHost::MakeCommand(plan)->GetInfo();
    ASSERT_NE(info.Details, nullptr);
    std::vector<std::string> names;
    for (const char* name : {"BackupPlanID", "BackupPlanName", "BackupFrameID", "Sources", "ArchiveName",
                             "ArchiveLocation", "Comments", "BackupType", "Specific"}) {
      if (Lyx::Util::HasProperty(*info.Details, Lyx::StaticName::Borrowing(name))) names.push_back(name);
    }
    EXPECT_THAT(names, testing::ElementsAre("BackupPlanID", "BackupPlanName", "BackupFrameID", "Specific"));
    const Vesk::Backup::BackupCommandDescription description(Lyx::PlainObjectData(*info.Details, Factory()));
    EXPECT_EQ(description.GetBackupPlanID(), Id(BackupHost::kPlanId));
    EXPECT_EQ(description.GetBackupPlanName(), u"Weekly");
    EXPECT_EQ(description.GetBackupFrameID(), Common::String(frame));
    EXPECT_EQ(info.Name, u"Backup");
    EXPECT_EQ(info.Description, u"The Backup command backs up the items of a backup plan.");
  }
}

}  // namespace
