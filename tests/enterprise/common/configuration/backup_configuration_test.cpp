// Tests of the backup options record: its defaults, copies, equality and printout.
#include "enterprise/common/configuration/backup_configuration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "enterprise/common/strings/utf8.h"

namespace {

using ConfigurationManagement::BackupConfiguration;

// The test's own text of a value, independent of the record's printout.
std::string Text(bool value) { return value ? "true" : "false"; }
std::string Text(uint8_t value) { return std::to_string(value); }
std::string Text(uint16_t value) { return std::to_string(value); }
std::string Text(uint32_t value) { return std::to_string(value); }
std::string Text(uint64_t value) { return std::to_string(value); }
std::string Text(int64_t value) { return std::to_string(value); }
std::string Text(const Common::String& value) { return "\"" + ConvertToUtf8(value) + "\""; }
std::string Text(const std::string& value) { return "\"" + value + "\""; }
std::string Text(const Common::TimePeriod& value) {
  return "(" + std::to_string(value.PeriodType) + ", " + std::to_string(value.Value) + ")";
}
std::string Text(const ScheduleManagement::TimeOfDay& value) {
  return std::to_string(value.Hour) + ":" + std::to_string(value.Minute) + ":" + std::to_string(value.Second);
}
std::string Text(const AccessManagement::Logon& value) { return Text(value.UserName) + "/" + Text(value.Password); }
std::string Text(const Common::Credentials& value) { return Text(value.UserName) + "/" + Text(value.Password); }
template <typename X>
std::string Text(const std::vector<X>& value) {
  return "size " + std::to_string(value.size());
}
template <typename X>
std::string Text(const std::list<X>& value) {
  return "size " + std::to_string(value.size());
}
// "null" or "present", the held value's text always after it: it is read back too.
template <typename X>
std::string Text(const Core::Optional<X>& value) {
  return std::string(value.IsNull ? "null " : "present ") + Text(value.Value);
}

struct DefaultRow {
  const char* path;
  std::string actual;
  const char* expected;
};

#define ROW(path, expected) {#path, Text(options.path), expected}

std::vector<DefaultRow> DefaultRows(const BackupConfiguration& options) {
  return {
      ROW(EventTrace.WindowsEventLog.TraceState, "false"),
      ROW(EventTrace.WindowsEventLog.TraceLevel, "3"),
      ROW(EventTrace.WindowsEventLog.IsGlobalConfigurationUsed, "true"),
      ROW(EventTrace.Snmp.CommonTrace.TraceState, "false"),
      ROW(EventTrace.Snmp.CommonTrace.TraceLevel, "3"),
      ROW(EventTrace.Snmp.CommonTrace.IsGlobalConfigurationUsed, "true"),
      ROW(EventTrace.Snmp.Address, "\"\""),
      ROW(EventTrace.Snmp.Community, "\"\""),
      ROW(Notification.Winpopup.Notify, "false"),
      ROW(Notification.Winpopup.Commands, "0"),
      ROW(Notification.Winpopup.Target, "\"\""),
      ROW(Notification.Winpopup.CumulativeReport, "false"),
      ROW(Notification.Winpopup.CumulativeReportTimeout, "720"),
      ROW(Notification.Email.CommonNotify.Notify, "false"),
      ROW(Notification.Email.CommonNotify.Commands, "0"),
      ROW(Notification.Email.CommonNotify.Target, "\"\""),
      ROW(Notification.Email.CommonNotify.CumulativeReport, "false"),
      ROW(Notification.Email.CommonNotify.CumulativeReportTimeout, "720"),
      ROW(Notification.Email.From, "\"\""),
      ROW(Notification.Email.LogOnToIncoming, "false"),
      ROW(Notification.Email.IncomingServerAddress, "\"\""),
      ROW(Notification.Email.IncomingServerPort, "110"),
      ROW(Notification.Email.IncomingServerLogon, "\"\"/\"\""),
      ROW(Notification.Email.UseSpecifiedOutgoing, "false"),
      ROW(Notification.Email.OutgoingServerAddress, "\"\""),
      ROW(Notification.Email.OutgoingServerPort, "25"),
      ROW(Notification.Email.OutgoingServerLogon, "\"\"/\"\""),
      ROW(Notification.Email.Encryption, "0"),
      ROW(Notification.Email.Subject, "\"\""),
      ROW(Notification.Email.RetryConfiguration.SilentMode, "false"),
      ROW(Notification.Email.RetryConfiguration.ReattemptOnError, "true"),
      ROW(Notification.Email.RetryConfiguration.ReattemptTimeFrame, "(1, 30)"),
      ROW(Notification.Email.RetryConfiguration.ReattemptsCount, "30"),
      ROW(Notification.Email.RetryConfiguration.IgnoreErrors, "true"),
      ROW(Notification.Email.EmailServiceProvider, "0"),
      ROW(ArchiveProtection.UsePassword, "false"),
      ROW(ArchiveProtection.Algorithm, "3"),
      ROW(ArchiveProtection.PasswordUrl, "\"\"/\"\""),
      ROW(ArchiveProtection.PreviousPasswordUrl, "null \"\"/\"\""),
      ROW(ArchiveProtection.CentralizedPasswordID, "\"\"/\"\""),
      ROW(PrePostCommands.PreCommands.Command, "\"\""),
      ROW(PrePostCommands.PreCommands.CommandArguments, "\"\""),
      ROW(PrePostCommands.PreCommands.WorkingDirectory, "\"\""),
      ROW(PrePostCommands.PreCommands.WaitCommandComplete, "true"),
      ROW(PrePostCommands.PreCommands.ContinueOnCommandError, "false"),
      ROW(PrePostCommands.UseDefaultCommands, "true"),
      ROW(PrePostCommands.PostCommands.Command, "\"\""),
      ROW(PrePostCommands.PostCommands.CommandArguments, "\"\""),
      ROW(PrePostCommands.PostCommands.WorkingDirectory, "\"\""),
      ROW(PrePostCommands.PostCommands.WaitCommandComplete, "true"),
      ROW(PrePostCommands.PostCommands.ContinueOnCommandError, "false"),
      ROW(PrePostCommands.UsePreCommands, "false"),
      ROW(PrePostCommands.UsePostCommands, "false"),
      ROW(PrePostDataCommands.PreCommands.Command, "\"\""),
      ROW(PrePostDataCommands.PreCommands.CommandArguments, "\"\""),
      ROW(PrePostDataCommands.PreCommands.WorkingDirectory, "\"\""),
      ROW(PrePostDataCommands.PreCommands.WaitCommandComplete, "true"),
      ROW(PrePostDataCommands.PreCommands.ContinueOnCommandError, "false"),
      ROW(PrePostDataCommands.UseDefaultCommands, "true"),
      ROW(PrePostDataCommands.PostCommands.Command, "\"\""),
      ROW(PrePostDataCommands.PostCommands.CommandArguments, "\"\""),
      ROW(PrePostDataCommands.PostCommands.WorkingDirectory, "\"\""),
      ROW(PrePostDataCommands.PostCommands.WaitCommandComplete, "true"),
      ROW(PrePostDataCommands.PostCommands.ContinueOnCommandError, "false"),
      ROW(PrePostDataCommands.UsePreCommands, "false"),
      ROW(PrePostDataCommands.UsePostCommands, "false"),
      ROW(FileLevelBackupSnapshot.Mode, "1"),
      ROW(Volumes.UseMultiVolumeSnapshot, "true"),
      ROW(Volumes.UseVolumeShadowService, "true"),
      ROW(Volumes.UseNativeVssProvider, "false"),
      ROW(Volumes.UseVssFlags, "16"),
      ROW(Volumes.ForceVssFullBackup, "false"),
      ROW(Volumes.ForceDisableImplicitExclusions, "false"),
      ROW(Volumes.UseAllVssWritersExceptDisabled, "false"),
      ROW(CompressionLevel.Level, "1"),
      ROW(BackupPriority.Priority, "2"),
      ROW(DiskSpeed.Mode, "0"),
      ROW(DiskSpeed.Value, "100"),
      ROW(NetworkSpeed.Mode, "0"),
      ROW(NetworkSpeed.Value, "100"),
      ROW(IncrementalBackup.FastBackup, "true"),
      ROW(IncrementalBackup.CbtUsage, "1"),
      ROW(ArchiveSplitting.SplitSize, "9223372036854775807"),
      ROW(FilesSecurity.CommonSecurityConfiguration.PreserveSecuritySettings, "true"),
      ROW(FilesSecurity.StoreAsDecrypted, "false"),
      ROW(MediaConfiguration.Components, "size 0"),
      ROW(ErrorHandling.CommonErrorHandling.SilentMode, "true"),
      ROW(ErrorHandling.CommonErrorHandling.ReattemptOnError, "true"),
      ROW(ErrorHandling.CommonErrorHandling.ReattemptTimeFrame, "(1, 30)"),
      ROW(ErrorHandling.CommonErrorHandling.ReattemptsCount, "30"),
      ROW(ErrorHandling.CommonErrorHandling.IgnoreErrors, "true"),
      ROW(ErrorHandling.IgnoreBadSectors, "false"),
      ROW(IntermediateLocation.UseDualDestination, "false"),
      ROW(IntermediateLocation.Path, "\"\""),
      ROW(IntermediateLocation.DeleteWhen, "0"),
      ROW(IntermediateLocation.LocationCredentials, "\"\"/\"\""),
      ROW(IntermediateLocation.DualDestinationType, "0"),
      ROW(TaskStartConditions.WaitUntilMet, "true"),
      ROW(TaskStartConditions.RunAnyway, "false"),
      ROW(TaskStartConditions.RunAnywayAfterPeriod, "(3, 1)"),
      ROW(TaskFailureHandling.ContinueExecuting, "true"),
      ROW(TaskFailureHandling.RetryFailedTask, "false"),
      ROW(TaskFailureHandling.RetryAttempts, "1"),
      ROW(TaskFailureHandling.PeriodBetweenRetryAttempts, "(3, 1)"),
      ROW(Exclusions.ExcludeHidden, "false"),
      ROW(Exclusions.ExcludeSystem, "false"),
      ROW(Exclusions.ExclusionMasks, "size 0"),
      ROW(Exclusions.InclusionMasks, "size 0"),
      ROW(Additional.OverwriteDataOnTape, "false"),
      ROW(Additional.AskForFirstMedia, "false"),
      ROW(Additional.ResetArchiveBit, "false"),
      ROW(Additional.SyntheticBackup, "false"),
      ROW(Additional.WakeOnLan, "false"),
      ROW(Additional.DismountMedia, "false"),
      ROW(Additional.MediaSelectionRule, "128"),
      ROW(Additional.DisableDedupeAtSource, "false"),
      ROW(Additional.RebootAfterOperation, "false"),
      ROW(Additional.DeleteOldSlicesDuringBackup, "false"),
      ROW(Additional.FtpConfiguration.ConnectionMode, "0"),
      ROW(Additional.FtpConfiguration.ServerCommandPort, "21"),
      ROW(Additional.SaveSoftwareRaidConfiguration, "true"),
      ROW(Additional.BackupMountPointContent, "false"),
      ROW(Additional.MediaEjectingRules.IsNull, "true"),
      ROW(Additional.MediaEjectingRules.Value.EjectMediaIfSuccessfull, "false"),
      ROW(Additional.MediaEjectingRules.Value.EjectFullMedia, "false"),
      ROW(Additional.FixedDriveBehaviorOnRemovable, "true"),
      ROW(Additional.PreserveTapesPosition, "true"),
      ROW(Additional.WeeklyBackupDay, "1"),
      ROW(Additional.BackupConsolidation, "false"),
      ROW(Additional.BackupValidation, "false"),
      ROW(Additional.InheritArchiveSecurity, "false"),
      ROW(SnapshotStorage.StoragePath, "\"\""),
      ROW(SnapshotStorage.AbsoluteSize, "0"),
      ROW(SnapshotStorage.RelativeSize, "20"),
      ROW(SnapshotStorage.CacheDriveMinimumFreeSpaceBytes, "18446744073709551615"),
      ROW(LvmSnapshots.UseLvmSnapshots, "false"),
      ROW(SimultaneousBackups.SimultaneousBackupsNumber, "present 2"),
      ROW(DisasterRecoveryPlan.IsEnabled, "false"),
      ROW(DisasterRecoveryPlan.Email.CommonNotify.Notify, "false"),
      ROW(DisasterRecoveryPlan.Email.CommonNotify.Commands, "0"),
      ROW(DisasterRecoveryPlan.Email.CommonNotify.Target, "\"\""),
      ROW(DisasterRecoveryPlan.Email.CommonNotify.CumulativeReport, "false"),
      ROW(DisasterRecoveryPlan.Email.CommonNotify.CumulativeReportTimeout, "720"),
      ROW(DisasterRecoveryPlan.Email.From, "\"\""),
      ROW(DisasterRecoveryPlan.Email.LogOnToIncoming, "false"),
      ROW(DisasterRecoveryPlan.Email.IncomingServerAddress, "\"\""),
      ROW(DisasterRecoveryPlan.Email.IncomingServerPort, "110"),
      ROW(DisasterRecoveryPlan.Email.IncomingServerLogon, "\"\"/\"\""),
      ROW(DisasterRecoveryPlan.Email.UseSpecifiedOutgoing, "false"),
      ROW(DisasterRecoveryPlan.Email.OutgoingServerAddress, "\"\""),
      ROW(DisasterRecoveryPlan.Email.OutgoingServerPort, "25"),
      ROW(DisasterRecoveryPlan.Email.OutgoingServerLogon, "\"\"/\"\""),
      ROW(DisasterRecoveryPlan.Email.Encryption, "0"),
      ROW(DisasterRecoveryPlan.Email.Subject, "\"\""),
      ROW(DisasterRecoveryPlan.Email.RetryConfiguration.SilentMode, "false"),
      ROW(DisasterRecoveryPlan.Email.RetryConfiguration.ReattemptOnError, "true"),
      ROW(DisasterRecoveryPlan.Email.RetryConfiguration.ReattemptTimeFrame, "(1, 30)"),
      ROW(DisasterRecoveryPlan.Email.RetryConfiguration.ReattemptsCount, "30"),
      ROW(DisasterRecoveryPlan.Email.RetryConfiguration.IgnoreErrors, "true"),
      ROW(DisasterRecoveryPlan.Email.EmailServiceProvider, "0"),
      ROW(DisasterRecoveryPlan.SaveToFile, "false"),
      ROW(DisasterRecoveryPlan.DrpFilePath, "\"\""),
      ROW(DisasterRecoveryPlan.FileLocationCredentials, "\"\"/\"\""),
      ROW(BackupCataloging.IsEnabled, "false"),
      ROW(DiskBackup.SectorBySector, "false"),
      ROW(DiskBackup.CacheFSMeta, "false"),
      ROW(DiskBackup.ApplicationsToProtect, "size 0"),
      ROW(DiskBackup.Express, "true"),
      ROW(DiskBackup.ForensicData.IsNull, "true"),
      ROW(DiskBackup.ForensicData.Value.DumpType, "0"),
      ROW(DiskBackup.ForensicData.Value.AddRunningProcessesSnapshot, "true"),
      ROW(DiskBackup.OneClickRecovery.Enabled, "false"),
      ROW(DiskBackup.OneClickRecovery.Credentials, "null \"\"/\"\""),
      ROW(DiskBackup.RebootSysinfo.IsEnabled, "false"),
      ROW(DiskBackup.RebootSysinfo.LocationKind, "0"),
      ROW(DiskBackup.RebootSysinfo.LocationUri, "\"\""),
      ROW(DiskBackup.RebootSysinfo.LocationStrid, "\"\""),
      ROW(DiskBackup.RebootSysinfo.RelativePath, "\"\""),
      ROW(DiskBackup.RebootSysinfo.LocationCredentials, "\"\"/\"\""),
      ROW(CentralizedSimultaneousBackups.SimultaneousBackupsNumber, "null 0"),
      ROW(VMBackup.Snapshot.RetryConfiguration.SilentMode, "false"),
      ROW(VMBackup.Snapshot.RetryConfiguration.ReattemptOnError, "true"),
      ROW(VMBackup.Snapshot.RetryConfiguration.ReattemptTimeFrame, "(2, 5)"),
      ROW(VMBackup.Snapshot.RetryConfiguration.ReattemptsCount, "3"),
      ROW(VMBackup.Snapshot.RetryConfiguration.IgnoreErrors, "true"),
      ROW(VMBackup.Snapshot.Quiesce, "true"),
      ROW(VMBackup.Snapshot.ConsistencyPolicy, "2"),
      ROW(VMBackup.WithHWSnapshot, "false"),
      ROW(VMBackup.MaxNumberOfSnapshots, "3"),
      ROW(VMBackup.UnsupportedDiskBehavour, "0"),
      ROW(OzmiBackup.MsSqlTruncateLogs, "true"),
      ROW(Alerts.NoBackupForXDays.Enabled, "false"),
      ROW(Alerts.NoBackupForXDays.Days, "5"),
      ROW(ArchiveFormat, "2"),
      ROW(Tapes.TapeSet, "\"\""),
      ROW(Tapes.OverwriteDataOnTape, "false"),
      ROW(Tapes.PreserveTapesPosition, "true"),
      ROW(Tapes.Devices, "size 0"),
      ROW(Tapes.Multistreaming.IsNull, "true"),
      ROW(Tapes.Multistreaming.Value.SegmentSize, "8388608"),
      ROW(Tapes.Multistreaming.Value.MemoryCacheSize, "16777216"),
      ROW(Tapes.Multiplexing.IsNull, "true"),
      ROW(Tapes.Multiplexing.Value.StreamsPerDrive, "2"),
      ROW(Tapes.Multiplexing.Value.Token, "\"\""),
      ROW(Scheduling.Type, "2"),
      ROW(Scheduling.DistributedByTimeConfiguration, "(2, 30)"),
      ROW(Notarized, "false"),
      ROW(TaskExecutionWindow.Mode, "0"),
      ROW(TaskExecutionWindow.StartTime, "0:0:0"),
      ROW(TaskExecutionWindow.IntervalInSeconds, "0"),
      ROW(TaskExecutionWindowEx.Enabled, "false"),
      ROW(TaskExecutionWindowEx.Presets, "size 0"),
      ROW(TaskExecutionWindowEx.Timetable, "size 0"),
      ROW(Cdp.IsNull, "true"),
      ROW(Cdp.Value.Processes, "size 0"),
      ROW(Cdp.Value.Files.ExcludeHidden, "false"),
      ROW(Cdp.Value.Files.ExcludeSystem, "false"),
      ROW(Cdp.Value.Files.ExclusionMasks, "size 0"),
      ROW(Cdp.Value.Files.InclusionMasks, "size 0"),
      ROW(MultiStreamingCount, "null 0"),
  };
}

#undef ROW

TEST(BackupConfiguration, DefaultsAreThoseOfEveryOption) {
  const BackupConfiguration options;
  for (const DefaultRow& row : DefaultRows(options)) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(row.actual, row.expected);
  }
}

