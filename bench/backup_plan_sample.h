// A full backup plan for the plan benchmark, the same for ours and the peer: three stages with
// their staging rules, schedules, validation and scripts; every backup option with values of
// its own (presets, timetable, tape devices, masks among them); 50 included and 50 excluded
// items; the scheme, the slicing and the kind-specific units.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/managers/vesk/qeb/common/item.h"

namespace Bench::BackupPlanSample {

namespace Detail {

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

inline Common::Guid GuidOf(uint32_t seed) {
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed * 2654435761u >> (i % 4 * 8)) ^ i;
  return Common::Guid::FromBytes(bytes);
}

inline Common::String Number(uint32_t n) {
  const std::string text = std::to_string(n);
  return Common::String(text.begin(), text.end());
}

// A composite of the named units; texts, booleans and dwords only, so that a JSON twin gives
// the same kinds back.
struct Member {
  const char* name;
  mutable UnitPtr unit;
};

inline UnitPtr Composite(std::initializer_list<Member> members) {
  UnitPtr unit = Factory().CreateComposite();
  for (const Member& m : members) {
    Lyx::Detail::AsComposite(*unit)->Set(Factory().CreateProperty(Lyx::StaticName::Owning(m.name), std::move(m.unit)));
  }
  return unit;
}

inline UnitPtr Text(const Common::String& text) { return Factory().CreateString(text); }
inline UnitPtr DWord(uint32_t value) { return Factory().CreateDWord(value); }
inline UnitPtr Bool(bool value) { return Factory().CreateBoolean(value); }

inline std::shared_ptr<const Vesk::Qeb::Item> MakeItem(uint32_t n, const char* type, const Common::String& folder) {
  const Vesk::Qeb::ItemKey key(u"disk-1/" + folder + u"/" + Number(n), type);
  const Vesk::Qeb::ItemKey parent(u"disk-1/" + folder, "folder");
  return std::make_shared<Vesk::Qeb::ReadOnlyItem>(key, folder + u"_" + Number(n),
                                                   std::vector<Vesk::Qeb::ItemKey>{parent},
                                                   u"Entry " + Number(n) + u" of " + folder, nullptr);
}

inline ScheduleManagement::Schedule WeeklySchedule(uint8_t hour) {
  ScheduleManagement::Schedule schedule;
  auto alarm = std::make_shared<ScheduleManagement::TimeAlarm>();
  alarm->MachineWake = true;
  alarm->BeginDate = {1, 1, 2026};
  alarm->EndDate = {31, 12, 2027};
  auto calendar = std::make_shared<ScheduleManagement::WeeklyCalendar>();
  calendar->WeekInterval = 1;
  calendar->Days = 0x3e;
  alarm->Calendar = calendar;
  alarm->StartTime = {0, 30, hour};
  alarm->RepeatAtDay = {3600, {0, 0, 23}};
  alarm->Distribution = {true, 600, 1};
  schedule.Alarms.push_back(alarm);
  auto window = std::make_shared<ScheduleManagement::TimeIntervalCondition>();
  window->StartTime = {0, 0, 20};
  window->IntervalInSeconds = 8 * 3600;
  window->DaysDisabled = 0x41;
  schedule.Conditions.push_back(window);
  schedule.MaxRetries = 3;
  schedule.RetryPeriod = 600;
  return schedule;
}

inline ScheduleManagement::TimeIntervalCondition NightWindow() {
  ScheduleManagement::TimeIntervalCondition window;
  window.StartTime = {0, 0, 22};
  window.IntervalInSeconds = 6 * 3600;
  window.UtcBasedSettings = true;
  return window;
}

inline AccessManagement::Logon Logon(const char16_t* user) { return {user, u"secret-" + Common::String(user)}; }

inline ConfigurationManagement::TaskExecutionWindowConfigurationEx Window() {
  ConfigurationManagement::TaskExecutionWindowConfigurationEx window;
  window.Enabled = true;
  window.Presets = {{"night", {1}, {1, 20}}, {"day", {4}, {2, 60}}, {"weekend", {2}, {0, 100}}};
  for (uint32_t day = 0; day < 7; ++day) {
    window.Timetable.push_back({day, {0, 0, 8}, {0, 0, 18}, day < 5 ? "day" : "weekend"});
    window.Timetable.push_back({day, {0, 0, 18}, {59, 59, 23}, "night"});
  }
  return window;
}

inline Vesk::Dto::Stage MakeStage(uint32_t index) {
  Vesk::Dto::Stage stage;
  stage.LocationUri = u"smb://backup-server/share/stage" + Number(index);
  stage.LocationUriType = 2 + index;
  stage.ArchiveName = u"Archive of stage " + Number(index);
  stage.ArchiveDisplayName = u"Stage " + Number(index) + u" archive";
  stage.ArchiveComments = u"Kept for the quarterly audit";
  stage.SliceComments = u"Nightly slice";
  stage.LocationCredentials = Logon(u"stage-user");
  stage.UseProtectionPlanCredentials = index == 0;
  for (uint32_t r = 0; r < 2; ++r) {
    Vesk::Dto::StagingRules& rule = stage.Configuration.StagingRulesSet.emplace_back();
    rule.AfterBackup = true;
    rule.OnSchedule = r == 1;
    rule.RetentionSchedule = WeeklySchedule(static_cast<uint8_t>(1 + r));
    rule.DeleteOlderBackupsTimePeriod = {2, 30 + r};
    rule.DeleteYoungerBackupsTimePeriod = {1, 7};
    rule.BackupUpperLimitSize = 1ull << 40;
    rule.BackupCountUpperLimit = 20 + r;
    rule.ConsolidateBackup = true;
    rule.StagingOperationType = 1 + r;
    rule.BackupSetIndex.Set(r);
  }
  stage.Configuration.MaintenanceWindow.Set(NightWindow());
  stage.Configuration.CleanUpIfNoSpace = true;
  stage.Configuration.TaskExecutionWindow = Window();
  stage.DestinationKind = index + 1;
  PolicyManagement::ArchiveValidationInfo validation;
  validation.AfterFullBackup = true;
  validation.OnSchedule = true;
  validation.ValidationSchedule = WeeklySchedule(5);
  validation.ValidationScope = 2;
  validation.AfterBackups = {{1, 2}, {3, 4}};
  stage.ValidationOptions.Set(validation);
  if (index == 0) {
    stage.PostAction = Vesk::Dto::Action(Lyx::PlainObjectData(
        Composite({{"Command", Text(u"/usr/local/bin/after-stage")}, {"Wait", Bool(true)}}), Factory()));
  }
  Core::Scripts::Dto::Script script;
  script.Body = "mount /mnt/backup-" + std::to_string(index);
  script.FilePath = u"/etc/backup/mount.sh";
  stage.LocationScript.Set(script);
  stage.VaultID = u"vault-" + Number(index);
  stage.MultiStreamingCount.Set(2 + index);
  return stage;
}

inline ConfigurationManagement::BackupConfiguration AllOptions() {
  ConfigurationManagement::BackupConfiguration o;
  o.EventTrace.WindowsEventLog = {true, 2, false};
  o.EventTrace.Snmp = {{true, 1, false}, u"snmp.example.net", u"public"};
  o.Notification.Winpopup = {true, 3, u"admins", true, 60};
  o.Notification.Email.CommonNotify = {true, 7, u"ops@example.net", true, 1440};
  o.Notification.Email.From = u"backup@example.net";
  o.Notification.Email.LogOnToIncoming = true;
  o.Notification.Email.IncomingServerAddress = u"pop.example.net";
  o.Notification.Email.IncomingServerLogon = Logon(u"pop-user");
  o.Notification.Email.UseSpecifiedOutgoing = true;
  o.Notification.Email.OutgoingServerAddress = u"smtp.example.net";
  o.Notification.Email.OutgoingServerPort = 587;
  o.Notification.Email.OutgoingServerLogon = Logon(u"smtp-user");
  o.Notification.Email.Encryption = 2;
  o.Notification.Email.Subject = u"Backup report";
  o.ArchiveProtection.UsePassword = true;
  o.ArchiveProtection.PasswordUrl = Logon(u"archive");
  o.ArchiveProtection.PreviousPasswordUrl.Set({u"archive-old", u"old-secret"});
  o.PrePostCommands.PreCommands = {u"/usr/bin/pre", u"--quiet", u"/tmp", true, false};
  o.PrePostCommands.PostCommands = {u"/usr/bin/post", u"--report", u"/tmp", false, true};
  o.PrePostCommands.UsePreCommands = true;
  o.PrePostCommands.UsePostCommands = true;
  o.PrePostDataCommands = o.PrePostCommands;
  o.FileLevelBackupSnapshot.Mode = 2;
  o.Volumes.UseNativeVssProvider = true;
  o.CompressionLevel.Level = 3;
  o.BackupPriority.Priority = 1;
  o.DiskSpeed = {1, 80};
  o.NetworkSpeed = {2, 4096};
  o.IncrementalBackup = {false, 2};
  o.ArchiveSplitting.SplitSize = 4ll << 30;
  o.FilesSecurity.StoreAsDecrypted = true;
  o.MediaConfiguration.Components = {GuidOf(101), GuidOf(102), GuidOf(103)};
  o.ErrorHandling.IgnoreBadSectors = true;
  o.IntermediateLocation = {true, u"/var/cache/backup", 1, Logon(u"cache"), 2};
  o.TaskStartConditions = {false, true, {3, 2}};
  o.TaskFailureHandling = {true, true, 3, {3, 10}};
  o.Exclusions.ExcludeHidden = true;
  o.Exclusions.ExcludeSystem = true;
  o.Exclusions.ExclusionMasks = {u"*.tmp", u"*.bak", u"~*", u"/proc/*", u"/sys/*", u"*.swp", u"Thumbs.db"};
  o.Exclusions.InclusionMasks = {u"/home/*", u"/srv/*", u"*.conf"};
  o.Additional.WakeOnLan = true;
  o.Additional.MediaEjectingRules.Set({true, true});
  o.Additional.WeeklyBackupDay = 5;
  o.SnapshotStorage = {u"/var/snap", 1024, 10, 1ull << 32};
  o.LvmSnapshots.UseLvmSnapshots = true;
  o.SimultaneousBackups.SimultaneousBackupsNumber.Set(4);
  o.DisasterRecoveryPlan.IsEnabled = true;
  o.DisasterRecoveryPlan.Email = o.Notification.Email;
  o.DisasterRecoveryPlan.SaveToFile = true;
  o.DisasterRecoveryPlan.DrpFilePath = u"/srv/drp";
  o.DisasterRecoveryPlan.FileLocationCredentials = Logon(u"drp");
  o.BackupCataloging.IsEnabled = true;
  o.DiskBackup.SectorBySector = true;
  o.DiskBackup.ApplicationsToProtect = {"sql", "exchange", "ad"};
  o.DiskBackup.ForensicData.Set({2, false});
  o.DiskBackup.OneClickRecovery.Enabled = true;
  o.DiskBackup.OneClickRecovery.Credentials.Set({u"ocr", u"ocr-secret"});
  o.DiskBackup.RebootSysinfo = {true, 1, u"file:///srv/sysinfo", u"sysinfo", u"machines", Logon(u"sysinfo")};
  o.CentralizedSimultaneousBackups.SimultaneousBackupsNumber.Set(8);
  o.VMBackup.WithHWSnapshot = true;
  o.VMBackup.MaxNumberOfSnapshots = 5;
  o.OzmiBackup.MsSqlTruncateLogs = false;
  o.Alerts.NoBackupForXDays = {true, 3};
  o.ArchiveFormat = 3;
  o.Tapes.TapeSet = u"Weekly set";
  o.Tapes.Devices = {{"tape-0", "Drive 0"}, {"tape-1", "Drive 1"}, {"tape-2", "Drive 2"}, {"tape-3", "Drive 3"}};
  o.Tapes.Multistreaming.Set({1 << 24, 1 << 25});
  o.Tapes.Multiplexing.Set({4, "mux"});
  o.Scheduling = {1, {2, 15}};
  o.Notarized = true;
  o.TaskExecutionWindow = {1, {0, 0, 21}, 3600};
  o.TaskExecutionWindowEx = Window();
  o.Cdp.Set({{u"sqlservr", u"postgres"}, {true, false, {u"*.log"}, {u"/data/*"}}});
  o.MultiStreamingCount.Set(4);
  return o;
}

inline Vesk::Dto::BackupPlan Build() {
  Vesk::Dto::BackupPlan plan;
  plan.ID = GuidOf(1);
  for (uint32_t i = 0; i < 50; ++i) {
    plan.Target.Inclusions.push_back(
        {MakeItem(i, "file", u"projects"),
         Composite({{"Level", DWord(i % 9)}, {"Compress", Bool(i % 2 == 0)}, {"Comment", Text(u"keep")}})});
    plan.Target.Exclusions.push_back(MakeItem(i, "file", u"scratch"));
  }
  for (uint32_t i = 0; i < 3; ++i) plan.Route.Stages.push_back(MakeStage(i));
  plan.Route.MaintenanceWindow.Set(NightWindow());
  plan.Route.ArchiveSlicing = Composite({{"SliceSize", DWord(4096)}, {"Naming", Text(u"by-date")}});
  Vesk::Dto::ProtectionOptions& options = plan.Options;
  options.CommonParameters = {true, Logon(u"plan-owner"), true, u"Ann Owner"};
  options.SpecificParameters =
      Composite({{"BackupType", DWord(2)},
                 {"DiskLevel", Composite({{"SectorBySector", Bool(false)}, {"Volumes", Text(u"all")}})},
                 {"ContinuousProtection", Bool(true)}});
  options.BackupOptions = AllOptions();
  PolicyManagement::ConversionToVMInfo& conversion = options.ConversionToVM;
  conversion.Schedule.AfterFullBackup = true;
  conversion.Schedule.OnSchedule = true;
  conversion.Schedule.Schedule = WeeklySchedule(4);
  conversion.Schedule.AfterBackups = {{1, 1}};
  conversion.TargetHost = u"esx1.example.net";
  conversion.TargetHostAccount = Logon(u"root");
  conversion.VirtualServerType = 2;
  conversion.VirtualServerStorage = u"datastore1";
  conversion.VirtualMachineName = u"replica-%machine%";
  conversion.CpuCount.Set(4);
  conversion.MemorySize.Set(8192);
  conversion.VCenterFolder.Set(u"/dc/vm");
  conversion.Enabled = true;
  conversion.NetworkAdapters = {{2, u"lan", true, {{u"mac", u"00:11:22:33:44:55"}}}};
  conversion.AgentIDs = {GuidOf(201), GuidOf(202)};
  conversion.VirtualServerHostKey = Vesk::Qeb::ItemKey(u"host-1", "vmwarehost");
  conversion.InfrastructureType = u"vsphere";
  plan.Frame = u"frame-7";
  plan.Type = 1;
  plan.DataType = 2;
  plan.BackupComment = u"Full plan of the benchmark";
  plan.SetLevel = 3;
  plan.Name = u"Nightly protection of the file server";
  plan.UserDefinedLabel = u"fs-nightly";
  plan.Origin = 4;
  plan.Scheme.Type = 5;
  plan.Scheme.Parameters = Composite({{"Kind", Text(u"gfs")}, {"Daily", DWord(7)}, {"Weekly", DWord(4)}});
  plan.OwnerID = GuidOf(2);
  plan.CentralizedProtectionPlan = GuidOf(3);
  return plan;
}

}  // namespace Detail

// The plan every case uses, built once.
inline const Vesk::Dto::BackupPlan& FullPlan() {
  static const Vesk::Dto::BackupPlan plan = Detail::Build();
  return plan;
}

}  // namespace Bench::BackupPlanSample
