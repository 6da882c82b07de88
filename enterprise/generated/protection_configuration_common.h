// The protection configuration's records written and read through field tables: commands,
// priority, speed, scheduling and the task execution windows; tracing, notification channels
// and alerts; error handling, retries, start conditions and VM snapshots; archive protection,
// the intermediate and system-information locations; e-mail notification and the disaster
// recovery plan; snapshots, volumes and backup behaviour; archive files, transfer, media and
// tape; exclusions, continuous protection and media components; the additional, disk, tape and
// simultaneous-backup options and the backup configuration of 39 options. Also the type records
// of every protection configuration type.
//
//   Serialization::ObjectScope object(serializer, key);   // the caller's key, module 57
//   serializer << options.TaskExecutionWindowEx;          // "Enabled", "Presets", "Timetable"
//
// Every record's key carries its "Is" record and requests module 57; periods request module 1
// and logons module 1 with the logon's type record (the logon codec: an object under the key
// holding "UserName" and "Password", read whole or not at all). Passwords travel as the logon
// writer writes them.
#pragma once
#include <cstdint>
#include <span>
#include <tuple>

#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/meta_info.h"

namespace Connectivity {
// Known only by its type record and field traits.
struct Logon;
// "User" and "Password", each with the trait {"Obscured", NilValue, ""}.
const Serialization::FieldMetaInfoMap& LogonFieldTraits();
}  // namespace Connectivity

namespace ConfigurationManagement {

// Written only, by the records that hold them.
struct VMPowerManagementConfiguration {
  bool PowerOffBeforeStart = false;
  bool PowerOnAfterFinish = false;
  bool operator==(const VMPowerManagementConfiguration&) const = default;
};

struct DiskRestoreConfiguration {
  bool EnableResizeFromTapes = false;
  bool operator==(const DiskRestoreConfiguration&) const = default;
};

// The 123 type records of the protection configuration unit in the order they are built,
// "Connectivity::Logon" first; each holds one trait {"Is", StringValue, qualified name}.
std::span<const Serialization::MetaInfo> TypeRecords();
}  // namespace ConfigurationManagement

#define PROTECTION_META_INFO(Type) \
  template <>                      \
  const Serialization::MetaInfo& Serialization::GetMetaInfo<Type>()

PROTECTION_META_INFO(Connectivity::Logon);
PROTECTION_META_INFO(ConfigurationManagement::TraceConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::SnmpTraceConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::EventTraceConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::CommonNotifyConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::RebootSysinfoConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::ErrorConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::EmailNotifyConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::NotificationConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::DisasterRecoveryPlanConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::ArchiveProtectionConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::BackupErrorConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::PriorityConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::IntermediateLocationConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::FtpConnectionConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::VMPowerManagementConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::SpeedConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::CommandConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::PrePostCommandConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::SchedulerTaskStartConditions);
PROTECTION_META_INFO(ConfigurationManagement::SchedulerTaskFailureHandling);
PROTECTION_META_INFO(ConfigurationManagement::SimultaneousBackupsConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::VMSnapshotConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::VMBackupConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::NoBackupForXDaysAlert);
PROTECTION_META_INFO(ConfigurationManagement::AlertsConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::SchedulingConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::TaskExecutionWindowConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::TaskExecutionWindowPreset);
PROTECTION_META_INFO(ConfigurationManagement::TaskExecutionWindowTimetableItem);
PROTECTION_META_INFO(ConfigurationManagement::TaskExecutionWindowConfigurationEx);
PROTECTION_META_INFO(ConfigurationManagement::BackupConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::DiskRestoreConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::SnapshotStorageConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::LvmSnapshotsConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::VolumeConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::FileLevelBackupSnapshotConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::IncrementalBackupConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::ForensicConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::OzmiBackupConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::OneClickRecoveryConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::CompressionLevelConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::FileSecurityConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::ArchiveFileSecurityConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::ArchiveSplittingConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::EjectingRules);
PROTECTION_META_INFO(ConfigurationManagement::BackupCatalogingConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::TapeDevice);
PROTECTION_META_INFO(ConfigurationManagement::MultistreamingOptions);
PROTECTION_META_INFO(ConfigurationManagement::MultiplexingOptions);
PROTECTION_META_INFO(ConfigurationManagement::ExclusionsInfo);
PROTECTION_META_INFO(ConfigurationManagement::CdpConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::MediaComponentsConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::AdditionalBackupConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::DiskBackupConfiguration);
PROTECTION_META_INFO(ConfigurationManagement::TapeBackupConfiguration);