// A preset or a timetable item that a reader appends to a vector starts from these.
TEST(BackupConfiguration, NewVectorElementsHoldTheirDefaults) {
  const ConfigurationManagement::TaskExecutionWindowPreset preset;
  EXPECT_EQ(Text(preset.PresetId), "\"\"");
  EXPECT_EQ(Text(preset.CpuPriority.Priority), "3");
  EXPECT_EQ(Text(preset.Speed.Mode), "0");
  EXPECT_EQ(Text(preset.Speed.Value), "100");
  const ConfigurationManagement::TaskExecutionWindowTimetableItem item;
  EXPECT_EQ(Text(item.DayOfWeek), "0");
  EXPECT_EQ(Text(item.StartTime), "0:0:0");
  EXPECT_EQ(Text(item.EndTime), "0:0:0");
  EXPECT_EQ(Text(item.PresetId), "\"\"");
  const ConfigurationManagement::TapeDevice device;
  EXPECT_EQ(Text(device.ID) + Text(device.Name), "\"\"\"\"");
}

// Options with a value in every kind of member: texts, vectors, a list, optionals.
BackupConfiguration FilledOptions() {
  BackupConfiguration options;
  options.EventTrace.Snmp.Address = u"snmp.example";
  options.ArchiveProtection.PasswordUrl = {u"archive", u"archive-secret"};
  options.ArchiveProtection.PreviousPasswordUrl.Set({u"previous", u"previous-secret"});
  options.Notification.Email.IncomingServerLogon = {u"in", u"in-secret"};
  options.Notification.Email.OutgoingServerLogon = {u"out", u"out-secret"};
  options.DisasterRecoveryPlan.Email.IncomingServerLogon = {u"drp-in", u"drp-in-secret"};
  options.DisasterRecoveryPlan.FileLocationCredentials = {u"drp", u"drp-secret"};
  options.IntermediateLocation.LocationCredentials = {u"intermediate", u"intermediate-secret"};
  options.DiskBackup.OneClickRecovery.Credentials.Set({u"recovery", u"recovery-secret"});
  options.DiskBackup.RebootSysinfo.LocationCredentials = {u"sysinfo", u"sysinfo-secret"};
  options.DiskBackup.ApplicationsToProtect = {"sql", "exchange"};
  options.Exclusions.ExclusionMasks = {u"*.tmp", u"*.bak"};
  options.MediaConfiguration.Components.emplace_back();
  options.Tapes.Devices.push_back({"dev0", "Drive 0"});
  options.Tapes.Multistreaming.Set({1, 2});
  options.TaskExecutionWindowEx.Presets.push_back({"night", {1}, {1, 50}});
  options.Cdp.Set({{u"backup.exe"}, {}});
  options.MultiStreamingCount.Set(4);
  return options;
}

