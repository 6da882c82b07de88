// Tests of the backup command over stand-in backupers: the details of a run and the backup type
// that specific parameters give the items.
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_stubs.h"

namespace {

using namespace BackupCommandTesting;

TEST_F(BackupCommandTest, TheDetailsDescribeThePlanAndCarryWhatTheProcessesAdd) {
  const auto [first, second] = LoadTwo({"Folder"}, {"Disk"});
  auto details = [](const char16_t* value, bool own) {
    std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
    Lyx::Util::AddProperty(*unit, "Shared", Factory().CreateString(value), Factory());
    if (own) Lyx::Util::AddProperty(*unit, "Own", Factory().CreateString(value), Factory());
    return UnitPointer(std::move(unit));
  };
  first->details = details(u"first", true);
  second->details = details(u"second", false);
  Vesk::Dto::BackupPlan plan = Plan();
  plan.BackupComment = u"comment";
  plan.Type = 3;
  plan.Options.BackupOptions.ArchiveProtection.CentralizedPasswordID = {u"link-user", u"link-password"};
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  plan.Target.Inclusions.push_back({Item("Disk", u"/d"), nullptr});
  ASSERT_THAT(Execute(*BackupHost::MakeCommand(plan)), IsSuccess());
  const UnitPointer unit = PublishedDetails();
  ASSERT_NE(unit, nullptr);

  const Vesk::Backup::BackupCommandDescription description(Lyx::PlainObjectData(*unit, Factory()));
  EXPECT_EQ(description.GetArchiveName(), u"weekly");
  EXPECT_EQ(description.GetArchiveLocation(), u"ftp://user:secret@host/backups");
  EXPECT_EQ(description.GetComments(), u"comment");
  EXPECT_EQ(description.GetBackupType(), 3u);
  const std::vector<Vesk::Backup::ItemInfo> sources = description.GetSources();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].GetItemPath(), u"shown /a");
  EXPECT_TRUE(sources[0].GetItemKey() == Vesk::Qeb::ItemKey(u"/a", "Folder"));
  EXPECT_EQ(sources[1].GetItemPath(), u"shown /d");
  // Without specific protection parameters the backup type is the empty text.
  EXPECT_EQ(sources[0].GetBackupType(), u"");
  // The location manager does not know the location: its URI stands for it.
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(*unit, "Location").GetValue()),
            u"ftp://user:secret@host/backups");
  const Lyx::View::Unit& link = Lyx::Util::GetProperty(*unit, "CentralizedPasswordID").GetValue();
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(link, "UserName").GetValue()), u"link-user");
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(link, "Password").GetValue()),
            u"link-password");
  // The processes' details in process order, the later one winning.
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(*unit, "Shared").GetValue()), u"second");
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(Lyx::Util::GetProperty(*unit, "Own").GetValue()), u"first");
}

TEST_F(BackupCommandTest, SpecificParametersGiveEachItemTheirBackupType) {
  Vesk::Dto::BackupPlan plan = Plan();
  std::unique_ptr<Lyx::Construction::Unit> specific = Factory().CreateComposite();
  Lyx::Util::AddProperty(*specific, "BackupType", Factory().CreateString(u"files"), Factory());
  plan.Options.SpecificParameters = UnitPointer(std::move(specific));
  plan.Target.Inclusions.push_back({Item("Folder", u"/a"), nullptr});
  ASSERT_THAT(Execute(*BackupHost::MakeCommand(plan)), IsSuccess());
  const UnitPointer unit = PublishedDetails();
  ASSERT_NE(unit, nullptr);
  const Vesk::Backup::BackupCommandDescription description(Lyx::PlainObjectData(*unit, Factory()));
  const std::vector<Vesk::Backup::ItemInfo> sources = description.GetSources();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].GetBackupType(), u"files");
}

}  // namespace