#undef PROTECTION_META_INFO

// Field tables in write order.
#define PROTECTION_TABLE(Type, ...)                                \
  template <>                                                      \
  struct Serialization::Table<ConfigurationManagement::Type> {     \
    using T = ConfigurationManagement::Type;                       \
    static constexpr uint64_t kModule = 57;                        \
    static constexpr auto kFields = std::make_tuple(__VA_ARGS__);  \
  }

PROTECTION_TABLE(CommandConfiguration, Field("Command", &T::Command), Field("CommandArguments", &T::CommandArguments),
                 Field("WorkingDirectory", &T::WorkingDirectory),
                 Field("WaitCommandComplete", &T::WaitCommandComplete),
                 Field("ContinueOnCommandError", &T::ContinueOnCommandError));
PROTECTION_TABLE(PrePostCommandConfiguration, Field("PreCommands", &T::PreCommands),
                 Field("UseDefaultCommands", &T::UseDefaultCommands), Field("PostCommands", &T::PostCommands),
                 Field("UsePreCommands", &T::UsePreCommands), Field("UsePostCommands", &T::UsePostCommands));
PROTECTION_TABLE(PriorityConfiguration, Field("Priority", &T::Priority));
PROTECTION_TABLE(SpeedConfiguration, Field("Mode", &T::Mode), Field("Value", &T::Value));
PROTECTION_TABLE(SchedulingConfiguration, Field("Type", &T::Type),
                 Field("DistributedByTimeConfiguration", &T::DistributedByTimeConfiguration));
PROTECTION_TABLE(TaskExecutionWindowConfiguration, Field("Mode", &T::Mode), Field("StartTime", &T::StartTime),
                 Field("IntervalInSeconds", &T::IntervalInSeconds));
PROTECTION_TABLE(TaskExecutionWindowTimetableItem, Field("DayOfWeek", &T::DayOfWeek),
                 Field("StartTime", &T::StartTime), Field("EndTime", &T::EndTime), Field("PresetId", &T::PresetId));
PROTECTION_TABLE(TaskExecutionWindowPreset, Field("PresetId", &T::PresetId), Field("CpuPriority", &T::CpuPriority),
                 Field("Speed", &T::Speed));
PROTECTION_TABLE(TaskExecutionWindowConfigurationEx, Field("Enabled", &T::Enabled), Field("Presets", &T::Presets),
                 Field("Timetable", &T::Timetable));

PROTECTION_TABLE(TraceConfiguration, Field("TraceState", &T::TraceState), Field("TraceLevel", &T::TraceLevel),
                 Field("IsGlobalConfigurationUsed", &T::IsGlobalConfigurationUsed));
PROTECTION_TABLE(SnmpTraceConfiguration, Field("CommonTrace", &T::CommonTrace), Field("Address", &T::Address),
                 Field("Community", &T::Community));
PROTECTION_TABLE(EventTraceConfiguration, Field("WindowsEventLog", &T::WindowsEventLog), Field("Snmp", &T::Snmp));
PROTECTION_TABLE(CommonNotifyConfiguration, Field("Notify", &T::Notify), Field("Commands", &T::Commands),
                 Field("Target", &T::Target), Field("CumulativeReport", &T::CumulativeReport),
                 Field("CumulativeReportTimeout", &T::CumulativeReportTimeout));
PROTECTION_TABLE(NoBackupForXDaysAlert, Field("Enabled", &T::Enabled), Field("Days", &T::Days));
PROTECTION_TABLE(AlertsConfiguration, Field("NoBackupForXDays", &T::NoBackupForXDays));

PROTECTION_TABLE(ErrorConfiguration, Field("SilentMode", &T::SilentMode),
                 Field("ReattemptOnError", &T::ReattemptOnError),
                 Field("ReattemptTimeFrame", &T::ReattemptTimeFrame), Field("ReattemptsCount", &T::ReattemptsCount),
                 Field("IgnoreErrors", &T::IgnoreErrors));
PROTECTION_TABLE(BackupErrorConfiguration, Field("CommonErrorHandling", &T::CommonErrorHandling),
                 Field("IgnoreBadSectors", &T::IgnoreBadSectors));
