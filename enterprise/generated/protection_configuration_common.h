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

// The tables of the records in backup_configuration.h are theirs; these two records are
// written only.
#define PROTECTION_TABLE(Type, ...)                                \
  template <>                                                      \
  struct Serialization::Table<ConfigurationManagement::Type> {     \
    using T = ConfigurationManagement::Type;                       \
    static constexpr uint64_t kModule = 57;                        \
    static constexpr auto kFields = std::make_tuple(__VA_ARGS__);  \
  }

PROTECTION_TABLE(VMPowerManagementConfiguration, Field("PowerOffBeforeStart", &T::PowerOffBeforeStart),
                 Field("PowerOnAfterFinish", &T::PowerOnAfterFinish));
PROTECTION_TABLE(DiskRestoreConfiguration, Field("EnableResizeFromTapes", &T::EnableResizeFromTapes));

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
