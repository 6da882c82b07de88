// The conversion-to-VM settings with their trigger record and backup kinds, and the archive
// validation settings, written and read through field tables.
//
//   PolicyManagement::ConversionToVMInfo info;
//   info.CpuCount.Set(2);
//   auto unit = Lyx::Serialization::SerializeToUnit(info, factory);   // "Root", module 11
//
// Nested records of these types are written with the module number 11; the schedule with 7,
// logons and item keys with 1, certificates with 3, network adapters with 17; scalars,
// optionals and containers with 0. Only "VirtualMachineName" carries a field trait
// ("TemplateInstantiation"). Copies share the alarm and condition objects of their schedules
// and nothing else. Records are used by one thread at a time.
#pragma once
#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/migration_common.h"
#include "enterprise/generated/qeb_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/generated/security_manager_common.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/optional.h"

namespace PolicyManagement {

// One kind of backup; both codes are carried as they are.
struct BackupKind {
  uint32_t Type = 0;
  uint32_t Format = 0;
  bool operator==(const BackupKind&) const = default;
};

// After which backups, or by which schedule, a conversion runs.
struct StartupEvents {
  bool AfterFullBackup = false;
  bool AfterIncrementalBackup = false;
  bool AfterDifferentialBackup = false;
  bool AfterTransactionLogsBackup = false;
  bool AfterApplyingRetentionRules = false;
  bool OnSchedule = false;
  ScheduleManagement::Schedule Schedule;
  std::vector<BackupKind> AfterBackups;
  // Schedules compare by the class and fields of their alarms and conditions.
  bool operator==(const StartupEvents&) const = default;
};

// How backups are converted into a virtual machine. The numeric codes are carried as they are;
// the certificates' keys are plain here and obscured in every written form.
struct ConversionToVMInfo {
  StartupEvents Schedule;
  std::u16string TargetHost;
  AccessManagement::Logon TargetHostAccount;
  uint16_t VirtualServerType = 0;
  std::u16string VirtualServerStorage;
  std::u16string VirtualMachineName;
  Core::Optional<uint32_t> CpuCount;
  Core::Optional<uint32_t> MemorySize;
  Core::Optional<std::u16string> VCenterFolder;
  Core::Optional<Common::Credentials> VirtualServerStorageCreds;
  Core::Optional<std::vector<SecurityManagement::X509Certificate>> TargetHostCertificate;
  Core::Optional<std::u16string> VirtualServerHost;
  bool Enabled = false;
  Core::Optional<std::u16string> ResourcePoolID;
  Core::Optional<std::u16string> DisplayedName;
  bool ExactMemorySize = false;
  uint16_t DiskAllocationType = 0;
  std::vector<MigrationManagement::NetworkAdapter> NetworkAdapters;
  std::list<Common::Guid> AgentIDs;
  Vesk::Qeb::ItemKey VirtualServerHostKey;
  std::u16string InfrastructureType;
  bool UseBackupAgent = false;
  uint32_t VirtualServerStorageType = 0;
  Core::Optional<std::u16string> ProjectID;
  Core::Optional<std::u16string> FlavorID;
  Core::Optional<std::u16string> DiskStoragePolicyID;
  Core::Optional<std::u16string> DiskStoragePolicyName;
  bool operator==(const ConversionToVMInfo&) const = default;
};

// When the archive a stage writes is validated, and with which scope.
struct ArchiveValidationInfo {
  bool AfterFullBackup = false;
  bool AfterIncrementalBackup = false;
  bool AfterDifferentialBackup = false;
  bool AfterTransactionLogsBackup = false;
  bool AfterApplyingRetentionRules = false;
  bool OnSchedule = false;
  ScheduleManagement::Schedule ValidationSchedule;
  uint32_t ValidationScope = 0;
  std::vector<BackupKind> AfterBackups;
  bool operator==(const ArchiveValidationInfo&) const = default;
};

}  // namespace PolicyManagement

// "Is" = the qualified type name; read-only, any thread.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<PolicyManagement::BackupKind>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<PolicyManagement::StartupEvents>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<PolicyManagement::ConversionToVMInfo>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<PolicyManagement::ArchiveValidationInfo>();

// Field tables in write order.
template <>
struct Serialization::Table<PolicyManagement::BackupKind> {
  using T = PolicyManagement::BackupKind;
  static constexpr uint64_t kModule = 11;
  static constexpr auto kFields = std::make_tuple(Field("Type", &T::Type), Field("Format", &T::Format));
};