PROTECTION_TABLE(VMSnapshotConfiguration, Field("RetryConfiguration", &T::RetryConfiguration),
                 Field("Quiesce", &T::Quiesce), Field("ConsistencyPolicy", &T::ConsistencyPolicy));
PROTECTION_TABLE(VMBackupConfiguration, Field("Snapshot", &T::Snapshot), Field("WithHWSnapshot", &T::WithHWSnapshot),
                 Field("MaxNumberOfSnapshots", &T::MaxNumberOfSnapshots),
                 Field("UnsupportedDiskBehavour", &T::UnsupportedDiskBehavour));
PROTECTION_TABLE(SchedulerTaskFailureHandling, Field("ContinueExecuting", &T::ContinueExecuting),
                 Field("RetryFailedTask", &T::RetryFailedTask), Field("RetryAttempts", &T::RetryAttempts),
                 Field("PeriodBetweenRetryAttempts", &T::PeriodBetweenRetryAttempts));
PROTECTION_TABLE(SchedulerTaskStartConditions, Field("WaitUntilMet", &T::WaitUntilMet),
                 Field("RunAnyway", &T::RunAnyway), Field("RunAnywayAfterPeriod", &T::RunAnywayAfterPeriod));

PROTECTION_TABLE(ArchiveProtectionConfiguration, Field("UsePassword", &T::UsePassword),
                 Field("Algorithm", &T::Algorithm), Field("PasswordUrl", &T::PasswordUrl),
                 Field("PreviousPasswordUrl", &T::PreviousPasswordUrl),
                 Field("CentralizedPasswordID", &T::CentralizedPasswordID));
PROTECTION_TABLE(IntermediateLocationConfiguration, Field("UseDualDestination", &T::UseDualDestination),
                 Field("Path", &T::Path), Field("DeleteWhen", &T::DeleteWhen),
                 Field("LocationCredentials", &T::LocationCredentials),
                 Field("DualDestinationType", &T::DualDestinationType));
PROTECTION_TABLE(RebootSysinfoConfiguration, Field("IsEnabled", &T::IsEnabled),
                 Field("LocationKind", &T::LocationKind), Field("LocationUri", &T::LocationUri),
                 Field("LocationStrid", &T::LocationStrid), Field("RelativePath", &T::RelativePath),
                 Field("LocationCredentials", &T::LocationCredentials));

PROTECTION_TABLE(NotificationConfiguration, Field("Winpopup", &T::Winpopup), Field("Email", &T::Email));
PROTECTION_TABLE(EmailNotifyConfiguration, Field("CommonNotify", &T::CommonNotify), Field("From", &T::From),
                 Field("LogOnToIncoming", &T::LogOnToIncoming),
                 Field("IncomingServerAddress", &T::IncomingServerAddress),
                 Field("IncomingServerPort", &T::IncomingServerPort),
                 Field("IncomingServerLogon", &T::IncomingServerLogon),
                 Field("UseSpecifiedOutgoing", &T::UseSpecifiedOutgoing),
                 Field("OutgoingServerAddress", &T::OutgoingServerAddress),
                 Field("OutgoingServerPort", &T::OutgoingServerPort),
                 Field("OutgoingServerLogon", &T::OutgoingServerLogon), Field("Encryption", &T::Encryption),
                 Field("Subject", &T::Subject), Field("RetryConfiguration", &T::RetryConfiguration),
                 Field("EmailServiceProvider", &T::EmailServiceProvider));
PROTECTION_TABLE(DisasterRecoveryPlanConfiguration, Field("IsEnabled", &T::IsEnabled), Field("Email", &T::Email),
                 Field("SaveToFile", &T::SaveToFile), Field("DrpFilePath", &T::DrpFilePath),
                 Field("FileLocationCredentials", &T::FileLocationCredentials));

PROTECTION_TABLE(SnapshotStorageConfiguration, Field("StoragePath", &T::StoragePath),
                 Field("AbsoluteSize", &T::AbsoluteSize), Field("RelativeSize", &T::RelativeSize),
                 Field("CacheDriveMinimumFreeSpaceBytes", &T::CacheDriveMinimumFreeSpaceBytes));
