// What the round-trip tests of the records share: the unit factory, the trip through the byte
// form, the comparison of field values, the fixture, and the filled records that several of
// them build on.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/generated/migration_common.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/generated/schedule_common.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"

namespace RoundTripTest {

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

inline UnitPtr ThroughBytes(const Lyx::View::Unit& unit) {
  Lyx::ByteArray bytes;
  Lyx::Util::UnitToBinary(unit, bytes);
  return Lyx::Util::UnitFromBinary(bytes, Factory());
}

// Fields compare by value; schedule members by class and fields, never by pointer.
template <typename X>
inline bool Same(const X& a, const X& b) {
  return ScheduleManagement::Detail::SameValue(a, b);
}
// Shared units by content.
inline bool Same(const Vesk::Dto::SharedUnit& a, const Vesk::Dto::SharedUnit& b) {
  return Serialization::MemberValue<Vesk::Dto::SharedUnit>::Equal(a, b);
}

// Items and units by content, never by pointer.
inline bool Same(const std::shared_ptr<const Vesk::Qeb::Item>& a, const std::shared_ptr<const Vesk::Qeb::Item>& b) {
  return Serialization::MemberValue<std::shared_ptr<const Vesk::Qeb::Item>>::Equal(a, b);
}
inline bool Same(const std::vector<std::shared_ptr<const Vesk::Qeb::Item>>& a,
          const std::vector<std::shared_ptr<const Vesk::Qeb::Item>>& b) {
  return Serialization::MemberValue<std::vector<std::shared_ptr<const Vesk::Qeb::Item>>>::Equal(a, b);
}
// Post actions by their units' content.
inline bool Same(const Vesk::Dto::Action& a, const Vesk::Dto::Action& b) {
  return Serialization::MemberValue<Vesk::Dto::Action>::Equal(a, b);
}

// The checks of one row, made from a filled value and a sentinel that differs in every field.
struct Row {
  const char* name;
  std::vector<std::string> fields;
  // A failing field fails the whole read, which keeps the sentinel.
  bool reads_whole = false;
  // Writes the filled value, hands its unit to `change`, reads it into the sentinel through
  // the byte form and returns, per field, whether it holds the filled value (else whether it
  // kept the sentinel's: 'f' filled, 's' sentinel, '?' neither).
  std::function<std::string(const std::function<void(Lyx::Construction::Unit&)>& change)> read_after;
};

template <typename T>
Row MakeRow(const char* name, T filled, T sentinel) {
  Row row{name, {}, Serialization::ReadsWhole<T>, {}};
  std::apply([&](const auto&... field) { (row.fields.push_back(field.Key), ...); },
             Serialization::Table<T>::kFields);
  row.read_after = [filled, sentinel](const std::function<void(Lyx::Construction::Unit&)>& change) {
    UnitPtr unit = Lyx::Serialization::SerializeToUnit(filled, Factory());
    change(*unit);
    UnitPtr read_unit = ThroughBytes(*unit);
    T read = sentinel;
    try {
      Lyx::Serialization::DeserializeFromUnit(*read_unit, read, Factory());
    } catch (const Common::Error&) {
      // Only a table that reads whole passes a field's failure on; the marks show what it kept.
    }
    std::string marks;
    std::apply(
        [&](const auto&... field) {
          ((marks += Same(read.*field.Pointer, filled.*field.Pointer)       ? 'f'
                     : Same(read.*field.Pointer, sentinel.*field.Pointer) ? 's'
                                                                      : '?'),
           ...);
        },
        Serialization::Table<T>::kFields);
    return marks;
  };
  return row;
}

// The record types whose rows are instantiated in files of their own, a group a file, so that
// no one file compiles every record's writer and reader: round_trip_test.cpp declares them
// (ROUND_TRIP_EXTERN_ROW) and each round_trip_rows_*_test.cpp instantiates its group
// (ROUND_TRIP_ROW). A type of a new row needs no entry here.
#define ROUND_TRIP_BASIC_TYPES(X) \
  X(Core::Scripts::Dto::Script) \
  X(Common::TimePeriod) \
  X(SecurityManagement::X509Certificate) \
  X(Vum::ActivityOrigin) \
  X(Vum::ActivityTimePeriod) \
  X(Core::User) \
  X(Common::Credentials) \
  X(AccessManagement::Logon) \
  X(NRV::ArchiveEventInfo) \
  X(ScheduleManagement::TimeOfDay) \
  X(ScheduleManagement::Date) \
  X(ScheduleManagement::RepeatDuringDay) \
  X(ScheduleManagement::TimeDistributionParameters) \
  X(ScheduleManagement::TimeIntervalCondition) \
  X(ScheduleManagement::Schedule) \
  X(MigrationManagement::VMVolume) \
  X(MigrationManagement::VMDiskMetadataKey) \
  X(MigrationManagement::VMDiskMetadata) \
  X(MigrationManagement::VMDisk) \
  X(MigrationManagement::NetworkAdapter) \
  X(MigrationManagement::NetworkSettings) \
  X(MigrationManagement::VMConfiguration) \
  X(PolicyManagement::BackupKind) \
  X(PolicyManagement::StartupEvents) \
  X(PolicyManagement::ConversionToVMInfo) \
  X(PolicyManagement::ArchiveValidationInfo)
#define ROUND_TRIP_CONFIGURATION_TYPES(X) \
  X(ConfigurationManagement::CommandConfiguration) \
  X(ConfigurationManagement::PrePostCommandConfiguration) \
  X(ConfigurationManagement::PriorityConfiguration) \
  X(ConfigurationManagement::SpeedConfiguration) \
  X(ConfigurationManagement::SchedulingConfiguration) \
  X(ConfigurationManagement::TaskExecutionWindowConfiguration) \
  X(ConfigurationManagement::TaskExecutionWindowTimetableItem) \
  X(ConfigurationManagement::TaskExecutionWindowPreset) \
  X(ConfigurationManagement::TaskExecutionWindowConfigurationEx) \
  X(ConfigurationManagement::TraceConfiguration) \
  X(ConfigurationManagement::SnmpTraceConfiguration) \
  X(ConfigurationManagement::EventTraceConfiguration) \
  X(ConfigurationManagement::CommonNotifyConfiguration) \
  X(ConfigurationManagement::NoBackupForXDaysAlert) \
  X(ConfigurationManagement::AlertsConfiguration) \
  X(ConfigurationManagement::ErrorConfiguration) \
  X(ConfigurationManagement::BackupErrorConfiguration) \
  X(ConfigurationManagement::VMSnapshotConfiguration) \
  X(ConfigurationManagement::VMBackupConfiguration) \
  X(ConfigurationManagement::SchedulerTaskFailureHandling) \
  X(ConfigurationManagement::SchedulerTaskStartConditions) \
  X(ConfigurationManagement::ArchiveProtectionConfiguration) \
  X(ConfigurationManagement::IntermediateLocationConfiguration) \
  X(ConfigurationManagement::RebootSysinfoConfiguration) \
  X(ConfigurationManagement::NotificationConfiguration) \
  X(ConfigurationManagement::EmailNotifyConfiguration)
#define ROUND_TRIP_OPTIONS_TYPES(X) \
  X(ConfigurationManagement::DisasterRecoveryPlanConfiguration) \
  X(ConfigurationManagement::SnapshotStorageConfiguration) \
  X(ConfigurationManagement::LvmSnapshotsConfiguration) \
  X(ConfigurationManagement::VolumeConfiguration) \
  X(ConfigurationManagement::FileLevelBackupSnapshotConfiguration) \
  X(ConfigurationManagement::IncrementalBackupConfiguration) \
  X(ConfigurationManagement::ForensicConfiguration) \
  X(ConfigurationManagement::OzmiBackupConfiguration) \
  X(ConfigurationManagement::OneClickRecoveryConfiguration) \
  X(ConfigurationManagement::CompressionLevelConfiguration) \
  X(ConfigurationManagement::FileSecurityConfiguration) \
  X(ConfigurationManagement::ArchiveFileSecurityConfiguration) \
  X(ConfigurationManagement::ArchiveSplittingConfiguration) \
  X(ConfigurationManagement::FtpConnectionConfiguration) \
  X(ConfigurationManagement::EjectingRules) \
  X(ConfigurationManagement::BackupCatalogingConfiguration) \
  X(ConfigurationManagement::TapeDevice) \
  X(ConfigurationManagement::MultistreamingOptions) \
  X(ConfigurationManagement::MultiplexingOptions) \
  X(ConfigurationManagement::ExclusionsInfo) \
  X(ConfigurationManagement::CdpConfiguration) \
  X(ConfigurationManagement::MediaComponentsConfiguration) \
  X(ConfigurationManagement::AdditionalBackupConfiguration) \
  X(ConfigurationManagement::DiskBackupConfiguration) \
  X(ConfigurationManagement::TapeBackupConfiguration) \
  X(ConfigurationManagement::SimultaneousBackupsConfiguration) \
  X(ConfigurationManagement::BackupConfiguration)
#define ROUND_TRIP_STAGE_TYPES(X) \
  X(Vesk::Dto::BackupSet) \
  X(Vesk::Dto::BackupSource) \
  X(Vesk::Dto::BackupScheme) \
  X(Vesk::Dto::StagingRules) \
  X(Vesk::Dto::StagingConfiguration) \
  X(Vesk::Dto::Stage)
#define ROUND_TRIP_PLAN_TYPES(X) X(Vesk::Dto::BackupPlan)
#define ROUND_TRIP_ROW(T) template Row MakeRow<T>(const char* name, T filled, T sentinel);
#define ROUND_TRIP_EXTERN_ROW(T) extern template Row MakeRow<T>(const char* name, T filled, T sentinel);

// A GUID whose first byte is `n`, the rest zero.
Common::Guid GuidNumber(uint8_t n);

// Filled records (and sentinels, `filled` false), defined beside the rows of their types.
namespace Protection {
ConfigurationManagement::ArchiveProtectionConfiguration ArchiveProtection(bool filled);
ConfigurationManagement::BackupConfiguration Options(bool filled);
}  // namespace Protection
namespace Target {
Vesk::Dto::BackupSet Set(bool filled);
}  // namespace Target
namespace Scheme {
Vesk::Dto::SharedUnit Parameters(uint32_t level);
Vesk::Dto::StagingConfiguration Configuration(bool filled);
}  // namespace Scheme
namespace Route {
Vesk::Dto::Stage Stage(bool filled);
}  // namespace Route
MigrationManagement::VMConfiguration FilledConfiguration();
PolicyManagement::ConversionToVMInfo FilledConversion();

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { SerializeTest::UseTestObscurerSettings(); }
};

}  // namespace RoundTripTest