template <>
struct Serialization::Table<PolicyManagement::StartupEvents> {
  using T = PolicyManagement::StartupEvents;
  static constexpr uint64_t kModule = 11;
  static constexpr auto kFields = std::make_tuple(
      Field("AfterFullBackup", &T::AfterFullBackup), Field("AfterIncrementalBackup", &T::AfterIncrementalBackup),
      Field("AfterDifferentialBackup", &T::AfterDifferentialBackup),
      Field("AfterTransactionLogsBackup", &T::AfterTransactionLogsBackup),
      Field("AfterApplyingRetentionRules", &T::AfterApplyingRetentionRules), Field("OnSchedule", &T::OnSchedule),
      Field("Schedule", &T::Schedule), Field("AfterBackups", &T::AfterBackups));
};

template <>
struct Serialization::Table<PolicyManagement::ConversionToVMInfo> {
  using T = PolicyManagement::ConversionToVMInfo;
  static constexpr uint64_t kModule = 11;
  static constexpr auto kFields = std::make_tuple(
      Field("Schedule", &T::Schedule), Field("TargetHost", &T::TargetHost),
      Field("TargetHostAccount", &T::TargetHostAccount), Field("VirtualServerType", &T::VirtualServerType),
      Field("VirtualServerStorage", &T::VirtualServerStorage), Field("VirtualMachineName", &T::VirtualMachineName),
      Field("CpuCount", &T::CpuCount), Field("MemorySize", &T::MemorySize), Field("VCenterFolder", &T::VCenterFolder),
      Field("VirtualServerStorageCreds", &T::VirtualServerStorageCreds),
      Field("TargetHostCertificate", &T::TargetHostCertificate), Field("VirtualServerHost", &T::VirtualServerHost),
      Field("Enabled", &T::Enabled), Field("ResourcePoolID", &T::ResourcePoolID),
      Field("DisplayedName", &T::DisplayedName), Field("ExactMemorySize", &T::ExactMemorySize),
      Field("DiskAllocationType", &T::DiskAllocationType), Field("NetworkAdapters", &T::NetworkAdapters),
      Field("AgentIDs", &T::AgentIDs), Field("VirtualServerHostKey", &T::VirtualServerHostKey),
      Field("InfrastructureType", &T::InfrastructureType), Field("UseBackupAgent", &T::UseBackupAgent),
      Field("VirtualServerStorageType", &T::VirtualServerStorageType), Field("ProjectID", &T::ProjectID),
      Field("FlavorID", &T::FlavorID), Field("DiskStoragePolicyID", &T::DiskStoragePolicyID),
      Field("DiskStoragePolicyName", &T::DiskStoragePolicyName));
  // "VirtualMachineName": {"TemplateInstantiation", nil}.
  static const FieldMetaInfoMap& FieldTraits();
};

template <>
struct Serialization::Table<PolicyManagement::ArchiveValidationInfo> {
  using T = PolicyManagement::ArchiveValidationInfo;
  static constexpr uint64_t kModule = 11;
  static constexpr auto kFields = std::make_tuple(
      Field("AfterFullBackup", &T::AfterFullBackup), Field("AfterIncrementalBackup", &T::AfterIncrementalBackup),
      Field("AfterDifferentialBackup", &T::AfterDifferentialBackup),
      Field("AfterTransactionLogsBackup", &T::AfterTransactionLogsBackup),
      Field("AfterApplyingRetentionRules", &T::AfterApplyingRetentionRules), Field("OnSchedule", &T::OnSchedule),
      Field("ValidationSchedule", &T::ValidationSchedule), Field("ValidationScope", &T::ValidationScope),
      Field("AfterBackups", &T::AfterBackups));
};

namespace PolicyManagement {

// The writers write the table's fields into the object the caller opened; serializer and
// obscurer errors pass through. The readers read them from the node the caller entered, each
// field in its own catch of Common::Error, so a missing or failing field keeps what it held;
// a list is cleared and an optional emptied once its node is entered, and an optional is set
// only once its whole value was read. PrintTo shows the record's unit with passwords and
// certificate keys as "***" (a record that cannot be written prints its error code).
#define POLICY_STREAMS(Type)                                                                          \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value);   \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value);   \
  void PrintTo(const Type& value, std::ostream* out)

POLICY_STREAMS(BackupKind);
POLICY_STREAMS(StartupEvents);
POLICY_STREAMS(ConversionToVMInfo);
POLICY_STREAMS(ArchiveValidationInfo);

#undef POLICY_STREAMS

}  // namespace PolicyManagement