TEST(BackupConfiguration, ACopyIsEqualAndSharesNothing) {
  const BackupConfiguration source = FilledOptions();
  BackupConfiguration copy = source;
  EXPECT_TRUE(copy == source);
  copy.Exclusions.ExclusionMasks[0] = u"*.log";
  copy.Tapes.Devices[0].Name = "Drive 1";
  copy.Cdp.Value.Processes.clear();
  EXPECT_EQ(source.Exclusions.ExclusionMasks[0], u"*.tmp");
  EXPECT_EQ(source.Tapes.Devices[0].Name, "Drive 0");
  EXPECT_EQ(source.Cdp.Value.Processes.size(), 1u);
  EXPECT_FALSE(copy == source);
}

// Each change is deep inside the record; equality must reach it.
TEST(BackupConfiguration, EqualityLooksIntoEveryLevel) {
  const BackupConfiguration base = FilledOptions();
  const std::vector<std::pair<const char*, void (*)(BackupConfiguration&)>> changes = {
      {"a nested text", [](BackupConfiguration& o) { o.EventTrace.Snmp.Address = u"other"; }},
      {"a password", [](BackupConfiguration& o) { o.Notification.Email.OutgoingServerLogon.Password = u"x"; }},
      {"an optional's flag", [](BackupConfiguration& o) { o.Tapes.Multiplexing.IsNull = false; }},
      {"a null optional's value", [](BackupConfiguration& o) { o.DiskBackup.ForensicData.Value.DumpType = 1; }},
      {"a vector element", [](BackupConfiguration& o) { o.DiskBackup.ApplicationsToProtect[1] = "oracle"; }},
      {"a vector's length", [](BackupConfiguration& o) { o.Tapes.Devices.emplace_back(); }},
      {"a list element",
       [](BackupConfiguration& o) {
         std::array<uint8_t, 16> bytes{};
         bytes[15] = 1;
         o.MediaConfiguration.Components.front() = Common::Guid::FromBytes(bytes);
       }},
      {"a record in a vector", [](BackupConfiguration& o) { o.TaskExecutionWindowEx.Presets[0].Speed.Value = 51; }},
      {"a time of day", [](BackupConfiguration& o) { o.TaskExecutionWindow.StartTime.Hour = 23; }},
      {"a time period", [](BackupConfiguration& o) { o.Scheduling.DistributedByTimeConfiguration.Value = 31; }},
      {"the last member", [](BackupConfiguration& o) { o.MultiStreamingCount.Value = 5; }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    BackupConfiguration changed = base;
    change(changed);
    EXPECT_FALSE(changed == base);
    EXPECT_TRUE(changed == changed);
  }
}

TEST(BackupConfiguration, PrintsNoPassword) {
  const BackupConfiguration options = FilledOptions();
  std::ostringstream out;
  PrintTo(options, &out);
  const std::string printed = out.str();
  for (const char* secret : {"archive-secret", "previous-secret", "in-secret", "out-secret", "drp-in-secret",
                             "drp-secret", "intermediate-secret", "recovery-secret", "sysinfo-secret"}) {
    EXPECT_THAT(printed, ::testing::Not(::testing::HasSubstr(secret)));
  }
  // Everything else is shown, the user names beside the hidden passwords.
  EXPECT_THAT(printed, ::testing::HasSubstr("PasswordUrl: {UserName: \"archive\", Password: ***}"));
  EXPECT_THAT(printed, ::testing::HasSubstr("OneClickRecovery: {Enabled: false, Credentials: {UserName: "
                                            "\"recovery\", Password: ***}}"));
  EXPECT_THAT(printed, ::testing::HasSubstr("ApplicationsToProtect: [\"sql\", \"exchange\"]"));
  EXPECT_THAT(printed, ::testing::HasSubstr("CacheDriveMinimumFreeSpaceBytes: 18446744073709551615"));
  EXPECT_THAT(printed, ::testing::HasSubstr("Multiplexing: null"));
  EXPECT_THAT(printed, ::testing::HasSubstr("MultiStreamingCount: 4}"));
  // What a failing assertion prints is this printout.
  EXPECT_EQ(::testing::PrintToString(options), printed);
}

// UsePassword is a flag, not a secret, but it ends in "Password" and is hidden all the same.
TEST(BackupConfiguration, PrintsEveryMemberEndingInPasswordHidden) {
  ConfigurationManagement::ArchiveProtectionConfiguration protection;
  protection.UsePassword = true;
  std::ostringstream out;
  PrintTo(protection, &out);
  EXPECT_EQ(out.str(),
            "{UsePassword: ***, Algorithm: 3, PasswordUrl: {UserName: \"\", Password: ***}, PreviousPasswordUrl: "
            "null, CentralizedPasswordID: {UserName: \"\", Password: ***}}");
}

}  // namespace
