// The protection configuration's records and type records.
#include "enterprise/generated/protection_configuration_common.h"

#include <array>

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kLogonRecord = Serialization::MakeTypeRecord("Connectivity::Logon");
const Serialization::FieldMetaInfoMap kLogonFieldTraits({
    {"User", {{"Obscured", Serialization::kNilValue, ""}}},
    {"Password", {{"Obscured", Serialization::kNilValue, ""}}},
});

// Built in this order after the logon's record and traits, destroyed in reverse at unload.
const std::array<Serialization::MetaInfo, 123> kTypeRecords = {
    kLogonRecord,
    Serialization::MakeTypeRecord("ConfigurationManagement::TraceConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::SnmpTraceConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::EventTraceConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::CommonNotifyConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::RebootSysinfoConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ErrorConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::EmailNotifyConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::NotificationConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::DisasterRecoveryPlanConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ArchiveProtectionConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::CompressionLevelConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::BackupErrorConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::FileSecurityConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ArchiveFileSecurityConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::PriorityConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::SnapshotStorageConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::LvmSnapshotsConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VolumeConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::IntermediateLocationConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::IncrementalBackupConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ArchiveSplittingConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::MediaComponentsConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::FtpConnectionConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::EjectingRules"),
    Serialization::MakeTypeRecord("ConfigurationManagement::AdditionalBackupConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::AdditionalRestoreConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VMPowerManagementConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::SpeedConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::CommandConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::PrePostCommandConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::FileLevelBackupSnapshotConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::SchedulerTaskStartConditions"),
    Serialization::MakeTypeRecord("ConfigurationManagement::SchedulerTaskFailureHandling"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ExclusionsInfo"),
    Serialization::MakeTypeRecord("ConfigurationManagement::InitialSeedingConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ProxyServerConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::GeneralOnlineBackupConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::OnlineBackupConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::SimultaneousBackupsConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::BackupCatalogingConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ForensicConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::OneClickRecoveryConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::DiskBackupConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VMSnapshotConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VMBackupConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::OzmiBackupConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::NoBackupForXDaysAlert"),
    Serialization::MakeTypeRecord("ConfigurationManagement::AlertsConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::TapeDevice"),
    Serialization::MakeTypeRecord("ConfigurationManagement::MultistreamingOptions"),
    Serialization::MakeTypeRecord("ConfigurationManagement::MultiplexingOptions"),
    Serialization::MakeTypeRecord("ConfigurationManagement::TapeBackupConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::SchedulingConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::TaskExecutionWindowConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::TaskExecutionWindowPreset"),
    Serialization::MakeTypeRecord("ConfigurationManagement::TaskExecutionWindowTimetableItem"),
    Serialization::MakeTypeRecord("ConfigurationManagement::TaskExecutionWindowConfigurationEx"),
    Serialization::MakeTypeRecord("ConfigurationManagement::CdpConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::BackupConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::DiskRestoreConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::FileRestoreConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::RestoreConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::BehaviorConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ProtectionConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::RetentionsConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::GeneralProtectionConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::GeneralConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::SyncConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::WolProxyConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::CustomerExperienceConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::CentralizedConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::MachineManagementConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::SimultaneousBackupsLimitsConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ManagedMachineConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::StorageServerConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::IwroReportingConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::IwroConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ApplianceDeploymentParams"),
    Serialization::MakeTypeRecord("ConfigurationManagement::InstanceBinding"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ApplianceBindingParams"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ApplianceDeploymentConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ApplianceBindingConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VMwareEsxConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VMwareEsxRegistry"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VMCentralizedConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VMConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::HciConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::HciRegistry"),
    Serialization::MakeTypeRecord("ConfigurationManagement::HciVmConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ScaleConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ScaleRegistry"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ScaleVmConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::OVirtConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::OVirtRegistry"),
    Serialization::MakeTypeRecord("ConfigurationManagement::OVirtVmConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VeilConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VeilRegistry"),
    Serialization::MakeTypeRecord("ConfigurationManagement::VeilVmConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::NutanixConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::NutanixRegistry"),
    Serialization::MakeTypeRecord("ConfigurationManagement::NutanixVmConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::RetentionLimit"),
    Serialization::MakeTypeRecord("ConfigurationManagement::NoCleanupRetentionRules"),
    Serialization::MakeTypeRecord("ConfigurationManagement::SimpleCleanupRetentionRules"),
    Serialization::MakeTypeRecord("ConfigurationManagement::GfsRetentionRules"),
    Serialization::MakeTypeRecord("ConfigurationManagement::RetentionRulesConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::AcceptedAlertsCleanup"),
    Serialization::MakeTypeRecord("ConfigurationManagement::InactiveAlertsAcceptance"),
    Serialization::MakeTypeRecord("ConfigurationManagement::AlertCleanupRules"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ImmediateAlertsNotification"),
    Serialization::MakeTypeRecord("ConfigurationManagement::AlertsReportNotification"),
    Serialization::MakeTypeRecord("ConfigurationManagement::AlertEmailNotification"),
    Serialization::MakeTypeRecord("ConfigurationManagement::AlertTimeBasedOption"),
    Serialization::MakeTypeRecord("ConfigurationManagement::AlertConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::InactivitySettings"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ReplicationConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::DiskManagementConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::UxelConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ConfigurationSavedEventData"),
    Serialization::MakeTypeRecord("ConfigurationManagement::ActivityRetentionConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::CatalogConfiguration"),
    Serialization::MakeTypeRecord("ConfigurationManagement::RestoreWarning"),
};

// The positions in kTypeRecords.
enum Record : size_t {
  kLogon,
  kTraceConfiguration,
  kSnmpTraceConfiguration,
  kEventTraceConfiguration,
  kCommonNotifyConfiguration,
  kRebootSysinfoConfiguration,
  kErrorConfiguration,
  kEmailNotifyConfiguration,
  kNotificationConfiguration,
  kDisasterRecoveryPlanConfiguration,
  kArchiveProtectionConfiguration,
  kCompressionLevelConfiguration,
  kBackupErrorConfiguration,
  kFileSecurityConfiguration,
  kArchiveFileSecurityConfiguration,
  kPriorityConfiguration,
  kSnapshotStorageConfiguration,
  kLvmSnapshotsConfiguration,
  kVolumeConfiguration,
  kIntermediateLocationConfiguration,
  kIncrementalBackupConfiguration,
  kArchiveSplittingConfiguration,
  kMediaComponentsConfiguration,
  kFtpConnectionConfiguration,
  kEjectingRules,
  kAdditionalBackupConfiguration,
  kAdditionalRestoreConfiguration,
  kVMPowerManagementConfiguration,
  kSpeedConfiguration,
  kCommandConfiguration,
  kPrePostCommandConfiguration,
  kFileLevelBackupSnapshotConfiguration,
  kSchedulerTaskStartConditions,
  kSchedulerTaskFailureHandling,
  kExclusionsInfo,
  kInitialSeedingConfiguration,
  kProxyServerConfiguration,
  kGeneralOnlineBackupConfiguration,
  kOnlineBackupConfiguration,
  kSimultaneousBackupsConfiguration,
  kBackupCatalogingConfiguration,
  kForensicConfiguration,
  kOneClickRecoveryConfiguration,
  kDiskBackupConfiguration,
  kVMSnapshotConfiguration,
  kVMBackupConfiguration,
  kOzmiBackupConfiguration,
  kNoBackupForXDaysAlert,
  kAlertsConfiguration,
  kTapeDevice,
  kMultistreamingOptions,
  kMultiplexingOptions,
  kTapeBackupConfiguration,
  kSchedulingConfiguration,
  kTaskExecutionWindowConfiguration,
  kTaskExecutionWindowPreset,
  kTaskExecutionWindowTimetableItem,
  kTaskExecutionWindowConfigurationEx,
  kCdpConfiguration,
  kBackupConfiguration,
  kDiskRestoreConfiguration,
  kFileRestoreConfiguration,
  kRestoreConfiguration,
  kBehaviorConfiguration,
  kProtectionConfiguration,
  kRetentionsConfiguration,
  kGeneralProtectionConfiguration,
  kGeneralConfiguration,
  kSyncConfiguration,
  kWolProxyConfiguration,
  kCustomerExperienceConfiguration,
  kCentralizedConfiguration,
  kMachineManagementConfiguration,
  kSimultaneousBackupsLimitsConfiguration,
  kManagedMachineConfiguration,
  kStorageServerConfiguration,
  kIwroReportingConfiguration,
  kIwroConfiguration,
  kApplianceDeploymentParams,
  kInstanceBinding,
  kApplianceBindingParams,
  kApplianceDeploymentConfiguration,
  kApplianceBindingConfiguration,
  kVMwareEsxConfiguration,
  kVMwareEsxRegistry,
  kVMCentralizedConfiguration,
  kVMConfiguration,
  kHciConfiguration,
  kHciRegistry,
  kHciVmConfiguration,
  kScaleConfiguration,
  kScaleRegistry,
  kScaleVmConfiguration,
  kOVirtConfiguration,
  kOVirtRegistry,
  kOVirtVmConfiguration,
  kVeilConfiguration,
  kVeilRegistry,
  kVeilVmConfiguration,
  kNutanixConfiguration,
  kNutanixRegistry,
  kNutanixVmConfiguration,
  kRetentionLimit,
  kNoCleanupRetentionRules,
  kSimpleCleanupRetentionRules,
  kGfsRetentionRules,
  kRetentionRulesConfiguration,
  kAcceptedAlertsCleanup,
  kInactiveAlertsAcceptance,
  kAlertCleanupRules,
  kImmediateAlertsNotification,
  kAlertsReportNotification,
  kAlertEmailNotification,
  kAlertTimeBasedOption,
  kAlertConfiguration,
  kInactivitySettings,
  kReplicationConfiguration,
  kDiskManagementConfiguration,
  kUxelConfiguration,
  kConfigurationSavedEventData,
  kActivityRetentionConfiguration,
  kCatalogConfiguration,
  kRestoreWarning,
};

}  // namespace

namespace Connectivity {
const Serialization::FieldMetaInfoMap& LogonFieldTraits() { return kLogonFieldTraits; }
}  // namespace Connectivity

std::span<const Serialization::MetaInfo> ConfigurationManagement::TypeRecords() { return kTypeRecords; }

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Connectivity::Logon>() {
  return kTypeRecords[kLogon];
}

#define PROTECTION_META_INFO(Type)                                                           \
  template <>                                                                                \
  const Serialization::MetaInfo& Serialization::GetMetaInfo<ConfigurationManagement::Type>() { \
    return kTypeRecords[k##Type];                                                            \
  }

PROTECTION_META_INFO(TraceConfiguration)
PROTECTION_META_INFO(SnmpTraceConfiguration)
PROTECTION_META_INFO(EventTraceConfiguration)
PROTECTION_META_INFO(CommonNotifyConfiguration)
PROTECTION_META_INFO(RebootSysinfoConfiguration)
PROTECTION_META_INFO(ErrorConfiguration)
PROTECTION_META_INFO(EmailNotifyConfiguration)
PROTECTION_META_INFO(NotificationConfiguration)
PROTECTION_META_INFO(DisasterRecoveryPlanConfiguration)
PROTECTION_META_INFO(ArchiveProtectionConfiguration)
PROTECTION_META_INFO(BackupErrorConfiguration)
PROTECTION_META_INFO(PriorityConfiguration)
PROTECTION_META_INFO(IntermediateLocationConfiguration)
PROTECTION_META_INFO(FtpConnectionConfiguration)
PROTECTION_META_INFO(VMPowerManagementConfiguration)
PROTECTION_META_INFO(SpeedConfiguration)
PROTECTION_META_INFO(CommandConfiguration)
PROTECTION_META_INFO(PrePostCommandConfiguration)
PROTECTION_META_INFO(SchedulerTaskStartConditions)
PROTECTION_META_INFO(SchedulerTaskFailureHandling)
PROTECTION_META_INFO(SimultaneousBackupsConfiguration)
PROTECTION_META_INFO(VMSnapshotConfiguration)
PROTECTION_META_INFO(VMBackupConfiguration)
PROTECTION_META_INFO(NoBackupForXDaysAlert)
PROTECTION_META_INFO(AlertsConfiguration)
PROTECTION_META_INFO(SchedulingConfiguration)
PROTECTION_META_INFO(TaskExecutionWindowConfiguration)
PROTECTION_META_INFO(TaskExecutionWindowPreset)
PROTECTION_META_INFO(TaskExecutionWindowTimetableItem)
PROTECTION_META_INFO(TaskExecutionWindowConfigurationEx)
PROTECTION_META_INFO(BackupConfiguration)
PROTECTION_META_INFO(DiskRestoreConfiguration)
PROTECTION_META_INFO(SnapshotStorageConfiguration)
PROTECTION_META_INFO(LvmSnapshotsConfiguration)
PROTECTION_META_INFO(VolumeConfiguration)
PROTECTION_META_INFO(FileLevelBackupSnapshotConfiguration)
PROTECTION_META_INFO(IncrementalBackupConfiguration)
PROTECTION_META_INFO(ForensicConfiguration)
PROTECTION_META_INFO(OzmiBackupConfiguration)
PROTECTION_META_INFO(OneClickRecoveryConfiguration)
PROTECTION_META_INFO(CompressionLevelConfiguration)
PROTECTION_META_INFO(FileSecurityConfiguration)
PROTECTION_META_INFO(ArchiveFileSecurityConfiguration)
PROTECTION_META_INFO(ArchiveSplittingConfiguration)
PROTECTION_META_INFO(EjectingRules)
PROTECTION_META_INFO(BackupCatalogingConfiguration)
PROTECTION_META_INFO(TapeDevice)
PROTECTION_META_INFO(MultistreamingOptions)
PROTECTION_META_INFO(MultiplexingOptions)
PROTECTION_META_INFO(ExclusionsInfo)
PROTECTION_META_INFO(CdpConfiguration)
PROTECTION_META_INFO(MediaComponentsConfiguration)
PROTECTION_META_INFO(AdditionalBackupConfiguration)
PROTECTION_META_INFO(DiskBackupConfiguration)
PROTECTION_META_INFO(TapeBackupConfiguration)

#undef PROTECTION_META_INFO

namespace ConfigurationManagement {

SERIALIZATION_FIELD_STREAMS(CommandConfiguration)
SERIALIZATION_FIELD_STREAMS(PrePostCommandConfiguration)
SERIALIZATION_FIELD_STREAMS(PriorityConfiguration)
SERIALIZATION_FIELD_STREAMS(SpeedConfiguration)
SERIALIZATION_FIELD_STREAMS(SchedulingConfiguration)
SERIALIZATION_FIELD_STREAMS(TaskExecutionWindowConfiguration)
SERIALIZATION_FIELD_STREAMS(TaskExecutionWindowTimetableItem)
SERIALIZATION_FIELD_STREAMS(TaskExecutionWindowPreset)
SERIALIZATION_FIELD_STREAMS(TaskExecutionWindowConfigurationEx)
SERIALIZATION_FIELD_STREAMS(TraceConfiguration)
SERIALIZATION_FIELD_STREAMS(SnmpTraceConfiguration)
SERIALIZATION_FIELD_STREAMS(EventTraceConfiguration)
SERIALIZATION_FIELD_STREAMS(CommonNotifyConfiguration)
SERIALIZATION_FIELD_STREAMS(NoBackupForXDaysAlert)
SERIALIZATION_FIELD_STREAMS(AlertsConfiguration)
SERIALIZATION_FIELD_STREAMS(ErrorConfiguration)
SERIALIZATION_FIELD_STREAMS(BackupErrorConfiguration)
SERIALIZATION_FIELD_STREAMS(VMSnapshotConfiguration)
SERIALIZATION_FIELD_STREAMS(VMBackupConfiguration)
SERIALIZATION_FIELD_STREAMS(SchedulerTaskFailureHandling)
SERIALIZATION_FIELD_STREAMS(SchedulerTaskStartConditions)
SERIALIZATION_FIELD_STREAMS(ArchiveProtectionConfiguration)
SERIALIZATION_FIELD_STREAMS(IntermediateLocationConfiguration)
SERIALIZATION_FIELD_STREAMS(RebootSysinfoConfiguration)
SERIALIZATION_FIELD_STREAMS(NotificationConfiguration)
SERIALIZATION_FIELD_STREAMS(EmailNotifyConfiguration)
SERIALIZATION_FIELD_STREAMS(DisasterRecoveryPlanConfiguration)
SERIALIZATION_FIELD_STREAMS(SnapshotStorageConfiguration)
SERIALIZATION_FIELD_STREAMS(LvmSnapshotsConfiguration)
SERIALIZATION_FIELD_STREAMS(VolumeConfiguration)
SERIALIZATION_FIELD_STREAMS(FileLevelBackupSnapshotConfiguration)
SERIALIZATION_FIELD_STREAMS(IncrementalBackupConfiguration)
SERIALIZATION_FIELD_STREAMS(ForensicConfiguration)
SERIALIZATION_FIELD_STREAMS(OzmiBackupConfiguration)
SERIALIZATION_FIELD_STREAMS(OneClickRecoveryConfiguration)
SERIALIZATION_FIELD_STREAMS(CompressionLevelConfiguration)
SERIALIZATION_FIELD_STREAMS(FileSecurityConfiguration)
SERIALIZATION_FIELD_STREAMS(ArchiveFileSecurityConfiguration)
SERIALIZATION_FIELD_STREAMS(ArchiveSplittingConfiguration)
SERIALIZATION_FIELD_STREAMS(FtpConnectionConfiguration)
SERIALIZATION_FIELD_STREAMS(EjectingRules)
SERIALIZATION_FIELD_STREAMS(BackupCatalogingConfiguration)
SERIALIZATION_FIELD_STREAMS(TapeDevice)
SERIALIZATION_FIELD_STREAMS(MultistreamingOptions)
SERIALIZATION_FIELD_STREAMS(MultiplexingOptions)
SERIALIZATION_FIELD_STREAMS(ExclusionsInfo)
SERIALIZATION_FIELD_STREAMS(CdpConfiguration)
SERIALIZATION_FIELD_STREAMS(MediaComponentsConfiguration)
SERIALIZATION_FIELD_STREAMS(AdditionalBackupConfiguration)
SERIALIZATION_FIELD_STREAMS(DiskBackupConfiguration)
SERIALIZATION_FIELD_STREAMS(TapeBackupConfiguration)
SERIALIZATION_FIELD_STREAMS(SimultaneousBackupsConfiguration)
SERIALIZATION_FIELD_STREAMS(BackupConfiguration)

Serialization::Serializer& operator<<(Serialization::Serializer& serializer,
                                      const VMPowerManagementConfiguration& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const DiskRestoreConfiguration& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

}  // namespace ConfigurationManagement

Serialization::Serializer& Core::operator<<(Serialization::Serializer& serializer, const Optional<uint32_t>& value) {
  Serialization::WriteOptionalType(serializer, value);
  return serializer;
}
