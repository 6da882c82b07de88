// The rows of the object-model deserializer's fuzz target: row 0 is the sample record of
// lyx_deserializer_property.h, the others every record with a field table, read from "Root"
// and written back through the tables; rows 6 to 10 the data classes, viewed and read through
// every getter; 11 to 13 the activity origin, the activity time period and the user; 14 the
// archive event; 15 to 20 the schedule and its value types; 21 to 27 the virtual machine
// records; 28 and 29 the operation result and the backup operation result, viewed as data classes;
// 30 to 33 the conversion-to-VM settings, their trigger record, a backup kind and the archive
// validation settings; 34 to 60 the protection configuration records; 61 and 62 the backup
// plan's target set and one of its sources; 63 to 65 the backup scheme, the staging rules and
// the staging configuration; 66 to 91 the protection configuration's snapshot, volume,
// archive-file, transfer, media and tape records, exclusions, continuous protection, media
// components, the additional, disk, tape and simultaneous-backup options and the backup
// configuration; 92 and 93 the backup plan and a single stage; 94 to 120 the command
// requests, protection records, step description and environment, disk activity details,
// specific protection parameters, shell and staging data viewed as data classes, and the
// staging run type; 121 to 154 the replication data classes, viewed as data classes; 155 to 175
// the VM hardware descriptions, the replication options, the one-click recovery activation pair
// and the last-slice conversion data viewed as data classes; 176 a replicating plan's protection
// parameters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/generated/activity_common.h"
#include "enterprise/generated/archive_event_common.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/generated/backup_set_common.h"
#include "enterprise/generated/backup_scheme_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/scripts_common.h"
#include "enterprise/generated/security_manager_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/generated/user_common.h"
#include "enterprise/generated/migration_common.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/generated/schedule_common_polytypes.h"
#include "enterprise/generated/staging_common.h"
#include "fuzz/data_object_rows.h"
#include "fuzz/lyx_deserializer_property.h"

namespace LyxDeserializerFuzz {

// Reads a T from "Root" of `unit`, writes it, reads that again and writes it again: only
// Common::Error may leave the first read, reading leaves the unit as it was, the two values
// read and the two written byte forms must be equal. False with the reason in `why` otherwise.
template <typename T>
bool TableRowAgrees(const Lyx::View::Unit& unit, std::string& why) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  Lyx::ByteArray before;
  // The byte form has to be taken before the read, as afterwards there would be nothing to compare
  // with. The unit is const here, but constness alone does not show that a read leaves its content
  // as it was.
  Lyx::Util::UnitToBinary(unit, before);
  // Starts with T's default values. When the read throws, it may be filled in part, and it is
  // dropped without being compared.
  T first;
  try {
    Lyx::Serialization::DeserializeFromUnit(unit, first, factory);
  } catch (const Common::Error&) {
    // An input the reader refuses says nothing against it, so the row agrees. Only Common::Error
    // is caught; an exception of another type leaves this function and LLVMFuzzerTestOneInput,
    // which catches nothing either, and ends the run. The check for an unchanged unit below is
    // reached only after a read that succeeds.
    return true;
  }
  Lyx::ByteArray after;
  Lyx::Util::UnitToBinary(unit, after);
  // Whatever the read did to the unit counts, as far as it shows in the byte form, even when the
  // values in first are right.
  if (after != before) {
    why = "reading changed the unit";
    return false;
  }
  Lyx::ByteArray written;
  // A fresh value and not a copy of first, so that a field the writer drops cannot go unnoticed.
  // With Sample, a Count of 5 that was not written either makes the read below fail or leaves the
  // default 0 here, and 0 differs from 5 in the comparison.
  T second;
  // The error that was accepted above is a failure here. first came out of a read that succeeded,
  // so the writer has to be able to write it and the reader to take that back. One try covers four
  // calls (build the unit, write its bytes, parse them, read the record), so the reason gives the
  // error code but not which call threw.
  try {
    // What SerializeToUnit returns is a temporary that lives until the end of this statement, long
    // enough to be turned into bytes. The second read starts from those bytes and not from this
    // unit, so a value that the byte form does not carry is lost here and found by the comparison
    // below.
    Lyx::Util::UnitToBinary(*Lyx::Serialization::SerializeToUnit(first, factory), written);
    const std::unique_ptr<Lyx::Construction::Unit> again = Lyx::Util::UnitFromBinary(written, factory);
    Lyx::Serialization::DeserializeFromUnit(*again, second, factory);
  } catch (const Common::Error& e) {
    why = "the record read does not write and read: code " + std::to_string(e.GetCode());
    return false;
  }
  // T has to offer operator== and a default constructor for this function. What counts as equal is
  // up to each type: Sample compares Ratio by its bits, so a NaN that came from the input does not
  // fail the row.
  if (!(second == first)) {
    why = "the record written and read again differs";
    return false;
  }
  // The second write is needed because == sees only what the type compares. A member the
  // comparison leaves out, or a list of properties written in a changing order, can pass the value
  // check and still change the bytes. This write stands outside the try, so an error thrown here
  // leaves the function instead of becoming a reason in why.
  Lyx::ByteArray rewritten;
  Lyx::Util::UnitToBinary(*Lyx::Serialization::SerializeToUnit(second, factory), rewritten);
  // Only the two written forms are compared, not the input's own. An accepted input does not have
  // to look the way the writer would write it, but from the first write on the form has to stay
  // the same.
  if (rewritten != written) {
    why = "the record written again has another byte form";
    return false;
  }
  return true;
}