PROTECTION_TABLE(LvmSnapshotsConfiguration, Field("UseLvmSnapshots", &T::UseLvmSnapshots));
PROTECTION_TABLE(VolumeConfiguration, Field("UseMultiVolumeSnapshot", &T::UseMultiVolumeSnapshot),
                 Field("UseVolumeShadowService", &T::UseVolumeShadowService),
                 Field("UseNativeVssProvider", &T::UseNativeVssProvider), Field("UseVssFlags", &T::UseVssFlags),
                 Field("ForceVssFullBackup", &T::ForceVssFullBackup),
                 Field("ForceDisableImplicitExclusions", &T::ForceDisableImplicitExclusions),
                 Field("UseAllVssWritersExceptDisabled", &T::UseAllVssWritersExceptDisabled));
PROTECTION_TABLE(FileLevelBackupSnapshotConfiguration, Field("Mode", &T::Mode));
PROTECTION_TABLE(IncrementalBackupConfiguration, Field("FastBackup", &T::FastBackup), Field("CbtUsage", &T::CbtUsage));
PROTECTION_TABLE(ForensicConfiguration, Field("DumpType", &T::DumpType),
                 Field("AddRunningProcessesSnapshot", &T::AddRunningProcessesSnapshot));
PROTECTION_TABLE(OzmiBackupConfiguration, Field("MsSqlTruncateLogs", &T::MsSqlTruncateLogs));
PROTECTION_TABLE(VMPowerManagementConfiguration, Field("PowerOffBeforeStart", &T::PowerOffBeforeStart),
                 Field("PowerOnAfterFinish", &T::PowerOnAfterFinish));
PROTECTION_TABLE(OneClickRecoveryConfiguration, Field("Enabled", &T::Enabled), Field("Credentials", &T::Credentials));
PROTECTION_TABLE(DiskRestoreConfiguration, Field("EnableResizeFromTapes", &T::EnableResizeFromTapes));

PROTECTION_TABLE(CompressionLevelConfiguration, Field("Level", &T::Level));
PROTECTION_TABLE(FileSecurityConfiguration, Field("PreserveSecuritySettings", &T::PreserveSecuritySettings));
PROTECTION_TABLE(ArchiveFileSecurityConfiguration, Field("CommonSecurityConfiguration", &T::CommonSecurityConfiguration),
                 Field("StoreAsDecrypted", &T::StoreAsDecrypted));
PROTECTION_TABLE(ArchiveSplittingConfiguration, Field("SplitSize", &T::SplitSize));
PROTECTION_TABLE(FtpConnectionConfiguration, Field("ConnectionMode", &T::ConnectionMode),
                 Field("ServerCommandPort", &T::ServerCommandPort));
PROTECTION_TABLE(EjectingRules, Field("EjectMediaIfSuccessfull", &T::EjectMediaIfSuccessfull),
                 Field("EjectFullMedia", &T::EjectFullMedia));
PROTECTION_TABLE(BackupCatalogingConfiguration, Field("IsEnabled", &T::IsEnabled));
PROTECTION_TABLE(TapeDevice, Field("ID", &T::ID), Field("Name", &T::Name));
PROTECTION_TABLE(MultistreamingOptions, Field("SegmentSize", &T::SegmentSize),
                 Field("MemoryCacheSize", &T::MemoryCacheSize));
PROTECTION_TABLE(MultiplexingOptions, Field("StreamsPerDrive", &T::StreamsPerDrive), Field("Token", &T::Token));

PROTECTION_TABLE(ExclusionsInfo, Field("ExcludeHidden", &T::ExcludeHidden), Field("ExcludeSystem", &T::ExcludeSystem),
                 Field("ExclusionMasks", &T::ExclusionMasks), Field("InclusionMasks", &T::InclusionMasks));
PROTECTION_TABLE(CdpConfiguration, Field("Processes", &T::Processes), Field("Files", &T::Files));
PROTECTION_TABLE(MediaComponentsConfiguration, Field("Components", &T::Components));

PROTECTION_TABLE(AdditionalBackupConfiguration, Field("OverwriteDataOnTape", &T::OverwriteDataOnTape),
                 Field("AskForFirstMedia", &T::AskForFirstMedia), Field("ResetArchiveBit", &T::ResetArchiveBit),
                 Field("SyntheticBackup", &T::SyntheticBackup), Field("WakeOnLan", &T::WakeOnLan),
                 Field("DismountMedia", &T::DismountMedia), Field("MediaSelectionRule", &T::MediaSelectionRule),
                 Field("DisableDedupeAtSource", &T::DisableDedupeAtSource),
                 Field("RebootAfterOperation", &T::RebootAfterOperation),
                 Field("DeleteOldSlicesDuringBackup", &T::DeleteOldSlicesDuringBackup),
                 Field("FtpConfiguration", &T::FtpConfiguration),
                 Field("SaveSoftwareRaidConfiguration", &T::SaveSoftwareRaidConfiguration),
                 Field("BackupMountPointContent", &T::BackupMountPointContent),
                 Field("MediaEjectingRules", &T::MediaEjectingRules),
                 Field("FixedDriveBehaviorOnRemovable", &T::FixedDriveBehaviorOnRemovable),
                 Field("PreserveTapesPosition", &T::PreserveTapesPosition),
                 Field("WeeklyBackupDay", &T::WeeklyBackupDay), Field("BackupConsolidation", &T::BackupConsolidation),
                 Field("BackupValidation", &T::BackupValidation),
                 Field("InheritArchiveSecurity", &T::InheritArchiveSecurity));
