// Tests of the printout of records whose field table describes them: every row in table order,
// nested records by their own rows, secrets hidden.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"

namespace {

template <typename T>
std::string Printed(const T& value) {
  std::ostringstream out;
  PrintTo(value, &out);
  return out.str();
}

TEST(RecordPrintout, EveryRowOfTheTableInOrderWithSecretsHidden) {
  ConfigurationManagement::IntermediateLocationConfiguration location;
  location.UseDualDestination = true;
  location.Path = u"/mnt/stage";
  location.DeleteWhen = 2;
  location.LocationCredentials = {u"stager", u"stage-secret"};
  location.DualDestinationType = 1;

  ConfigurationManagement::TaskExecutionWindowConfigurationEx window;
  window.Enabled = true;
  window.Presets.emplace_back().PresetId = "night";
  window.Timetable.push_back({6, {0, 0, 22}, {59, 59, 23}, "night"});

  Vesk::Dto::CommonProtectionParameters common;
  common.UseCurrentUserCredentials = true;
  common.Account = {u"backup", u"account-secret"};
  common.ArchiveOwnerName = u"owner";

  Vesk::Dto::StagingRules rules;
  rules.BackupSetIndex.Set(2);

  const std::pair<std::string, std::string> cases[] = {
      {Printed(location),
       "{UseDualDestination: true, Path: \"/mnt/stage\", DeleteWhen: 2, LocationCredentials: {UserName: "
       "\"stager\", Password: ***}, DualDestinationType: 1}"},
      {Printed(window),
       "{Enabled: true, Presets: [{PresetId: \"night\", CpuPriority: {Priority: 3}, Speed: {Mode: 0, Value: "
       "100}}], Timetable: [{DayOfWeek: 6, StartTime: {Second: 0, Minute: 0, Hour: 22}, EndTime: {Second: 59, "
       "Minute: 59, Hour: 23}, PresetId: \"night\"}]}"},
      {Printed(common),
       "{UseCurrentUserCredentials: true, Account: {UserName: \"backup\", Password: ***}, BackupToFile: false, "
       "ArchiveOwnerName: \"owner\"}"},
      {Printed(rules).substr(0, 48), "{BeforeBackup: false, AfterBackup: false, OnSche"},
      {Printed(rules).substr(Printed(rules).find("DeleteOlder")),
       "DeleteOlderBackupsTimePeriod: {PeriodType: 4, Value: 0}, DeleteYoungerBackupsTimePeriod: {PeriodType: 4, "
       "Value: 0}, BackupUpperLimitSize: 0, BackupCountUpperLimit: 0, ConsolidateBackup: false, "
       "StagingOperationType: 0, BackupSetIndex: 2}"},
  };
  for (const auto& [printed, expected] : cases) {
    EXPECT_EQ(printed, expected);
  }
  // What a failing assertion prints is this printout.
  EXPECT_EQ(::testing::PrintToString(location), Printed(location));
}

TEST(RecordPrintout, ALocationIsPrintedWithoutItsPassword) {
  Vesk::Dto::Stage stage;
  stage.LocationUri = u"smb://alice:canary-pw@server/share/backups";
  stage.ArchiveName = u"weekly";
  const std::string printed = ::testing::PrintToString(stage);
  EXPECT_EQ(printed.substr(0, 75), "{LocationUri: \"smb://alice@server/share/backups\", LocationUriType: 0, Archi");
  EXPECT_EQ(printed.find("canary-pw"), std::string::npos) << printed;
}

}  // namespace