// The rows run from 0 to 176, so this is the highest row plus one, and the two have to change
// together. A case 177 added without raising the count is not reached, because a remainder of 177
// is at most 176. The count also has to fit in one byte, since one byte picks the row.
inline constexpr uint8_t kRowCount = 177;

// Byte 0 picks the row (modulo the row count); the rest is a unit byte form.
inline bool RowAgrees(const uint8_t* data, size_t size, std::string& why) {
  // The row byte is read next, so an empty input has to leave first; it counts as agreeing. An
  // input of one byte goes on, with an empty byte array for the unit.
  if (size == 0) return true;
  // Byte 23 gives row 23, and so does 200, as 200 % 177 = 23; bytes 177 to 255 wrap to rows 0 to
  // 78. Raising the count leaves inputs that start with a byte below 177 on their row but moves
  // the wrapped ones: 200 % 178 = 22. Renumbering the cases below makes stored inputs run against
  // other records.
  const uint8_t row = data[0] % kRowCount;
  std::unique_ptr<Lyx::Construction::Unit> unit;
  try {
    // Takes what follows the row byte: an input of 5 bytes gives 4. The unit is built without
    // regard to the row, so the same bytes can be tried on another record by changing byte 0
    // alone.
    unit = Lyx::Util::UnitFromBinary(Lyx::ByteArray(data + 1, data + size), Lyx::GetDefaultUnitFactory());
  } catch (const Common::Error&) {
    return true;
  }
  // The cases below dereference the pointer or hand it on, so a null result ends here as
  // agreement.
  if (unit == nullptr) return true;
  // Table rows borrow the unit by reference. View rows take it over by std::move, after which the
  // local pointer must not be used; that holds because each case returns at once and none runs on
  // into the next. The helper follows from how the type is read: TableRowAgrees goes through its
  // field table, ViewRowAgrees through its getters.
  switch (row) {
    case 0:
      return TableRowAgrees<Sample>(*unit, why);
    case 1:
      return TableRowAgrees<Core::Scripts::Dto::Script>(*unit, why);
    case 2:
      return TableRowAgrees<Common::TimePeriod>(*unit, why);
    // The cases go from 2 to 4: row 3 has no label and is taken by the default at the end. Giving
    // 3 to another record would leave the certificate without a row.
    case 4:
      return TableRowAgrees<Common::Credentials>(*unit, why);
    case 5:
      return TableRowAgrees<AccessManagement::Logon>(*unit, why);
    // The view rows hand the unit over instead of lending it. Only the pointer moves; the unit
    // itself is neither copied nor rebuilt.
    case 6:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::ItemProgressKey>(std::move(unit), why);
    // The same type that fuzz/item_progress_news_row.h views to work out which calls the callback
    // should get, so this row tries the getters on which that expectation rests.
    case 7:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::ItemProgress>(std::move(unit), why);
    case 8:
      return DataObjectRows::ViewRowAgrees<Vesk::Backup::ItemInfo>(std::move(unit), why);
    case 9:
      return DataObjectRows::ViewRowAgrees<Vesk::Backup::PersistentData>(std::move(unit), why);
    case 10:
      return DataObjectRows::ViewRowAgrees<Vesk::Backup::BackupCommandDescription>(std::move(unit), why);
    case 11:
      return TableRowAgrees<Vum::ActivityOrigin>(*unit, why);
    case 12:
      return TableRowAgrees<Vum::ActivityTimePeriod>(*unit, why);
    case 13:
      return TableRowAgrees<Core::User>(*unit, why);
    case 14:
      return TableRowAgrees<NRV::ArchiveEventInfo>(*unit, why);
    case 15:
      return TableRowAgrees<ScheduleManagement::Schedule>(*unit, why);
    case 16:
      return TableRowAgrees<ScheduleManagement::TimeIntervalCondition>(*unit, why);
    case 17:
      return TableRowAgrees<ScheduleManagement::RepeatDuringDay>(*unit, why);
    case 18:
      return TableRowAgrees<ScheduleManagement::TimeDistributionParameters>(*unit, why);
    case 19:
      return TableRowAgrees<ScheduleManagement::Date>(*unit, why);
    case 20:
      return TableRowAgrees<ScheduleManagement::TimeOfDay>(*unit, why);
    case 21:
      return TableRowAgrees<MigrationManagement::VMConfiguration>(*unit, why);
    case 22:
      return TableRowAgrees<MigrationManagement::NetworkAdapter>(*unit, why);
    case 23:
      return TableRowAgrees<MigrationManagement::VMDisk>(*unit, why);
    case 24:
      return TableRowAgrees<MigrationManagement::NetworkSettings>(*unit, why);
    case 25:
      return TableRowAgrees<MigrationManagement::VMVolume>(*unit, why);
    case 26:
      return TableRowAgrees<MigrationManagement::VMDiskMetadata>(*unit, why);
    case 27:
      return TableRowAgrees<MigrationManagement::VMDiskMetadataKey>(*unit, why);
    // Two view rows between table rows, so a neighbouring case is no guide to the helper a new one
    // needs. Rows 11 to 27 and 30 to 93 go through TableRowAgrees.
    case 28:
      return DataObjectRows::ViewRowAgrees<NRV::OperationResult>(std::move(unit), why);
    case 29:
      return DataObjectRows::ViewRowAgrees<NRV::BackupOperationResult>(std::move(unit), why);
    case 30:
      return TableRowAgrees<PolicyManagement::ConversionToVMInfo>(*unit, why);
    case 31:
      return TableRowAgrees<PolicyManagement::StartupEvents>(*unit, why);
    case 32:
      return TableRowAgrees<PolicyManagement::BackupKind>(*unit, why);
    case 33:
      return TableRowAgrees<PolicyManagement::ArchiveValidationInfo>(*unit, why);
    case 34:
      return TableRowAgrees<ConfigurationManagement::CommandConfiguration>(*unit, why);
    case 35:
      return TableRowAgrees<ConfigurationManagement::PrePostCommandConfiguration>(*unit, why);
    case 36:
      return TableRowAgrees<ConfigurationManagement::PriorityConfiguration>(*unit, why);
    case 37:
      return TableRowAgrees<ConfigurationManagement::SpeedConfiguration>(*unit, why);
    case 38:
      return TableRowAgrees<ConfigurationManagement::SchedulingConfiguration>(*unit, why);
    case 39:
      return TableRowAgrees<ConfigurationManagement::TaskExecutionWindowConfiguration>(*unit, why);
    case 40:
      return TableRowAgrees<ConfigurationManagement::TaskExecutionWindowTimetableItem>(*unit, why);
    case 41:
      return TableRowAgrees<ConfigurationManagement::TaskExecutionWindowPreset>(*unit, why);
    case 42:
      return TableRowAgrees<ConfigurationManagement::TaskExecutionWindowConfigurationEx>(*unit, why);
    case 43:
      return TableRowAgrees<ConfigurationManagement::TraceConfiguration>(*unit, why);
    case 44:
      return TableRowAgrees<ConfigurationManagement::SnmpTraceConfiguration>(*unit, why);
    case 45:
      return TableRowAgrees<ConfigurationManagement::EventTraceConfiguration>(*unit, why);
    case 46:
      return TableRowAgrees<ConfigurationManagement::CommonNotifyConfiguration>(*unit, why);
    case 47:
      return TableRowAgrees<ConfigurationManagement::NoBackupForXDaysAlert>(*unit, why);
    case 48:
      return TableRowAgrees<ConfigurationManagement::AlertsConfiguration>(*unit, why);
    case 49:
      return TableRowAgrees<ConfigurationManagement::ErrorConfiguration>(*unit, why);
    case 50:
      return TableRowAgrees<ConfigurationManagement::BackupErrorConfiguration>(*unit, why);
    case 51:
      return TableRowAgrees<ConfigurationManagement::VMSnapshotConfiguration>(*unit, why);
    case 52:
      return TableRowAgrees<ConfigurationManagement::VMBackupConfiguration>(*unit, why);
    case 53:
      return TableRowAgrees<ConfigurationManagement::SchedulerTaskFailureHandling>(*unit, why);
    case 54:
      return TableRowAgrees<ConfigurationManagement::SchedulerTaskStartConditions>(*unit, why);
    case 55:
      return TableRowAgrees<ConfigurationManagement::ArchiveProtectionConfiguration>(*unit, why);
    case 56:
      return TableRowAgrees<ConfigurationManagement::IntermediateLocationConfiguration>(*unit, why);
    case 57:
      return TableRowAgrees<ConfigurationManagement::RebootSysinfoConfiguration>(*unit, why);
    case 58:
      return TableRowAgrees<ConfigurationManagement::NotificationConfiguration>(*unit, why);
    case 59:
      return TableRowAgrees<ConfigurationManagement::EmailNotifyConfiguration>(*unit, why);
    case 60:
      return TableRowAgrees<ConfigurationManagement::DisasterRecoveryPlanConfiguration>(*unit, why);
    // The namespace does not tell the helper either: Vesk::Dto records are read through their
    // tables in rows 61 to 65, 92 and 93, but viewed in rows 6, 7, 101 to 107, 114 and 115.
    case 61:
      return TableRowAgrees<Vesk::Dto::BackupSet>(*unit, why);
    case 62:
      return TableRowAgrees<Vesk::Dto::BackupSource>(*unit, why);
    case 63:
      return TableRowAgrees<Vesk::Dto::BackupScheme>(*unit, why);
    case 64:
      return TableRowAgrees<Vesk::Dto::StagingRules>(*unit, why);
    case 65:
      return TableRowAgrees<Vesk::Dto::StagingConfiguration>(*unit, why);
    case 66:
      return TableRowAgrees<ConfigurationManagement::SnapshotStorageConfiguration>(*unit, why);
    case 67:
      return TableRowAgrees<ConfigurationManagement::LvmSnapshotsConfiguration>(*unit, why);
    case 68:
      return TableRowAgrees<ConfigurationManagement::VolumeConfiguration>(*unit, why);
    case 69:
      return TableRowAgrees<ConfigurationManagement::FileLevelBackupSnapshotConfiguration>(*unit, why);
    case 70:
      return TableRowAgrees<ConfigurationManagement::IncrementalBackupConfiguration>(*unit, why);
    case 71:
      return TableRowAgrees<ConfigurationManagement::ForensicConfiguration>(*unit, why);
    case 72:
      return TableRowAgrees<ConfigurationManagement::OzmiBackupConfiguration>(*unit, why);
    case 73:
      return TableRowAgrees<ConfigurationManagement::OneClickRecoveryConfiguration>(*unit, why);
    case 74:
      return TableRowAgrees<ConfigurationManagement::CompressionLevelConfiguration>(*unit, why);
    case 75:
      return TableRowAgrees<ConfigurationManagement::FileSecurityConfiguration>(*unit, why);
    case 76:
      return TableRowAgrees<ConfigurationManagement::ArchiveFileSecurityConfiguration>(*unit, why);
    case 77:
      return TableRowAgrees<ConfigurationManagement::ArchiveSplittingConfiguration>(*unit, why);
    case 78:
      return TableRowAgrees<ConfigurationManagement::FtpConnectionConfiguration>(*unit, why);
    // The last row with two first bytes: 78 itself and 255, as 255 % 177 = 78. Rows 79 to 176 are
    // each picked by one byte value, so evenly spread first bytes reach the rows up to this one
    // twice as often.
    case 79:
      return TableRowAgrees<ConfigurationManagement::EjectingRules>(*unit, why);
    case 80:
      return TableRowAgrees<ConfigurationManagement::BackupCatalogingConfiguration>(*unit, why);
    case 81:
      return TableRowAgrees<ConfigurationManagement::TapeDevice>(*unit, why);
    case 82:
      return TableRowAgrees<ConfigurationManagement::MultistreamingOptions>(*unit, why);
    case 83:
      return TableRowAgrees<ConfigurationManagement::MultiplexingOptions>(*unit, why);
    case 84:
      return TableRowAgrees<ConfigurationManagement::ExclusionsInfo>(*unit, why);
    case 85:
      return TableRowAgrees<ConfigurationManagement::CdpConfiguration>(*unit, why);
    case 86:
      return TableRowAgrees<ConfigurationManagement::MediaComponentsConfiguration>(*unit, why);
    case 87:
      return TableRowAgrees<ConfigurationManagement::AdditionalBackupConfiguration>(*unit, why);
    case 88:
      return TableRowAgrees<ConfigurationManagement::DiskBackupConfiguration>(*unit, why);
    case 89:
      return TableRowAgrees<ConfigurationManagement::TapeBackupConfiguration>(*unit, why);
    case 90:
      return TableRowAgrees<ConfigurationManagement::SimultaneousBackupsConfiguration>(*unit, why);
    case 91:
      return TableRowAgrees<ConfigurationManagement::BackupConfiguration>(*unit, why);
    case 92:
      return TableRowAgrees<Vesk::Dto::BackupPlan>(*unit, why);
    case 93:
      return TableRowAgrees<Vesk::Dto::Stage>(*unit, why);
    case 94:
      return DataObjectRows::ViewRowAgrees<NRV::PrepareValidationProxyResponse>(std::move(unit), why);
    case 95:
      return DataObjectRows::ViewRowAgrees<NRV::PrepareValidationArgument>(std::move(unit), why);
    case 96:
      return DataObjectRows::ViewRowAgrees<NRV::ReindexArchiveCommand::Request>(std::move(unit), why);
    case 97:
      return DataObjectRows::ViewRowAgrees<NRV::ReindexArchiveCommand::UriSpecifiedRequest>(std::move(unit), why);
    case 98:
      return DataObjectRows::ViewRowAgrees<NRV::ReindexArchiveCommand::NameSpecifiedRequest>(std::move(unit), why);
    case 99:
      return DataObjectRows::ViewRowAgrees<NRV::ReindexArchiveCommand::Response>(std::move(unit), why);
    case 100:
      return DataObjectRows::ViewRowAgrees<NRV::EjectMediaForSlices::Request>(std::move(unit), why);
    case 101:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::BackupFrameData>(std::move(unit), why);
    case 102:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::NextExecutionTime>(std::move(unit), why);
    case 103:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::Protection>(std::move(unit), why);
    case 104:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::CentralizedProtection>(std::move(unit), why);
    case 105:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::AutomaticDeploymentRequest>(std::move(unit), why);
    case 106:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::StepDescription>(std::move(unit), why);
    case 107:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::ProtectionEnvironment>(std::move(unit), why);
    case 108:
      return DataObjectRows::ViewRowAgrees<Vesk::DiskPerformActivityDetails>(std::move(unit), why);
    // Only the qualifier tells this type from the one in row 9, which is
    // Vesk::Backup::PersistentData. Stored inputs for the two start with different bytes, 109 here
    // and 9 there.
    case 109:
      return DataObjectRows::ViewRowAgrees<Vesk::PersistentData>(std::move(unit), why);
    case 110:
      return DataObjectRows::ViewRowAgrees<Vesk::FileRestoreActivityDetails>(std::move(unit), why);
    case 111:
      return DataObjectRows::ViewRowAgrees<Vesk::DiskRestoreActivityDetails>(std::move(unit), why);
    case 112:
      return DataObjectRows::ViewRowAgrees<Vesk::CreateQPVActivityDetails>(std::move(unit), why);
    case 113:
      return DataObjectRows::ViewRowAgrees<Vesk::PartitioningActivityDetails>(std::move(unit), why);
    case 114:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::SpecificProtectionParameters>(std::move(unit), why);
    case 115:
      return DataObjectRows::ViewRowAgrees<Vesk::Dto::FactoryConfigurationParameters>(std::move(unit), why);
    case 116:
      return DataObjectRows::ViewRowAgrees<Shell::CommandParameters>(std::move(unit), why);
    case 117:
      return DataObjectRows::ViewRowAgrees<Shell::CommandResult>(std::move(unit), why);
    case 118:
      return DataObjectRows::ViewRowAgrees<Staging::Request>(std::move(unit), why);
    case 119:
      return DataObjectRows::ViewRowAgrees<Staging::Response>(std::move(unit), why);
    // The only table row from 94 to 176, so the unit is passed by reference and not moved. The
    // type is also named without the Staging qualifier that the two rows before it use.
    case 120:
      return TableRowAgrees<StagingRunType>(*unit, why);
    case 121:
      return DataObjectRows::ViewRowAgrees<Replication::FileInfo>(std::move(unit), why);
    case 122:
      return DataObjectRows::ViewRowAgrees<Replication::DiskType>(std::move(unit), why);
    case 123:
      return DataObjectRows::ViewRowAgrees<Replication::DiskChange>(std::move(unit), why);
    case 124:
      return DataObjectRows::ViewRowAgrees<Replication::MachineInformation>(std::move(unit), why);
    case 125:
      return DataObjectRows::ViewRowAgrees<Replication::HostParameters>(std::move(unit), why);
    case 126:
      return DataObjectRows::ViewRowAgrees<Replication::HostedMachine>(std::move(unit), why);
    case 127:
      return DataObjectRows::ViewRowAgrees<Replication::DestinationHost>(std::move(unit), why);
    case 128:
      return DataObjectRows::ViewRowAgrees<Replication::DestinationSettings>(std::move(unit), why);
    case 129:
      return DataObjectRows::ViewRowAgrees<Replication::NewDestinationSettings>(std::move(unit), why);
    case 130:
      return DataObjectRows::ViewRowAgrees<Replication::ExistingDestinationSettings>(std::move(unit), why);
    case 131:
      return DataObjectRows::ViewRowAgrees<Replication::RemoteTransportOptions>(std::move(unit), why);
    case 132:
      return DataObjectRows::ViewRowAgrees<Replication::ReplicateConfiguration>(std::move(unit), why);
    case 133:
      return DataObjectRows::ViewRowAgrees<Replication::ReplicateRequest>(std::move(unit), why);
    case 134:
      return DataObjectRows::ViewRowAgrees<Replication::ReplicateResponse>(std::move(unit), why);
    case 135:
      return DataObjectRows::ViewRowAgrees<Replication::FallbackConfiguration>(std::move(unit), why);
    case 136:
      return DataObjectRows::ViewRowAgrees<Replication::Fallback>(std::move(unit), why);
    case 137:
      return DataObjectRows::ViewRowAgrees<Replication::FallbackRequest>(std::move(unit), why);
    case 138:
      return DataObjectRows::ViewRowAgrees<Replication::FallbackResponse>(std::move(unit), why);
    case 139:
      return DataObjectRows::ViewRowAgrees<Replication::FailoverConfiguration>(std::move(unit), why);
    case 140:
      return DataObjectRows::ViewRowAgrees<Replication::HostAccess>(std::move(unit), why);
    case 141:
      return DataObjectRows::ViewRowAgrees<Replication::FailoverRequest>(std::move(unit), why);
    case 142:
      return DataObjectRows::ViewRowAgrees<Replication::FailoverResponse>(std::move(unit), why);
    case 143:
      return DataObjectRows::ViewRowAgrees<Replication::StopFailoverRequest>(std::move(unit), why);
    case 144:
      return DataObjectRows::ViewRowAgrees<Replication::StopFailoverResponse>(std::move(unit), why);
    case 145:
      return DataObjectRows::ViewRowAgrees<Replication::RestoreConfiguration>(std::move(unit), why);
    case 146:
      return DataObjectRows::ViewRowAgrees<Replication::Restoration>(std::move(unit), why);
    case 147:
      return DataObjectRows::ViewRowAgrees<Replication::RestoreRequest>(std::move(unit), why);
    case 148:
      return DataObjectRows::ViewRowAgrees<Replication::RestoreResponse>(std::move(unit), why);
    case 149:
      return DataObjectRows::ViewRowAgrees<Replication::VMParameters>(std::move(unit), why);
    case 150:
      return DataObjectRows::ViewRowAgrees<Replication::MappingSubject>(std::move(unit), why);
    case 151:
      return DataObjectRows::ViewRowAgrees<Replication::MappedVM>(std::move(unit), why);
    case 152:
      return DataObjectRows::ViewRowAgrees<Replication::MappingResult>(std::move(unit), why);
    case 153:
      return DataObjectRows::ViewRowAgrees<Replication::StopReplicaTestRequest>(std::move(unit), why);
    case 154:
      return DataObjectRows::ViewRowAgrees<Replication::StopReplicaTestResponse>(std::move(unit), why);
    // Shares its last name with row 22, MigrationManagement::NetworkAdapter, but that one goes
    // through a field table and this one is viewed, so neither row stands in for the other.
    case 155:
      return DataObjectRows::ViewRowAgrees<VM::NetworkAdapter>(std::move(unit), why);
    case 156:
      return DataObjectRows::ViewRowAgrees<VM::DiskInfo>(std::move(unit), why);
    case 157:
      return DataObjectRows::ViewRowAgrees<VM::NetworkSecurityGroup>(std::move(unit), why);
    case 158:
      return DataObjectRows::ViewRowAgrees<VM::Subnet>(std::move(unit), why);
    case 159:
      return DataObjectRows::ViewRowAgrees<VM::PublicIPAddress>(std::move(unit), why);
    case 160:
      return DataObjectRows::ViewRowAgrees<VM::IPConfiguration>(std::move(unit), why);
    case 161:
      return DataObjectRows::ViewRowAgrees<VM::AzureNetworkAdapter>(std::move(unit), why);
    case 162:
      return DataObjectRows::ViewRowAgrees<VM::AzureDiskInfo>(std::move(unit), why);
    case 163:
      return DataObjectRows::ViewRowAgrees<VM::HardwareSettings>(std::move(unit), why);
    case 164:
      return DataObjectRows::ViewRowAgrees<Replication::Options>(std::move(unit), why);
    case 165:
      return DataObjectRows::ViewRowAgrees<HRL::ZELM::ZelmActivationRequest>(std::move(unit), why);
    case 166:
      return DataObjectRows::ViewRowAgrees<HRL::ZELM::ZelmActivationResponse>(std::move(unit), why);
    case 167:
      return DataObjectRows::ViewRowAgrees<MigrationManagement::Commands::ArchiveDescription>(std::move(unit), why);
    case 168:
      return DataObjectRows::ViewRowAgrees<MigrationManagement::Commands::ConversionToVMAction>(std::move(unit), why);
    case 169:
      return DataObjectRows::ViewRowAgrees<MigrationManagement::Commands::ConvertLastSliceParameters>(
          std::move(unit), why);
    case 170:
      return DataObjectRows::ViewRowAgrees<MigrationManagement::Commands::RemoteConvertLastSliceParameters>(
          std::move(unit), why);
    case 171:
      return DataObjectRows::ViewRowAgrees<MigrationManagement::Commands::ArchiveDetails>(std::move(unit), why);
    case 172:
      return DataObjectRows::ViewRowAgrees<MigrationManagement::Commands::RestoreDetails>(std::move(unit), why);
    case 173:
      return DataObjectRows::ViewRowAgrees<MigrationManagement::Commands::ConvertDetails>(std::move(unit), why);
    case 174:
      return DataObjectRows::ViewRowAgrees<MigrationManagement::Commands::ConvertLastSliceDetails>(
          std::move(unit), why);
    case 175:
      return DataObjectRows::ViewRowAgrees<MigrationManagement::Commands::BackupDetails>(std::move(unit), why);
    // The highest row, reached by byte 176 alone. A further record would take case 177 and raise
    // kRowCount to 178; byte 177, which wraps to row 0 now, would then pick the new row.
    case 176:
      return DataObjectRows::ViewRowAgrees<Replication::ProtectionParameters>(std::move(unit), why);
    // Only row 3 arrives here, since the modulo keeps the row below 177 and the other values have
    // a case each. If kRowCount is raised without a new case, the added number lands here too and
    // runs the certificate row with no sign that its own record was not tried.
    default:
      // This row depends on the obscurer settings that LLVMFuzzerInitialize prepares before the
      // first input, as the certificate's key is obscured when it is written. Another program that
      // calls RowAgrees has to provide such settings as well, or a Common::Error from the write
      // makes the row fail with its code in why.
      return TableRowAgrees<SecurityManagement::X509Certificate>(*unit, why);
  }
}

}  // namespace LyxDeserializerFuzz