PROTECTION_TABLE(DiskBackupConfiguration, Field("SectorBySector", &T::SectorBySector),
                 Field("CacheFSMeta", &T::CacheFSMeta), Field("ApplicationsToProtect", &T::ApplicationsToProtect),
                 Field("Express", &T::Express), Field("ForensicData", &T::ForensicData),
                 Field("OneClickRecovery", &T::OneClickRecovery), Field("RebootSysinfo", &T::RebootSysinfo));
PROTECTION_TABLE(TapeBackupConfiguration, Field("TapeSet", &T::TapeSet),
                 Field("OverwriteDataOnTape", &T::OverwriteDataOnTape),
                 Field("PreserveTapesPosition", &T::PreserveTapesPosition), Field("Devices", &T::Devices),
                 Field("Multistreaming", &T::Multistreaming), Field("Multiplexing", &T::Multiplexing));
PROTECTION_TABLE(SimultaneousBackupsConfiguration, Field("SimultaneousBackupsNumber", &T::SimultaneousBackupsNumber));

PROTECTION_TABLE(BackupConfiguration, Field("EventTrace", &T::EventTrace), Field("Notification", &T::Notification),
                 Field("ArchiveProtection", &T::ArchiveProtection), Field("PrePostCommands", &T::PrePostCommands),
                 Field("PrePostDataCommands", &T::PrePostDataCommands),
                 Field("FileLevelBackupSnapshot", &T::FileLevelBackupSnapshot), Field("Volumes", &T::Volumes),
                 Field("CompressionLevel", &T::CompressionLevel), Field("BackupPriority", &T::BackupPriority),
                 Field("DiskSpeed", &T::DiskSpeed), Field("NetworkSpeed", &T::NetworkSpeed),
                 Field("IncrementalBackup", &T::IncrementalBackup), Field("ArchiveSplitting", &T::ArchiveSplitting),
                 Field("FilesSecurity", &T::FilesSecurity), Field("MediaConfiguration", &T::MediaConfiguration),
                 Field("ErrorHandling", &T::ErrorHandling), Field("IntermediateLocation", &T::IntermediateLocation),
                 Field("TaskStartConditions", &T::TaskStartConditions),
                 Field("TaskFailureHandling", &T::TaskFailureHandling), Field("Exclusions", &T::Exclusions),
                 Field("Additional", &T::Additional), Field("SnapshotStorage", &T::SnapshotStorage),
                 Field("LvmSnapshots", &T::LvmSnapshots), Field("SimultaneousBackups", &T::SimultaneousBackups),
                 Field("DisasterRecoveryPlan", &T::DisasterRecoveryPlan),
                 Field("BackupCataloging", &T::BackupCataloging), Field("DiskBackup", &T::DiskBackup),
                 Field("CentralizedSimultaneousBackups", &T::CentralizedSimultaneousBackups),
                 Field("VMBackup", &T::VMBackup), Field("OzmiBackup", &T::OzmiBackup), Field("Alerts", &T::Alerts),
                 Field("ArchiveFormat", &T::ArchiveFormat), Field("Tapes", &T::Tapes),
                 Field("Scheduling", &T::Scheduling), Field("Notarized", &T::Notarized),
                 Field("TaskExecutionWindow", &T::TaskExecutionWindow),
                 Field("TaskExecutionWindowEx", &T::TaskExecutionWindowEx), Field("Cdp", &T::Cdp),
                 Field("MultiStreamingCount", &T::MultiStreamingCount));

#undef PROTECTION_TABLE

namespace ConfigurationManagement {

// The writers write the table's fields into the object the caller opened; serializer errors
// pass through with the opened objects ended. The readers read them from the node the caller
// entered, each field in its own catch of Common::Error, so a missing or failing field keeps
// what it held; a vector is emptied once its "vector" node is entered, and an element made for
// an "item" starts at the record's defaults (a preset at priority 3, speed mode 0 and value 100).
#define PROTECTION_STREAMS(Type)                                                                     \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value);  \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value)

PROTECTION_STREAMS(CommandConfiguration);
PROTECTION_STREAMS(PrePostCommandConfiguration);
PROTECTION_STREAMS(PriorityConfiguration);
PROTECTION_STREAMS(SpeedConfiguration);
PROTECTION_STREAMS(SchedulingConfiguration);
PROTECTION_STREAMS(TaskExecutionWindowConfiguration);
PROTECTION_STREAMS(TaskExecutionWindowTimetableItem);
PROTECTION_STREAMS(TaskExecutionWindowPreset);
PROTECTION_STREAMS(TaskExecutionWindowConfigurationEx);
PROTECTION_STREAMS(TraceConfiguration);
PROTECTION_STREAMS(SnmpTraceConfiguration);
PROTECTION_STREAMS(EventTraceConfiguration);
PROTECTION_STREAMS(CommonNotifyConfiguration);
PROTECTION_STREAMS(NoBackupForXDaysAlert);
PROTECTION_STREAMS(AlertsConfiguration);
PROTECTION_STREAMS(ErrorConfiguration);
PROTECTION_STREAMS(BackupErrorConfiguration);
PROTECTION_STREAMS(VMSnapshotConfiguration);
PROTECTION_STREAMS(VMBackupConfiguration);
PROTECTION_STREAMS(SchedulerTaskFailureHandling);
PROTECTION_STREAMS(SchedulerTaskStartConditions);
PROTECTION_STREAMS(ArchiveProtectionConfiguration);
PROTECTION_STREAMS(IntermediateLocationConfiguration);
PROTECTION_STREAMS(RebootSysinfoConfiguration);
PROTECTION_STREAMS(NotificationConfiguration);
PROTECTION_STREAMS(EmailNotifyConfiguration);
PROTECTION_STREAMS(DisasterRecoveryPlanConfiguration);
PROTECTION_STREAMS(SnapshotStorageConfiguration);
PROTECTION_STREAMS(LvmSnapshotsConfiguration);
PROTECTION_STREAMS(VolumeConfiguration);
PROTECTION_STREAMS(FileLevelBackupSnapshotConfiguration);
PROTECTION_STREAMS(IncrementalBackupConfiguration);
PROTECTION_STREAMS(ForensicConfiguration);
PROTECTION_STREAMS(OzmiBackupConfiguration);
PROTECTION_STREAMS(OneClickRecoveryConfiguration);
PROTECTION_STREAMS(CompressionLevelConfiguration);
PROTECTION_STREAMS(FileSecurityConfiguration);
PROTECTION_STREAMS(ArchiveFileSecurityConfiguration);
PROTECTION_STREAMS(ArchiveSplittingConfiguration);
PROTECTION_STREAMS(FtpConnectionConfiguration);
PROTECTION_STREAMS(EjectingRules);
PROTECTION_STREAMS(BackupCatalogingConfiguration);
PROTECTION_STREAMS(TapeDevice);
PROTECTION_STREAMS(MultistreamingOptions);
PROTECTION_STREAMS(MultiplexingOptions);
PROTECTION_STREAMS(ExclusionsInfo);
PROTECTION_STREAMS(CdpConfiguration);
PROTECTION_STREAMS(MediaComponentsConfiguration);
PROTECTION_STREAMS(AdditionalBackupConfiguration);
PROTECTION_STREAMS(DiskBackupConfiguration);
PROTECTION_STREAMS(TapeBackupConfiguration);
PROTECTION_STREAMS(SimultaneousBackupsConfiguration);
// The 39 options in place: a missing or failing option keeps what it held, nothing is reset
// first.
PROTECTION_STREAMS(BackupConfiguration);

#undef PROTECTION_STREAMS

// Written only: the fields into the object the caller opened, with their table.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer,
                                      const VMPowerManagementConfiguration& value);
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const DiskRestoreConfiguration& value);

}  // namespace ConfigurationManagement

namespace Core {

// "optional_type" {"is_null", "value" (u32, no module) only when not null}, into the object
// the caller opened for the field; serializer errors pass through.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Optional<uint32_t>& value);

}  // namespace Core
