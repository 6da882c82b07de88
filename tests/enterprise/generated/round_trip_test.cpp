// Every record with a field table, written under "Root" as a unit, through the unit byte form
// and back. Rows are only ever appended.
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
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/activity_common.h"
#include "enterprise/generated/archive_common.h"
#include "enterprise/generated/archive_event_common.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/generated/backup_set_common.h"
#include "enterprise/generated/backup_scheme_common.h"
#include "enterprise/generated/centralized_rules_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/disk_common.h"
#include "enterprise/generated/disk_parameters_common.h"
#include "enterprise/generated/file_parameters_common.h"
#include "enterprise/generated/migration_common.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/generated/schedule_common_polytypes.h"
#include "enterprise/generated/scripts_common.h"
#include "enterprise/generated/security_manager_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/generated/user_common.h"
#include "enterprise/generated/zelm_common.h"
#include "enterprise/nrv/common/operation_result.h"
#include "enterprise/replication/options/replication_options.h"
#include "fuzz/data_object_rows.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/generated/filled_schedule.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/filled_objects.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"

namespace {

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

UnitPtr ThroughBytes(const Lyx::View::Unit& unit) {
  Lyx::ByteArray bytes;
  Lyx::Util::UnitToBinary(unit, bytes);
  return Lyx::Util::UnitFromBinary(bytes, Factory());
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

// Fields compare by value; schedule members by class and fields, never by pointer.
template <typename X>
bool Same(const X& a, const X& b) {
  return ScheduleManagement::Detail::SameValue(a, b);
}
// Shared units by content.
inline bool Same(const Vesk::Dto::SharedUnit& a, const Vesk::Dto::SharedUnit& b) {
  return Serialization::MemberValue<Vesk::Dto::SharedUnit>::Equal(a, b);
}

// Items and units by content, never by pointer.
bool Same(const std::shared_ptr<const Vesk::Qeb::Item>& a, const std::shared_ptr<const Vesk::Qeb::Item>& b) {
  return Serialization::MemberValue<std::shared_ptr<const Vesk::Qeb::Item>>::Equal(a, b);
}
bool Same(const std::vector<std::shared_ptr<const Vesk::Qeb::Item>>& a,
          const std::vector<std::shared_ptr<const Vesk::Qeb::Item>>& b) {
  return Serialization::MemberValue<std::vector<std::shared_ptr<const Vesk::Qeb::Item>>>::Equal(a, b);
}
// Post actions by their units' content.
bool Same(const Vesk::Dto::Action& a, const Vesk::Dto::Action& b) {
  return Serialization::MemberValue<Vesk::Dto::Action>::Equal(a, b);
}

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

// A GUID whose first byte is `n`, the rest zero.
Common::Guid GuidNumber(uint8_t n) {
  std::array<uint8_t, 16> bytes{};
  bytes[0] = n;
  return Common::Guid::FromBytes(bytes);
}

ScheduleManagement::TimeIntervalCondition FilledWindow() {
  ScheduleManagement::TimeIntervalCondition window;
  window.UtcBasedSettings = true;
  window.IntervalInSeconds = 3600;
  window.StartTime = {0, 30, 1};
  window.DaysDisabled = 0x41;
  window.IsInvertedInterval = true;
  return window;
}

ScheduleManagement::TimeIntervalCondition SentinelWindow() {
  ScheduleManagement::TimeIntervalCondition window;
  window.IntervalInSeconds = 9;
  window.StartTime = {9, 9, 9};
  window.DaysDisabled = 9;
  return window;
}

ScheduleManagement::Schedule SentinelSchedule() {
  ScheduleManagement::Schedule schedule;
  schedule.Alarms = {std::make_shared<ScheduleManagement::RebootAlarm>()};
  schedule.Conditions = {std::make_shared<ScheduleManagement::OnceInLifeCondition>()};
  schedule.MaxDelayPeriod = 99;
  schedule.WaitActionType = 99;
  schedule.RetryPeriod = 99;
  schedule.MaxRetries = 99;
  schedule.Unique = false;
  schedule.PreventFromSleeping = true;
  schedule.Type = 99;
  return schedule;
}

MigrationManagement::VMDisk FilledDisk() {
  MigrationManagement::VMDisk disk;
  disk.Index = 1;
  disk.Size = 1ull << 34;
  disk.Type = 2;
  disk.Volumes = {{u"C", 1ull << 33}, {u"D", 5}};
  disk.AllocationType = 1;
  disk.BusNumber = 3;
  disk.DeviceNumber = 4;
  disk.SectorSize = 4096;
  disk.Metadata = {{{"uuid", 5}, {0xab}}, {{"tag", 0}, {}}};
  disk.Storage = u"datastore1";
  disk.IsBoot = true;
  disk.DeleteOnTermination = true;
  disk.StoragePolicyID = u"gold";
  return disk;
}

MigrationManagement::VMDisk SentinelDisk() {
  return {9, 9, 9, {{u"s", 9}}, 9, 9, 9, 9, {{{"s", 9}, {9}}}, u"s", false, false, u"s"};
}

MigrationManagement::NetworkSettings FilledNetwork() {
  return {true, {{2, u"lan", false, {{u"mac", u"00:11"}}}, {}}};
}

MigrationManagement::NetworkSettings SentinelNetwork() { return {false, {{9, u"s", true, {}}}}; }

MigrationManagement::VMConfiguration FilledConfiguration() {
  MigrationManagement::VMConfiguration c;
  c.Type = 5;
  c.Storage = u"datastore1";
  c.Name = u"vm-1";
  c.Memory.Set(1ull << 32);
  c.Processors.Set(4);
  c.Disks = {FilledDisk(), MigrationManagement::VMDisk{}};
  c.TargetUri = u"vsphere://host/dc";
  c.Host.Set(u"esx1");
  c.ExtraConfiguration = {{u"a", u"1"}, {u"b", u""}};
  c.Firmware = 1;
  c.ResourcePoolID.Set(u"pool");
  c.Network = FilledNetwork();
  c.InventoryPath.Set(u"/dc/vm");
  c.ProcessorCores.Set(2);
  c.Version = u"vmx-19";
  c.ProjectID.Set(u"project");
  c.FlavorID.Set(u"m5.large");
  c.ProcessorsMax.Set(8);
  c.CoreThreads.Set(2);
  return c;
}

MigrationManagement::VMConfiguration SentinelConfiguration() {
  MigrationManagement::VMConfiguration c;
  c.Type = 99;
  c.Storage = u"s";
  c.Name = u"s";
  c.Memory.Set(9);
  c.Processors.Set(9);
  c.Disks = {SentinelDisk()};
  c.TargetUri = u"s";
  c.Host.Set(u"s");
  c.ExtraConfiguration = {{u"s", u"s"}};
  c.Firmware = 9;
  c.ResourcePoolID.Set(u"s");
  c.Network = SentinelNetwork();
  c.InventoryPath.Set(u"s");
  c.ProcessorCores.Set(9);
  c.Version = u"s";
  c.ProjectID.Set(u"s");
  c.FlavorID.Set(u"s");
  c.ProcessorsMax.Set(9);
  c.CoreThreads.Set(9);
  return c;
}

PolicyManagement::StartupEvents FilledEvents() {
  return {true, true, true, true, true, true, FilledSchedule::EveryClass(), {{1, 2}, {3, 4}}};
}

PolicyManagement::StartupEvents SentinelEvents() {
  return {false, false, false, false, false, false, SentinelSchedule(), {{9, 9}}};
}

PolicyManagement::ConversionToVMInfo FilledConversion() {
  PolicyManagement::ConversionToVMInfo c;
  c.Schedule = FilledEvents();
  c.TargetHost = u"esx1";
  c.TargetHostAccount = {u"root", u"pw-host"};
  c.VirtualServerType = 65535;
  c.VirtualServerStorage = u"datastore1";
  c.VirtualMachineName = u"vm-replica";
  c.CpuCount.Set(4);
  c.MemorySize.Set(8192);
  c.VCenterFolder.Set(u"/dc/vm");
  c.VirtualServerStorageCreds.Set({u"nas", u"pw-storage"});
  c.TargetHostCertificate.Set({{{0x30, 0x82}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {{0x31}, {}}});
  c.VirtualServerHost.Set(u"vcenter");
  c.Enabled = true;
  c.ResourcePoolID.Set(u"pool");
  c.DisplayedName.Set(u"Nightly");
  c.ExactMemorySize = true;
  c.DiskAllocationType = 2;
  c.NetworkAdapters = {{2, u"lan", false, {{u"mac", u"00:11"}}}, {}};
  c.AgentIDs = {GuidNumber(2), GuidNumber(1), GuidNumber(3)};
  c.VirtualServerHostKey = Vesk::Qeb::ItemKey(u"host-1", "vmwarehost");
  c.InfrastructureType = u"vsphere";
  c.UseBackupAgent = true;
  c.VirtualServerStorageType = 4000000000u;
  c.ProjectID.Set(u"project");
  c.FlavorID.Set(u"m5.large");
  c.DiskStoragePolicyID.Set(u"gold");
  c.DiskStoragePolicyName.Set(u"Gold");
  return c;
}

PolicyManagement::ConversionToVMInfo SentinelConversion() {
  PolicyManagement::ConversionToVMInfo c;
  c.Schedule = SentinelEvents();
  c.TargetHost = u"s";
  c.TargetHostAccount = {u"s", u"s"};
  c.VirtualServerType = 9;
  c.VirtualServerStorage = u"s";
  c.VirtualMachineName = u"s";
  c.CpuCount.Set(9);
  c.MemorySize.Set(9);
  c.VCenterFolder.Set(u"s");
  c.VirtualServerStorageCreds.Set({u"s", u"s"});
  c.TargetHostCertificate.Set({{{0xee}, {0xee}}});
  c.VirtualServerHost.Set(u"s");
  c.ResourcePoolID.Set(u"s");
  c.DisplayedName.Set(u"s");
  c.DiskAllocationType = 9;
  c.NetworkAdapters = {{9, u"s", true, {}}};
  c.AgentIDs = {GuidNumber(0xee)};
  c.VirtualServerHostKey = Vesk::Qeb::ItemKey(u"s", "s");
  c.InfrastructureType = u"s";
  c.VirtualServerStorageType = 9;
  c.ProjectID.Set(u"s");
  c.FlavorID.Set(u"s");
  c.DiskStoragePolicyID.Set(u"s");
  c.DiskStoragePolicyName.Set(u"s");
  return c;
}

PolicyManagement::ArchiveValidationInfo FilledValidation() {
  return {true, true, true, true, true, true, FilledSchedule::EveryClass(), 4294967295u, {{1, 2}, {0, 7}}};
}

PolicyManagement::ArchiveValidationInfo SentinelValidation() {
  return {false, false, false, false, false, false, SentinelSchedule(), 9, {{9, 9}}};
}

// Protection configuration records: each field of a filled one differs from the sentinel's.
namespace Protection {
using namespace ConfigurationManagement;

CommandConfiguration Command(bool filled) {
  return filled ? CommandConfiguration{u"backup.sh", u"--all", u"/opt", false, true}
                : CommandConfiguration{u"s", u"s", u"s", true, false};
}
PrePostCommandConfiguration PrePost(bool filled) {
  return {Command(filled), !filled, Command(filled), filled, filled};
}
TraceConfiguration Trace(bool filled) { return filled ? TraceConfiguration{true, 5, false} : TraceConfiguration{false, 9, true}; }
SnmpTraceConfiguration Snmp(bool filled) {
  return {Trace(filled), filled ? u"10.0.0.1" : u"s", filled ? u"public" : u"s"};
}
EventTraceConfiguration EventTrace(bool filled) { return {Trace(filled), Snmp(filled)}; }
CommonNotifyConfiguration Notify(bool filled) {
  return filled ? CommonNotifyConfiguration{true, 3, u"admins", true, 60} : CommonNotifyConfiguration{false, 9, u"s", false, 9};
}
ErrorConfiguration Error(bool filled) {
  return filled ? ErrorConfiguration{true, true, {1, 30}, 30, true} : ErrorConfiguration{false, false, {9, 9}, 9, false};
}
AccessManagement::Logon Logon(bool filled, const char16_t* user) {
  return filled ? AccessManagement::Logon{user, u"pw-l"} : AccessManagement::Logon{u"s", u"s"};
}
EmailNotifyConfiguration Email(bool filled) {
  if (!filled) {
    return {Notify(false), u"s", true, u"s", 9, Logon(false, u""), true, u"s", 9, Logon(false, u""), 9, u"s", Error(false), 9};
  }
  return {Notify(true), u"agent@example.org", false, u"pop", 995, Logon(true, u"in"), false, u"smtp", 0,
          Logon(true, u"out"), 2, u"Backup", Error(true), 1};
}
PriorityConfiguration Priority(bool filled) { return {filled ? 1u : 9u}; }
SpeedConfiguration Speed(bool filled) { return filled ? SpeedConfiguration{1, 50} : SpeedConfiguration{9, 9}; }
TaskExecutionWindowPreset Preset(bool filled) { return {filled ? "night" : "s", Priority(filled), Speed(filled)}; }
TaskExecutionWindowTimetableItem Item(bool filled) {
  return filled ? TaskExecutionWindowTimetableItem{1, {0, 0, 8}, {0, 30, 17}, "night"}
                : TaskExecutionWindowTimetableItem{9, {9, 9, 9}, {9, 9, 9}, "s"};
}
TaskExecutionWindowConfigurationEx WindowEx(bool filled) {
  if (!filled) return {false, {Preset(false)}, {Item(false)}};
  return {true, {Preset(true), TaskExecutionWindowPreset{}}, {Item(true), TaskExecutionWindowTimetableItem{}}};
}
VMSnapshotConfiguration Snapshot(bool filled) {
  return filled ? VMSnapshotConfiguration{Error(true), false, 1} : VMSnapshotConfiguration{Error(false), true, 9};
}
ArchiveProtectionConfiguration ArchiveProtection(bool filled) {
  ArchiveProtectionConfiguration protection{filled, filled ? 2u : 9u, Logon(filled, u"p"), {}, Logon(filled, u"c")};
  if (filled) protection.PreviousPasswordUrl.Set({u"old", u"pw-o"});
  return protection;
}
SnapshotStorageConfiguration SnapshotStorage(bool filled) {
  return filled ? SnapshotStorageConfiguration{u"/snap", 5, 30, (1ull << 32) + 5}
                : SnapshotStorageConfiguration{u"s", 9, 9, 9};
}
VolumeConfiguration Volumes(bool filled) {
  return filled ? VolumeConfiguration{false, false, true, 0x1ff, true, true, true}
                : VolumeConfiguration{true, true, false, 9, false, false, false};
}
OneClickRecoveryConfiguration OneClickRecovery(bool filled) {
  OneClickRecoveryConfiguration recovery{filled, {}};
  if (filled) recovery.Credentials.Set({u"admin", u"pw-r"});
  return recovery;
}
ExclusionsInfo Exclusions(bool filled) {
  return filled ? ExclusionsInfo{true, true, {u"*.tmp", u""}, {u"*.doc"}} : ExclusionsInfo{false, false, {u"s"}, {u"s"}};
}
CdpConfiguration Cdp(bool filled) {
  return filled ? CdpConfiguration{{u"a.exe", u"b.exe"}, Exclusions(true)} : CdpConfiguration{{u"s"}, Exclusions(false)};
}
MediaComponentsConfiguration Media(bool filled) {
  MediaComponentsConfiguration media;
  media.Components = filled ? std::list<Common::Guid>{GuidNumber(2), GuidNumber(1)} : std::list<Common::Guid>{GuidNumber(0xee)};
  return media;
}
FtpConnectionConfiguration Ftp(bool filled) {
  return filled ? FtpConnectionConfiguration{1, 2121} : FtpConnectionConfiguration{9, 9};
}
AdditionalBackupConfiguration Additional(bool filled) {
  if (!filled) {
    return {false, false, false, false, false, false, 9, false, false, false, Ftp(false), true, false, {},
            true,  true,  9,     false, false, false};
  }
  return {true, true, true, true, true, true, 7, true, true, true, Ftp(true), false, true, Core::Optional<EjectingRules>({true, false}),
          false, false, 6, true, true, true};
}
RebootSysinfoConfiguration Sysinfo(bool filled) {
  return filled ? RebootSysinfoConfiguration{true, 3, u"smb://nas/share", u"strid", u"sysinfo", Logon(true, u"r")}
                : RebootSysinfoConfiguration{false, 9, u"s", u"s", u"s", Logon(false, u"")};
}
DiskBackupConfiguration DiskBackup(bool filled) {
  if (!filled) return {false, false, {"s"}, true, {}, OneClickRecovery(false), Sysinfo(false)};
  return {true, true, {"sql", ""}, false, Core::Optional<ForensicConfiguration>({2, false}), OneClickRecovery(true),
          Sysinfo(true)};
}
TapeBackupConfiguration Tapes(bool filled) {
  if (!filled) return {u"s", false, true, {{"s", "s"}}, {}, {}};
  return {u"weekly", true, false, {{"0x1f", "LTO-9"}, {}}, Core::Optional<MultistreamingOptions>({1ull << 40, 1}),
          Core::Optional<MultiplexingOptions>({65535, "tok"})};
}
BackupConfiguration Options(bool filled) {
  BackupConfiguration c;
  c.EventTrace = EventTrace(filled);
  c.Notification = {Notify(filled), Email(filled)};
  c.ArchiveProtection = ArchiveProtection(filled);
  c.PrePostCommands = PrePost(filled);
  c.PrePostDataCommands = PrePost(filled);
  c.PrePostDataCommands.PreCommands.Command = filled ? u"data.sh" : u"d";
  c.FileLevelBackupSnapshot = {filled ? 2u : 9u};
  c.Volumes = Volumes(filled);
  c.CompressionLevel = {filled ? 5u : 9u};
  c.BackupPriority = Priority(filled);
  c.DiskSpeed = Speed(filled);
  c.NetworkSpeed = filled ? SpeedConfiguration{2, 60} : SpeedConfiguration{8, 8};
  c.IncrementalBackup = filled ? IncrementalBackupConfiguration{false, 2} : IncrementalBackupConfiguration{true, 9};
  c.ArchiveSplitting = {filled ? -4294967296 : 9};
  c.FilesSecurity = {{!filled}, filled};
  c.MediaConfiguration = Media(filled);
  c.ErrorHandling = {Error(filled), filled};
  c.IntermediateLocation = filled ? IntermediateLocationConfiguration{true, u"/staging", 1, Logon(true, u"l"), 2}
                                  : IntermediateLocationConfiguration{false, u"s", 9, Logon(false, u""), 9};
  c.TaskStartConditions = filled ? SchedulerTaskStartConditions{false, true, {2, 10}}
                                 : SchedulerTaskStartConditions{true, false, {9, 9}};
  c.TaskFailureHandling = filled ? SchedulerTaskFailureHandling{false, true, 3, {2, 10}}
                                 : SchedulerTaskFailureHandling{true, false, 9, {9, 9}};
  c.Exclusions = Exclusions(filled);
  c.Additional = Additional(filled);
  c.SnapshotStorage = SnapshotStorage(filled);
  c.LvmSnapshots = {filled};
  c.SimultaneousBackups = {Core::Optional<uint32_t>(filled ? 0 : 9)};
  c.DisasterRecoveryPlan = filled ? DisasterRecoveryPlanConfiguration{true, Email(true), true, u"/drp", Logon(true, u"f")}
                                  : DisasterRecoveryPlanConfiguration{false, Email(false), false, u"s", Logon(false, u"")};
  c.BackupCataloging = {filled};
  c.DiskBackup = DiskBackup(filled);
  c.CentralizedSimultaneousBackups = {filled ? Core::Optional<uint32_t>(5) : Core::Optional<uint32_t>()};
  c.VMBackup = filled ? VMBackupConfiguration{Snapshot(true), true, 1, 2} : VMBackupConfiguration{Snapshot(false), false, 9, 9};
  c.OzmiBackup = {!filled};
  c.Alerts = {{filled, filled ? 0u : 9u}};
  c.ArchiveFormat = filled ? 3 : 9;
  c.Tapes = Tapes(filled);
  c.Scheduling = filled ? SchedulingConfiguration{1, {3, 6}} : SchedulingConfiguration{9, {9, 9}};
  c.Notarized = filled;
  c.TaskExecutionWindow = filled ? TaskExecutionWindowConfiguration{1, {0, 0, 22}, 3600}
                                 : TaskExecutionWindowConfiguration{9, {9, 9, 9}, 9};
  c.TaskExecutionWindowEx = WindowEx(filled);
  if (filled) c.Cdp.Set(Cdp(true));
  c.MultiStreamingCount = Core::Optional<uint32_t>(filled ? 0 : 9);
  return c;
}
}  // namespace Protection

// The backup plan's target: items and option units differ between filled and sentinel.
namespace Target {
std::shared_ptr<const Vesk::Qeb::Item> Item(bool filled) {
  return std::make_shared<Vesk::Qeb::ReadOnlyItem>(
      Vesk::Qeb::ItemKey(filled ? u"C:" : u"s", "volume"), filled ? u"C:" : u"s",
      std::vector<Vesk::Qeb::ItemKey>{Vesk::Qeb::ItemKey(u"disk0", "disk")}, filled ? u"System" : u"s", nullptr);
}
Vesk::Dto::SharedUnit Options(bool filled) {
  return Vesk::Dto::SharedUnit(Factory().CreateDWord(filled ? 3 : 9));
}
Vesk::Dto::BackupSource Source(bool filled) { return {Item(filled), Options(filled)}; }
Vesk::Dto::BackupSet Set(bool filled) {
  if (!filled) return {{Source(false)}, {Item(false)}};
  return {{Source(true), Vesk::Dto::BackupSource{}}, {Item(true), nullptr}};
}
}  // namespace Target
namespace Scheme {
Vesk::Dto::SharedUnit Parameters(uint32_t level) {
  return Vesk::Dto::SharedUnit(SerializeTest::Composite({{"Level", SerializeTest::DWord(level)}}));
}
Vesk::Dto::StagingRules Rule(bool filled) {
  if (!filled) {
    return {false, true, false, SentinelSchedule(), {9, 9}, {9, 99}, 9, 9, false, 9, Core::Optional<uint32_t>(99)};
  }
  return {true, false, true, FilledSchedule::EveryClass(), {2, 30}, {3, 7}, 1ull << 33, 10, true, 2,
          Core::Optional<uint32_t>(5)};
}
Vesk::Dto::StagingConfiguration Configuration(bool filled) {
  if (!filled) {
    return {{Rule(false)}, Core::Optional<ScheduleManagement::TimeIntervalCondition>(SentinelWindow()), false,
            Protection::WindowEx(false)};
  }
  return {{Rule(true), Vesk::Dto::StagingRules{}}, Core::Optional<ScheduleManagement::TimeIntervalCondition>(FilledWindow()),
          true, Protection::WindowEx(true)};
}
}  // namespace Scheme

// A plan's route and its stages: every stage field, the post actions' units among them,
// differs between filled and sentinel.
namespace Route {
Vesk::Dto::Action PostAction(uint32_t cpus) {
  return Vesk::Dto::Action(Lyx::PlainObjectData(
      SerializeTest::With(SerializeTest::Composite({{"CpuCount", SerializeTest::DWord(cpus)}}), "Is",
                          SerializeTest::Str(u"MigrationManagement::Commands::ConversionToVMAction")),
      Factory()));
}
Vesk::Dto::Stage Stage(bool filled) {
  Vesk::Dto::Stage stage;
  if (!filled) {
    stage.LocationUri = stage.ArchiveName = stage.ArchiveDisplayName = stage.ArchiveComments = stage.SliceComments =
        stage.VaultID = u"s";
    stage.LocationUriType = stage.DestinationKind = 9;
    stage.LocationCredentials = Protection::Logon(false, u"s");
    stage.Configuration = Scheme::Configuration(false);
    stage.ValidationOptions.Set(SentinelValidation());
    stage.PostAction = PostAction(9);
    stage.LocationScript.Set(Core::Scripts::Dto::Script{"s", u"s"});
    stage.MultiStreamingCount.Set(99);
    return stage;
  }
  stage.LocationUri = u"smb://nas/backups";
  stage.LocationUriType = 2;
  stage.ArchiveName = u"[Machine]-[Plan]";
  stage.ArchiveDisplayName = u"Nightly";
  stage.ArchiveComments = u"kept";
  stage.SliceComments = u"slice";
  stage.LocationCredentials = Protection::Logon(true, u"b");
  stage.UseProtectionPlanCredentials = false;
  stage.Configuration = Scheme::Configuration(true);
  stage.DestinationKind = 4;
  stage.ValidationOptions.Set(FilledValidation());
  stage.PostAction = PostAction(2);
  stage.LocationScript.Set(Core::Scripts::Dto::Script{"mount", u"/opt/mount.sh"});
  stage.MultiStreamingCount.Set(0);
  return stage;
}
}  // namespace Route

// The whole plan: each of its fields differs between filled and sentinel.
namespace Plan {
Vesk::Dto::DataRoute Route(bool filled) {
  if (!filled) {
    return {{Route::Stage(false)}, Core::Optional<ScheduleManagement::TimeIntervalCondition>(SentinelWindow()),
            Vesk::Dto::SharedUnit(Factory().CreateDWord(9))};
  }
  return {{Route::Stage(true), Vesk::Dto::Stage{}, Route::Stage(false)},
          Core::Optional<ScheduleManagement::TimeIntervalCondition>(FilledWindow()),
          Vesk::Dto::SharedUnit(SerializeTest::Composite({{"SliceSize", SerializeTest::QWord(1ull << 30)}}))};
}
Vesk::Dto::ProtectionOptions Options(bool filled) {
  if (!filled) {
    return {{false, Protection::Logon(false, u"s"), false, u"s"}, Vesk::Dto::SharedUnit(Factory().CreateDWord(9)),
            Protection::Options(false), SentinelConversion()};
  }
  return {{true, Protection::Logon(true, u"a"), true, u"owner"},
          Vesk::Dto::SharedUnit(SerializeTest::Composite({{"Mode", SerializeTest::DWord(2)}})),
          Protection::Options(true), FilledConversion()};
}
Vesk::Dto::BackupPlan Plan(bool filled) {
  if (!filled) {
    return {GuidNumber(0xe0), Target::Set(false), Route(false), Options(false), u"s", 9, 9, u"s", 9, u"s", u"s", 9,
            Vesk::Dto::BackupScheme{9, Scheme::Parameters(9)}, GuidNumber(0xe1), GuidNumber(0xe2)};
  }
  return {GuidNumber(1), Target::Set(true), Route(true), Options(true), u"daily", 1, 2, u"weekly", 3, u"Nightly",
          u"label", 4, Vesk::Dto::BackupScheme{4, Scheme::Parameters(3)}, GuidNumber(2), GuidNumber(3)};
}
}  // namespace Plan

std::vector<Row> Rows() {
  return {
      MakeRow("Core::Scripts::Dto::Script", Core::Scripts::Dto::Script{"echo 1", u"/opt/a.sh"},
              Core::Scripts::Dto::Script{"sentinel", u"sentinel"}),
      MakeRow("Common::TimePeriod", Common::TimePeriod{3, 10}, Common::TimePeriod{9, 99}),
      MakeRow("SecurityManagement::X509Certificate",
              SecurityManagement::X509Certificate{{0x30, 0x82}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
              SecurityManagement::X509Certificate{{0xee}, {0xee}}),
      MakeRow("Vum::ActivityOrigin", Vum::ActivityOrigin{GuidNumber(1), GuidNumber(2)},
              Vum::ActivityOrigin{GuidNumber(0xee), GuidNumber(0xef)}),
      MakeRow("Vum::ActivityTimePeriod", Vum::ActivityTimePeriod{1700000000, 1700000005, -1},
              Vum::ActivityTimePeriod{9, 99, 999}),
      MakeRow("Core::User", Core::User{u"operator", u"S-1-5-21", Core::Optional<bool>(false), GuidNumber(3)},
              Core::User{u"sentinel", u"sentinel", Core::Optional<bool>(true), GuidNumber(0xee)}),
      MakeRow("Common::Credentials", Common::Credentials{u"alice", u"pw-1"}, Common::Credentials{u"s", u"s"}),
      MakeRow("AccessManagement::Logon", AccessManagement::Logon{u"bob", u"pw-2"}, AccessManagement::Logon{u"s", u"s"}),
      MakeRow("NRV::ArchiveEventInfo",
              NRV::ArchiveEventInfo{u"ujep:///a.tib", {u"loc", u"pw-l"}, {u"arc", u"pw-a"}, {{"Kind", u"full"}, {"Size", u"10"}}},
              NRV::ArchiveEventInfo{u"sentinel", {u"s", u"s"}, {u"s", u"s"}, {{"s", u"s"}}}),
      MakeRow("ScheduleManagement::TimeOfDay", ScheduleManagement::TimeOfDay{1, 2, 3},
              ScheduleManagement::TimeOfDay{59, 58, 23}),
      MakeRow("ScheduleManagement::Date", ScheduleManagement::Date{31, 12, 2099}, ScheduleManagement::Date{1, 1, 1}),
      MakeRow("ScheduleManagement::RepeatDuringDay", ScheduleManagement::RepeatDuringDay{600, {1, 2, 3}},
              ScheduleManagement::RepeatDuringDay{9, {9, 9, 9}}),
      MakeRow("ScheduleManagement::TimeDistributionParameters",
              ScheduleManagement::TimeDistributionParameters{true, 60, 2},
              ScheduleManagement::TimeDistributionParameters{false, 9, 9}),
      MakeRow("ScheduleManagement::TimeIntervalCondition", FilledWindow(), SentinelWindow()),
      MakeRow("ScheduleManagement::Schedule", FilledSchedule::EveryClass(), SentinelSchedule()),
      MakeRow("MigrationManagement::VMVolume", MigrationManagement::VMVolume{u"C", 1ull << 33},
              MigrationManagement::VMVolume{u"s", 9}),
      MakeRow("MigrationManagement::VMDiskMetadataKey", MigrationManagement::VMDiskMetadataKey{"uuid", 5},
              MigrationManagement::VMDiskMetadataKey{"s", 9}),
      MakeRow("MigrationManagement::VMDiskMetadata", MigrationManagement::VMDiskMetadata{{"uuid", 5}, {0xab, 0}},
              MigrationManagement::VMDiskMetadata{{"s", 9}, {0xee}}),
      MakeRow("MigrationManagement::VMDisk", FilledDisk(), SentinelDisk()),
      MakeRow("MigrationManagement::NetworkAdapter",
              MigrationManagement::NetworkAdapter{2, u"lan", false, {{u"mac", u"00:11"}, {u"vlan", u"7"}}},
              MigrationManagement::NetworkAdapter{9, u"s", true, {{u"s", u"s"}}}),
      MakeRow("MigrationManagement::NetworkSettings", FilledNetwork(), SentinelNetwork()),
      MakeRow("MigrationManagement::VMConfiguration", FilledConfiguration(), SentinelConfiguration()),
      MakeRow("PolicyManagement::BackupKind", PolicyManagement::BackupKind{1, 4000000000u},
              PolicyManagement::BackupKind{9, 99}),
      MakeRow("PolicyManagement::StartupEvents", FilledEvents(), SentinelEvents()),
      MakeRow("PolicyManagement::ConversionToVMInfo", FilledConversion(), SentinelConversion()),
      MakeRow("PolicyManagement::ArchiveValidationInfo", FilledValidation(), SentinelValidation()),
      MakeRow("ConfigurationManagement::CommandConfiguration", Protection::Command(true), Protection::Command(false)),
      MakeRow("ConfigurationManagement::PrePostCommandConfiguration", Protection::PrePost(true), Protection::PrePost(false)),
      MakeRow("ConfigurationManagement::PriorityConfiguration", Protection::Priority(true), Protection::Priority(false)),
      MakeRow("ConfigurationManagement::SpeedConfiguration", Protection::Speed(true), Protection::Speed(false)),
      MakeRow("ConfigurationManagement::SchedulingConfiguration", ConfigurationManagement::SchedulingConfiguration{1, {3, 6}},
              ConfigurationManagement::SchedulingConfiguration{9, {9, 9}}),
      MakeRow("ConfigurationManagement::TaskExecutionWindowConfiguration",
              ConfigurationManagement::TaskExecutionWindowConfiguration{1, {0, 0, 22}, 3600},
              ConfigurationManagement::TaskExecutionWindowConfiguration{9, {9, 9, 9}, 9}),
      MakeRow("ConfigurationManagement::TaskExecutionWindowTimetableItem", Protection::Item(true), Protection::Item(false)),
      MakeRow("ConfigurationManagement::TaskExecutionWindowPreset", Protection::Preset(true), Protection::Preset(false)),
      MakeRow("ConfigurationManagement::TaskExecutionWindowConfigurationEx", Protection::WindowEx(true),
              Protection::WindowEx(false)),
      MakeRow("ConfigurationManagement::TraceConfiguration", Protection::Trace(true), Protection::Trace(false)),
      MakeRow("ConfigurationManagement::SnmpTraceConfiguration", Protection::Snmp(true), Protection::Snmp(false)),
      MakeRow("ConfigurationManagement::EventTraceConfiguration", Protection::EventTrace(true), Protection::EventTrace(false)),
      MakeRow("ConfigurationManagement::CommonNotifyConfiguration", Protection::Notify(true), Protection::Notify(false)),
      MakeRow("ConfigurationManagement::NoBackupForXDaysAlert", ConfigurationManagement::NoBackupForXDaysAlert{true, 0},
              ConfigurationManagement::NoBackupForXDaysAlert{false, 9}),
      MakeRow("ConfigurationManagement::AlertsConfiguration", ConfigurationManagement::AlertsConfiguration{{true, 0}},
              ConfigurationManagement::AlertsConfiguration{{false, 9}}),
      MakeRow("ConfigurationManagement::ErrorConfiguration", Protection::Error(true), Protection::Error(false)),
      MakeRow("ConfigurationManagement::BackupErrorConfiguration",
              ConfigurationManagement::BackupErrorConfiguration{Protection::Error(true), true},
              ConfigurationManagement::BackupErrorConfiguration{Protection::Error(false), false}),
      MakeRow("ConfigurationManagement::VMSnapshotConfiguration", Protection::Snapshot(true), Protection::Snapshot(false)),
      MakeRow("ConfigurationManagement::VMBackupConfiguration",
              ConfigurationManagement::VMBackupConfiguration{Protection::Snapshot(true), true, 1, 2},
              ConfigurationManagement::VMBackupConfiguration{Protection::Snapshot(false), false, 9, 9}),
      MakeRow("ConfigurationManagement::SchedulerTaskFailureHandling",
              ConfigurationManagement::SchedulerTaskFailureHandling{false, true, 3, {2, 10}},
              ConfigurationManagement::SchedulerTaskFailureHandling{true, false, 9, {9, 9}}),
      MakeRow("ConfigurationManagement::SchedulerTaskStartConditions",
              ConfigurationManagement::SchedulerTaskStartConditions{false, true, {2, 10}},
              ConfigurationManagement::SchedulerTaskStartConditions{true, false, {9, 9}}),
      MakeRow("ConfigurationManagement::ArchiveProtectionConfiguration", Protection::ArchiveProtection(true),
              Protection::ArchiveProtection(false)),
      MakeRow("ConfigurationManagement::IntermediateLocationConfiguration",
              ConfigurationManagement::IntermediateLocationConfiguration{true, u"/staging", 1, Protection::Logon(true, u"l"), 2},
              ConfigurationManagement::IntermediateLocationConfiguration{false, u"s", 9, Protection::Logon(false, u""), 9}),
      MakeRow("ConfigurationManagement::RebootSysinfoConfiguration",
              ConfigurationManagement::RebootSysinfoConfiguration{true, 3, u"smb://nas/share", u"strid", u"sysinfo",
                                                                  Protection::Logon(true, u"r")},
              ConfigurationManagement::RebootSysinfoConfiguration{false, 9, u"s", u"s", u"s", Protection::Logon(false, u"")}),
      MakeRow("ConfigurationManagement::NotificationConfiguration",
              ConfigurationManagement::NotificationConfiguration{Protection::Notify(true), Protection::Email(true)},
              ConfigurationManagement::NotificationConfiguration{Protection::Notify(false), Protection::Email(false)}),
      MakeRow("ConfigurationManagement::EmailNotifyConfiguration", Protection::Email(true), Protection::Email(false)),
      MakeRow("ConfigurationManagement::DisasterRecoveryPlanConfiguration",
              ConfigurationManagement::DisasterRecoveryPlanConfiguration{true, Protection::Email(true), true, u"/drp",
                                                                         Protection::Logon(true, u"f")},
              ConfigurationManagement::DisasterRecoveryPlanConfiguration{false, Protection::Email(false), false, u"s",
                                                                         Protection::Logon(false, u"")}),
      MakeRow("Vesk::Dto::BackupSet", Target::Set(true), Target::Set(false)),
      MakeRow("Vesk::Dto::BackupSource", Target::Source(true), Target::Source(false)),
      MakeRow("Vesk::Dto::BackupScheme", Vesk::Dto::BackupScheme{4, Scheme::Parameters(3)},
              Vesk::Dto::BackupScheme{9, Scheme::Parameters(9)}),
      MakeRow("Vesk::Dto::StagingRules", Scheme::Rule(true), Scheme::Rule(false)),
      MakeRow("Vesk::Dto::StagingConfiguration", Scheme::Configuration(true), Scheme::Configuration(false)),
      MakeRow("ConfigurationManagement::SnapshotStorageConfiguration", Protection::SnapshotStorage(true),
              Protection::SnapshotStorage(false)),
      MakeRow("ConfigurationManagement::LvmSnapshotsConfiguration", ConfigurationManagement::LvmSnapshotsConfiguration{true},
              ConfigurationManagement::LvmSnapshotsConfiguration{false}),
      MakeRow("ConfigurationManagement::VolumeConfiguration", Protection::Volumes(true), Protection::Volumes(false)),
      MakeRow("ConfigurationManagement::FileLevelBackupSnapshotConfiguration",
              ConfigurationManagement::FileLevelBackupSnapshotConfiguration{2},
              ConfigurationManagement::FileLevelBackupSnapshotConfiguration{9}),
      MakeRow("ConfigurationManagement::IncrementalBackupConfiguration",
              ConfigurationManagement::IncrementalBackupConfiguration{false, 2},
              ConfigurationManagement::IncrementalBackupConfiguration{true, 9}),
      MakeRow("ConfigurationManagement::ForensicConfiguration", ConfigurationManagement::ForensicConfiguration{3, false},
              ConfigurationManagement::ForensicConfiguration{9, true}),
      MakeRow("ConfigurationManagement::OzmiBackupConfiguration", ConfigurationManagement::OzmiBackupConfiguration{false},
              ConfigurationManagement::OzmiBackupConfiguration{true}),
      MakeRow("ConfigurationManagement::OneClickRecoveryConfiguration", Protection::OneClickRecovery(true),
              Protection::OneClickRecovery(false)),
      MakeRow("ConfigurationManagement::CompressionLevelConfiguration",
              ConfigurationManagement::CompressionLevelConfiguration{5},
              ConfigurationManagement::CompressionLevelConfiguration{9}),
      MakeRow("ConfigurationManagement::FileSecurityConfiguration", ConfigurationManagement::FileSecurityConfiguration{false},
              ConfigurationManagement::FileSecurityConfiguration{true}),
      MakeRow("ConfigurationManagement::ArchiveFileSecurityConfiguration",
              ConfigurationManagement::ArchiveFileSecurityConfiguration{{false}, true},
              ConfigurationManagement::ArchiveFileSecurityConfiguration{{true}, false}),
      MakeRow("ConfigurationManagement::ArchiveSplittingConfiguration",
              ConfigurationManagement::ArchiveSplittingConfiguration{-4294967296},
              ConfigurationManagement::ArchiveSplittingConfiguration{9}),
      MakeRow("ConfigurationManagement::FtpConnectionConfiguration", Protection::Ftp(true), Protection::Ftp(false)),
      MakeRow("ConfigurationManagement::EjectingRules", ConfigurationManagement::EjectingRules{true, true},
              ConfigurationManagement::EjectingRules{false, false}),
      MakeRow("ConfigurationManagement::BackupCatalogingConfiguration",
              ConfigurationManagement::BackupCatalogingConfiguration{true},
              ConfigurationManagement::BackupCatalogingConfiguration{false}),
      MakeRow("ConfigurationManagement::TapeDevice", ConfigurationManagement::TapeDevice{"0x1f", "LTO-9"},
              ConfigurationManagement::TapeDevice{"s", "s"}),
      MakeRow("ConfigurationManagement::MultistreamingOptions", ConfigurationManagement::MultistreamingOptions{1ull << 40, 1},
              ConfigurationManagement::MultistreamingOptions{9, 9}),
      MakeRow("ConfigurationManagement::MultiplexingOptions", ConfigurationManagement::MultiplexingOptions{65535, "tok"},
              ConfigurationManagement::MultiplexingOptions{9, "s"}),
      MakeRow("ConfigurationManagement::ExclusionsInfo", Protection::Exclusions(true), Protection::Exclusions(false)),
      MakeRow("ConfigurationManagement::CdpConfiguration", Protection::Cdp(true), Protection::Cdp(false)),
      MakeRow("ConfigurationManagement::MediaComponentsConfiguration", Protection::Media(true), Protection::Media(false)),
      MakeRow("ConfigurationManagement::AdditionalBackupConfiguration", Protection::Additional(true),
              Protection::Additional(false)),
      MakeRow("ConfigurationManagement::DiskBackupConfiguration", Protection::DiskBackup(true), Protection::DiskBackup(false)),
      MakeRow("ConfigurationManagement::TapeBackupConfiguration", Protection::Tapes(true), Protection::Tapes(false)),
      MakeRow("ConfigurationManagement::SimultaneousBackupsConfiguration",
              ConfigurationManagement::SimultaneousBackupsConfiguration{Core::Optional<uint32_t>(0)},
              ConfigurationManagement::SimultaneousBackupsConfiguration{Core::Optional<uint32_t>(9)}),
      MakeRow("ConfigurationManagement::BackupConfiguration", Protection::Options(true), Protection::Options(false)),
      MakeRow("Vesk::Dto::Stage", Route::Stage(true), Route::Stage(false)),
      MakeRow("Vesk::Dto::BackupPlan", Plan::Plan(true), Plan::Plan(false)),
  };
}

// The composite the record's fields are properties of: the unit is "Root" itself.
Lyx::Construction::Unit& Fields(Lyx::Construction::Unit& unit) { return unit; }

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { SerializeTest::UseTestObscurerSettings(); }
};

TEST_F(RoundTrip, FilledValuesComeBackWhole) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.read_after([](Lyx::Construction::Unit&) {}), std::string(row.fields.size(), 'f'));
  }
}

TEST_F(RoundTrip, ARemovedFieldKeepsItsValueAndTheRestRead) {
  for (const Row& row : Rows()) {
    for (size_t i = 0; i < row.fields.size(); ++i) {
      SCOPED_TRACE(std::string(row.name) + "." + row.fields[i]);
      std::string expected(row.fields.size(), row.reads_whole ? 's' : 'f');
      expected[i] = 's';
      const Lyx::StaticName name = Lyx::StaticName::Owning(row.fields[i]);
      EXPECT_EQ(row.read_after([&](Lyx::Construction::Unit& unit) { Lyx::Util::RemoveProperty(Fields(unit), name); }),
                expected);
    }
  }
}

TEST_F(RoundTrip, VersionTraitsAndUnknownFieldsAreIgnored) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.read_after([](Lyx::Construction::Unit& unit) {
      Lyx::Construction::Unit& fields = Fields(unit);
      Lyx::Util::AddTrait(fields, Lyx::StaticName("Version"), Factory().CreateQWord(7), Factory());
      Lyx::Util::AddProperty(fields, Lyx::StaticName("Unknown"), Factory().CreateDWord(1), Factory());
      Lyx::Util::AddProperty(fields, Lyx::StaticName("AAA"), Factory().CreateString(u"x"), Factory());
    }),
              std::string(row.fields.size(), 'f'));
  }
}

TEST_F(RoundTrip, OlderTreesWithoutTheLaterFieldsKeepTheirDefaults) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    std::string expected(row.fields.size(), 's');
    if (!row.reads_whole) expected[0] = 'f';
    EXPECT_EQ(row.read_after([&](Lyx::Construction::Unit& unit) {
      for (size_t i = 1; i < row.fields.size(); ++i) {
        Lyx::Util::RemoveProperty(Fields(unit), Lyx::StaticName::Owning(row.fields[i]));
      }
    }),
              expected);
  }
}

TEST_F(RoundTrip, TheUnitCarriesTheTypeRecordAndTheObscuredKey) {
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(
      SecurityManagement::X509Certificate{{0x30}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Factory());
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*unit)),
            " Root (Composite)\n"
            "   [Is (Common::String) = SecurityManagement::X509Certificate]\n"
            "   Body (Blob) Size = 1\n"
            "   Key (Blob) Size = 10\n"
            "     [Obscured (NIL)]\n");
}

// A data class's row: a filled object and its getters' answers as text.
struct ObjectRow {
  const char* name;
  std::function<std::shared_ptr<Lyx::Construction::Unit>()> filled_unit;
  std::function<std::string(const std::shared_ptr<Lyx::Construction::Unit>&)> answers;
};

template <typename T>
ObjectRow MakeObjectRow(const char* name, T (*fill)()) {
  return {name, [fill] { return std::shared_ptr<Lyx::Construction::Unit>(fill().Copy()); },
          [](const std::shared_ptr<Lyx::Construction::Unit>& root) { return DataObjectRows::ViewAnswers<T>(root); }};
}

NRV::OperationResult FilledResult() {
  NRV::OperationResult result(Factory());
  result.SetOperationResult(
      {{u"ArchiveCreated", {u"file:///a.tib", {u"loc", u"pw-l"}, {u"arc", u"pw-a"}, {{"Kind", u"full"}}}},
       {u"SliceCreated", {u"file:///a.tib#1", {}, {}, {{"StreamPath", u"/s/1"}}}}});
  return result;
}

NRV::BackupOperationResult FilledBackupResult() {
  NRV::BackupOperationResult result(Factory());
  result.SetOperationResult({{u"SliceCreated", {u"file:///b.tib", {}, {}, {{"StreamPath", u"/s/2"}}}}});
  result.SetStreamPath(u"/s/2");
  return result;
}

NRV::PrepareValidationArgument FilledValidationArgument() {
  NRV::PrepareValidationArgument argument(Factory());
  argument.SetPlanID(GuidNumber(7));
  argument.SetArchiveName(u"Archive 1");
  argument.SetOwnerID(GuidNumber(8));
  argument.SetLocationUri(u"file:///backups");
  argument.SetLocationCredentials({u"alice", u"pw-l"});
  argument.SetValidateLastSliceOnly(true);
  argument.SetArchiveCredentialsId({u"bob", u"pw-a"});
  return argument;
}

NRV::ReindexArchiveCommand::UriSpecifiedRequest FilledReindexRequest() {
  NRV::ReindexArchiveCommand::UriSpecifiedRequest request(Factory());
  request.SetArchivePassword(u"pw-r");
  request.SetLocationCredentials({u"carol", u"pw-c"});
  request.SetArchiveUri(u"file:///backups/a.tib");
  return request;
}

NRV::EjectMediaForSlices::Request FilledEjectRequest() {
  NRV::EjectMediaForSlices::Request request(Factory());
  request.SetSlicesUri({u"file:///a.tib", u""});
  request.SetCredentials({u"dave", u"pw-d"});
  return request;
}

Vesk::Dto::ProtectionEnvironment FilledEnvironment() {
  Vesk::Dto::ProtectionEnvironment environment(Factory());
  Vesk::Dto::StepDescription step(Factory());
  step.SetStepIndex(7);
  step.SetStepsCount(15);
  environment.SetStepDescription(step);
  return environment;
}

Vesk::Dto::StepDescription FilledStep() { return FilledEnvironment().GetStepDescription(); }

Shell::CommandParameters FilledShell() {
  Shell::CommandParameters parameters(Factory());
  parameters.SetCommand(u"/usr/bin/sync");
  parameters.SetArguments(u"-f /");
  parameters.SetWorkingDirectory(u"/");
  return parameters;
}

Staging::Request FilledStagingRequest() {
  Vesk::Dto::BackupPlan plan;
  plan.ID = GuidNumber(9);
  plan.Name = u"Nightly";
  plan.Target = Target::Set(true);
  Vesk::Dto::Stage stage;
  stage.LocationUri = u"file:///backups";
  stage.LocationCredentials = {u"erin", u"pw-e"};
  stage.Configuration = Scheme::Configuration(true);
  plan.Route.Stages = {stage, Vesk::Dto::Stage{}};
  plan.Options.BackupOptions = Protection::Options(true);
  plan.Scheme = {4, Scheme::Parameters(3)};
  Staging::Request request(Factory());
  request.SetRunType(STAGING_RUN_TYPE_AFTER_BACKUP);
  request.SetBackupPlan(plan);
  return request;
}

// A response as the staging command gives it: two maps, the second with two entries.
Staging::Response FilledStagingResponse() {
  std::unique_ptr<Lyx::Construction::Unit> unit;
  {
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), unit);
    Serialization::ObjectScope root(*s, Serialization::Key("Root", false));
    Serialization::ObjectScope list(*s, Serialization::Key("list", false));
    const std::vector<std::vector<std::pair<std::u16string, std::vector<uint32_t>>>> maps = {
        {{u"file:///a.tib", {3}}}, {{u"", {1, 3}}, {u"b", {}}}};
    for (const auto& map : maps) {
      Serialization::ObjectScope item(*s, Serialization::Key("item", false));
      Serialization::ObjectScope node(*s, Serialization::Key("map", false));
      for (const auto& [text, numbers] : map) {
        Serialization::ObjectScope entry(*s, Serialization::Key("item", false));
        s->Write(Serialization::Key("first", false), text);
        Serialization::ObjectScope second(*s, Serialization::Key("second", false));
        Serialization::ObjectScope set(*s, Serialization::Key("set", false));
        for (uint32_t number : numbers) s->Write(Serialization::Key("item", false), number);
      }
    }
  }
  Staging::Response response(Factory());
  Lyx::Util::AddProperty(response.Branch(), Lyx::StaticName("StageResponses"), std::move(unit), Factory());
  return response;
}

// A new object of a class without setters.
template <typename T>
T Fresh() {
  return T(Factory());
}

Replication::HostParameters FilledHostParameters() {
  Replication::HostParameters parameters(Factory());
  parameters.SetHostIP(u"10.0.0.5");
  parameters.SetHostCredentials({u"root", u"pw-h"});
  return parameters;
}

Replication::HostedMachine FilledMachine() {
  Replication::HostedMachine machine(Factory());
  machine.SetMachineID(GuidNumber(9));
  return machine;
}

// The target host as the replication step makes it: a copy of host parameters, with its ID.
Replication::DestinationHost FilledDestinationHost() {
  Replication::DestinationHost host(
      Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(FilledHostParameters().Copy()), Factory()));
  host.SetHostID(u"host-9");
  return host;
}

Replication::Options FilledOptions() {
  ConfigurationManagement::BackupConfiguration backup = Protection::Options(true);
  Replication::Options options(Factory());
  options.SetCbtUsage(backup.IncrementalBackup.CbtUsage);
  options.SetErrorHandling(backup.ErrorHandling.CommonErrorHandling);
  options.SetEventTrace(backup.EventTrace);
  options.SetNotification(backup.Notification);
  options.SetPrePostCommands(backup.PrePostCommands);
  options.SetRestorePriority(backup.BackupPriority);
  options.SetSimultaneousBackups(backup.SimultaneousBackups);
  options.SetSnapshotConfiguration(backup.VMBackup.Snapshot);
  return options;
}

HRL::ZELM::ZelmActivationRequest FilledZelmRequest() {
  ZelmManagement::OneClickRecoveryConfig config;
  config.ArchiveName = u"Archive 1";
  config.ArchivePassword = u"pw-a";
  config.LocationUri = u"file:///backups";
  config.LocationType = 2;
  config.LocationCredentials = {u"alice", u"pw-l"};
  config.PlanID.Set(GuidNumber(5));
  HRL::ZELM::ZelmActivationRequest request(Factory());
  request.SetIsOcr(true);
  request.SetConfig(config);
  return request;
}

MigrationManagement::Commands::ArchiveDescription FilledArchiveDescription() {
  MigrationManagement::Commands::ArchiveDescription archive(Factory());
  archive.SetLocationUri(u"file:///backups");
  archive.SetLocationCredentials({u"bob", u"pw-l"});
  archive.SetArchiveName(u"Archive 1");
  archive.SetArchivePassword(u"pw-a");
  return archive;
}

MigrationManagement::Commands::ConversionToVMAction FilledConversionAction() {
  MigrationManagement::Commands::ConversionToVMAction action(Factory());
  action.SetParameters(FilledConversion());
  return action;
}

MigrationManagement::Commands::ConvertLastSliceParameters FilledConvertParameters() {
  MigrationManagement::Commands::ConvertLastSliceParameters parameters(Factory());
  parameters.SetArchive(FilledArchiveDescription());
  parameters.SetVM(FilledConfiguration());
  Core::Optional<Common::Credentials> credentials;
  credentials.Set({u"root", u"pw-r"});
  parameters.SetVMAccessCredentials(credentials);
  parameters.SetFlags(0);
  return parameters;
}

MigrationManagement::Commands::RemoteConvertLastSliceParameters FilledRemoteParameters() {
  MigrationManagement::Commands::RemoteConvertLastSliceParameters parameters(Factory());
  parameters.SetArchiveProtection(Protection::ArchiveProtection(true));
  parameters.SetStage(Route::Stage(true));
  return parameters;
}

// The behaviour as the replication step fills it, from a plan's backup options.
Replication::ReplicateConfiguration FilledReplicateConfiguration() {
  Replication::ReplicateConfiguration behavior(Factory());
  behavior.SetOptions(FilledOptions());
  return behavior;
}

Replication::ReplicateRequest FilledReplicateRequest() {
  Replication::ReplicateRequest request(Factory());
  request.SetSource(FilledMachine());
  request.SetTargetHost(FilledDestinationHost());
  request.SetTargetSettings(Replication::NewDestinationSettings(Factory()));
  request.SetBehavior(FilledReplicateConfiguration());
  return request;
}

Replication::ProtectionParameters FilledReplicationParameters() {
  Replication::ProtectionParameters parameters(Factory());
  (void)parameters.GetBackupType();
  (void)parameters.GetTargetSettings();
  return parameters;
}

std::vector<ObjectRow> ObjectRows() {
  return {
      MakeObjectRow("Vesk::Dto::ItemProgressKey", &FilledObjects::Key),
      MakeObjectRow("Vesk::Dto::ItemProgress", &FilledObjects::Progress),
      MakeObjectRow("Vesk::Backup::ItemInfo", +[] { return FilledObjects::Item(u"/home"); }),
      MakeObjectRow("Vesk::Backup::PersistentData", &FilledObjects::Persistent),
      MakeObjectRow("Vesk::Backup::BackupCommandDescription", &FilledObjects::Description),
      MakeObjectRow("NRV::OperationResult", &FilledResult),
      MakeObjectRow("NRV::BackupOperationResult", &FilledBackupResult),
      MakeObjectRow("NRV::PrepareValidationProxyResponse", &Fresh<NRV::PrepareValidationProxyResponse>),
      MakeObjectRow("NRV::PrepareValidationArgument", &FilledValidationArgument),
      MakeObjectRow("NRV::ReindexArchiveCommand::Request", &Fresh<NRV::ReindexArchiveCommand::Request>),
      MakeObjectRow("NRV::ReindexArchiveCommand::UriSpecifiedRequest", &FilledReindexRequest),
      MakeObjectRow("NRV::ReindexArchiveCommand::NameSpecifiedRequest",
                    &Fresh<NRV::ReindexArchiveCommand::NameSpecifiedRequest>),
      MakeObjectRow("NRV::ReindexArchiveCommand::Response", &Fresh<NRV::ReindexArchiveCommand::Response>),
      MakeObjectRow("NRV::EjectMediaForSlices::Request", &FilledEjectRequest),
      MakeObjectRow("Vesk::Dto::BackupFrameData", &Fresh<Vesk::Dto::BackupFrameData>),
      MakeObjectRow("Vesk::Dto::NextExecutionTime", &Fresh<Vesk::Dto::NextExecutionTime>),
      MakeObjectRow("Vesk::Dto::Protection", &Fresh<Vesk::Dto::Protection>),
      MakeObjectRow("Vesk::Dto::CentralizedProtection", &Fresh<Vesk::Dto::CentralizedProtection>),
      MakeObjectRow("Vesk::Dto::AutomaticDeploymentRequest", &Fresh<Vesk::Dto::AutomaticDeploymentRequest>),
      MakeObjectRow("Vesk::Dto::StepDescription", &FilledStep),
      MakeObjectRow("Vesk::Dto::ProtectionEnvironment", &FilledEnvironment),
      MakeObjectRow("Vesk::DiskPerformActivityDetails", &Fresh<Vesk::DiskPerformActivityDetails>),
      MakeObjectRow("Vesk::PersistentData", &Fresh<Vesk::PersistentData>),
      MakeObjectRow("Vesk::FileRestoreActivityDetails", &Fresh<Vesk::FileRestoreActivityDetails>),
      MakeObjectRow("Vesk::DiskRestoreActivityDetails", &Fresh<Vesk::DiskRestoreActivityDetails>),
      MakeObjectRow("Vesk::CreateQPVActivityDetails", &Fresh<Vesk::CreateQPVActivityDetails>),
      MakeObjectRow("Vesk::PartitioningActivityDetails", &Fresh<Vesk::PartitioningActivityDetails>),
      MakeObjectRow("Vesk::Dto::SpecificProtectionParameters", &Fresh<Vesk::Dto::SpecificProtectionParameters>),
      MakeObjectRow("Vesk::Dto::FactoryConfigurationParameters", &Fresh<Vesk::Dto::FactoryConfigurationParameters>),
      MakeObjectRow("Shell::CommandParameters", &FilledShell),
      MakeObjectRow("Shell::CommandResult", &Fresh<Shell::CommandResult>),
      MakeObjectRow("Staging::Request", &FilledStagingRequest),
      MakeObjectRow("Staging::Response", &FilledStagingResponse),
      MakeObjectRow("Replication::FileInfo", &Fresh<Replication::FileInfo>),
      MakeObjectRow("Replication::DiskType", &Fresh<Replication::DiskType>),
      MakeObjectRow("Replication::DiskChange", &Fresh<Replication::DiskChange>),
      MakeObjectRow("Replication::MachineInformation", &Fresh<Replication::MachineInformation>),
      MakeObjectRow("Replication::HostParameters", &FilledHostParameters),
      MakeObjectRow("Replication::HostedMachine", &FilledMachine),
      MakeObjectRow("Replication::DestinationHost", &FilledDestinationHost),
      MakeObjectRow("Replication::DestinationSettings", &Fresh<Replication::DestinationSettings>),
      MakeObjectRow("Replication::NewDestinationSettings", &Fresh<Replication::NewDestinationSettings>),
      MakeObjectRow("Replication::ExistingDestinationSettings", &Fresh<Replication::ExistingDestinationSettings>),
      MakeObjectRow("Replication::RemoteTransportOptions", &Fresh<Replication::RemoteTransportOptions>),
      MakeObjectRow("Replication::ReplicateConfiguration", &FilledReplicateConfiguration),
      MakeObjectRow("Replication::ReplicateRequest", &FilledReplicateRequest),
      MakeObjectRow("Replication::ReplicateResponse", &Fresh<Replication::ReplicateResponse>),
      MakeObjectRow("Replication::FallbackConfiguration", &Fresh<Replication::FallbackConfiguration>),
      MakeObjectRow("Replication::Fallback", &Fresh<Replication::Fallback>),
      MakeObjectRow("Replication::FallbackRequest", &Fresh<Replication::FallbackRequest>),
      MakeObjectRow("Replication::FallbackResponse", &Fresh<Replication::FallbackResponse>),
      MakeObjectRow("Replication::FailoverConfiguration", &Fresh<Replication::FailoverConfiguration>),
      MakeObjectRow("Replication::HostAccess", &Fresh<Replication::HostAccess>),
      MakeObjectRow("Replication::FailoverRequest", &Fresh<Replication::FailoverRequest>),
      MakeObjectRow("Replication::FailoverResponse", &Fresh<Replication::FailoverResponse>),
      MakeObjectRow("Replication::StopFailoverRequest", &Fresh<Replication::StopFailoverRequest>),
      MakeObjectRow("Replication::StopFailoverResponse", &Fresh<Replication::StopFailoverResponse>),
      MakeObjectRow("Replication::RestoreConfiguration", &Fresh<Replication::RestoreConfiguration>),
      MakeObjectRow("Replication::Restoration", &Fresh<Replication::Restoration>),
      MakeObjectRow("Replication::RestoreRequest", &Fresh<Replication::RestoreRequest>),
      MakeObjectRow("Replication::RestoreResponse", &Fresh<Replication::RestoreResponse>),
      MakeObjectRow("Replication::VMParameters", &Fresh<Replication::VMParameters>),
      MakeObjectRow("Replication::MappingSubject", &Fresh<Replication::MappingSubject>),
      MakeObjectRow("Replication::MappedVM", &Fresh<Replication::MappedVM>),
      MakeObjectRow("Replication::MappingResult", &Fresh<Replication::MappingResult>),
      MakeObjectRow("Replication::StopReplicaTestRequest", &Fresh<Replication::StopReplicaTestRequest>),
      MakeObjectRow("Replication::StopReplicaTestResponse", &Fresh<Replication::StopReplicaTestResponse>),
      MakeObjectRow("Replication::ProtectionParameters", &FilledReplicationParameters),
      MakeObjectRow("VM::NetworkAdapter", &Fresh<VM::NetworkAdapter>),
      MakeObjectRow("VM::DiskInfo", &Fresh<VM::DiskInfo>),
      MakeObjectRow("VM::NetworkSecurityGroup", &Fresh<VM::NetworkSecurityGroup>),
      MakeObjectRow("VM::Subnet", &Fresh<VM::Subnet>),
      MakeObjectRow("VM::PublicIPAddress", &Fresh<VM::PublicIPAddress>),
      MakeObjectRow("VM::IPConfiguration", &Fresh<VM::IPConfiguration>),
      MakeObjectRow("VM::AzureNetworkAdapter", &Fresh<VM::AzureNetworkAdapter>),
      MakeObjectRow("VM::AzureDiskInfo", &Fresh<VM::AzureDiskInfo>),
      MakeObjectRow("VM::HardwareSettings", &Fresh<VM::HardwareSettings>),
      MakeObjectRow("Replication::Options", &FilledOptions),
      MakeObjectRow("HRL::ZELM::ZelmActivationRequest", &FilledZelmRequest),
      MakeObjectRow("HRL::ZELM::ZelmActivationResponse", &Fresh<HRL::ZELM::ZelmActivationResponse>),
      MakeObjectRow("MigrationManagement::Commands::ArchiveDescription", &FilledArchiveDescription),
      MakeObjectRow("MigrationManagement::Commands::ConversionToVMAction", &FilledConversionAction),
      MakeObjectRow("MigrationManagement::Commands::ConvertLastSliceParameters", &FilledConvertParameters),
      MakeObjectRow("MigrationManagement::Commands::RemoteConvertLastSliceParameters", &FilledRemoteParameters),
      MakeObjectRow("MigrationManagement::Commands::ArchiveDetails", &Fresh<MigrationManagement::Commands::ArchiveDetails>),
      MakeObjectRow("MigrationManagement::Commands::RestoreDetails", &Fresh<MigrationManagement::Commands::RestoreDetails>),
      MakeObjectRow("MigrationManagement::Commands::ConvertDetails", &Fresh<MigrationManagement::Commands::ConvertDetails>),
      MakeObjectRow("MigrationManagement::Commands::ConvertLastSliceDetails",
                    &Fresh<MigrationManagement::Commands::ConvertLastSliceDetails>),
      MakeObjectRow("MigrationManagement::Commands::BackupDetails", &Fresh<MigrationManagement::Commands::BackupDetails>),
  };
}

// `unit` written as the data-object field "Details" of "Root" and read back by the deserializer.
std::shared_ptr<Lyx::Construction::Unit> ThroughObjectField(const std::shared_ptr<Lyx::Construction::Unit>& unit) {
  const Lyx::BaseObject object(Lyx::PlainObjectData(unit, Factory()));
  UnitPtr written;
  {
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(Factory(), written);
    Serialization::ObjectScope root(*serializer, Serialization::Key("Root", false));
    Lyx::Serialization::WriteObject(*serializer, Serialization::Key("Details", false), object);
  }
  std::unique_ptr<Serialization::Deserializer> deserializer =
      Lyx::Serialization::CreateDeserializer(written.get(), 0, Factory());
  Serialization::DeserializationScope root(*deserializer, Serialization::Key("Root", false));
  Lyx::Serialization::BranchLoader loader;
  Lyx::Serialization::ReadObject(*deserializer, Serialization::Key("Details", false), loader);
  return loader.Root;
}

TEST_F(RoundTrip, DataObjectsComeBackWithEqualUnitsAndGetters) {
  for (const ObjectRow& row : ObjectRows()) {
    SCOPED_TRACE(row.name);
    const std::shared_ptr<Lyx::Construction::Unit> unit = row.filled_unit();
    const std::shared_ptr<Lyx::Construction::Unit> bytes_copy = ThroughBytes(*unit);
    const std::shared_ptr<Lyx::Construction::Unit> field_copy = ThroughObjectField(unit);
    ASSERT_NE(bytes_copy, nullptr);
    ASSERT_NE(field_copy, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*bytes_copy, *unit));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*field_copy, *unit));
    // The getters read their own copies, so each sees the unit as filled.
    const std::string expected = row.answers(row.filled_unit());
    EXPECT_EQ(row.answers(bytes_copy), expected);
    EXPECT_EQ(row.answers(field_copy), expected);
    EXPECT_EQ(expected.find("reports:\n") + 9, expected.size()) << "a getter reported:\n" << expected;
  }
}

// A record without a reader: its unit under "Root" and the tree it must be, built by hand.
struct WrittenRow {
  const char* name;
  std::function<UnitPtr()> written;
  std::function<UnitPtr()> expected;
};

template <typename T>
WrittenRow MakeWrittenRow(const char* name, T value, std::function<UnitPtr()> expected) {
  return {name, [value] { return Lyx::Serialization::SerializeToUnit(value, Factory()); }, std::move(expected)};
}

namespace Trees {

using namespace SerializeTest;

UnitPtr Typed(UnitPtr unit, const char16_t* type) { return With(std::move(unit), "Is", Str(type)); }
UnitPtr Typed(UnitPtr unit, const char16_t* type, uint64_t version) {
  return With(Typed(std::move(unit), type), "Version", QWord(version));
}
UnitPtr Container(UnitPtr array, const char16_t* kind) { return With(std::move(array), "IsContainer", Str(kind)); }
UnitPtr Entry(const char16_t* first, const char16_t* second) {
  return Composite({{"first", Str(first)}, {"second", Str(second)}});
}
UnitPtr LogonUnit(const char16_t* user, const char16_t* password) {
  return Typed(Composite({{"UserName", Str(user)}, {"Password", Str(password)}}), u"AccessManagement::Logon", 1);
}
UnitPtr Period(uint32_t type, uint32_t value) {
  return Typed(Composite({{"PeriodType", DWord(type)}, {"Value", DWord(value)}}), u"Common::TimePeriod", 1);
}
UnitPtr PlanId(UnitPtr value, bool is_null) {
  return With(With(std::move(value), "IsOptional", Str(u"optional_type")), "is_null", Bool(is_null));
}

ArchiveManagement::ArchiveInfo FilledArchive() {
  ArchiveManagement::ArchiveInfo info;
  info.ArchiveUri = u"ujep:///a";
  info.Type = 2;
  info.CreationTime = -3;
  info.OwnerID = u"o";
  info.OwnerName = u"on";
  info.MachineID = u"m";
  info.MachineName = u"mn";
  info.InstanceID = u"i";
  info.Size = 100;
  info.DataSize = 90;
  info.SlicesNumber = 3;
  info.Settings.Name = u"n";
  info.Settings.Description = u"d";
  info.Settings.ProtectedByPassword = true;
  info.Settings.CleanupRules = {{2, 7}, {1, 3}, 5, 1000, 1, 4, true, {u"s1"}};
  info.Settings.IsBackupToFile = true;
  info.Settings.Attributes = {{u"a", u"1"}};
  info.Settings.EncryptionAlgorithm = ArchiveEncryptionAlgorithm::ARCHIVE_ENCRYPTION_ALGORITHM_AES128;
  info.Settings.EncryptionAlgorithmEx = 1;
  info.DeduplicatedSize = 80;
  info.LastSliceCreationTime = 1700000000;
  info.OriginalDataSize = 70;
  info.Attributes = {{u"k", u"v"}, {u"j", u""}};
  info.CompressedDataSize = 60;
  info.ForIndexingDataSize = 50;
  info.IsDeleted = true;
  info.MediaIDs = {u"m2", u"m1"};
  info.ClusterID = u"c";
  info.ClusterName = u"cn";
  info.ID = GuidNumber(1);
  info.LocationID = GuidNumber(2);
  info.IsImmutable = true;
  info.LogicalSize = 40;
  return info;
}

UnitPtr ArchiveTree(bool filled) {
  const auto text = [filled](const char16_t* value) { return Str(filled ? value : u""); };
  const auto dword = [filled](uint32_t value) { return DWord(filled ? value : 0); };
  const auto qword = [filled](uint64_t value) { return QWord(filled ? value : 0); };
  const auto flag = [filled] { return Bool(filled); };
  UnitPtr slices = filled ? Array({{Str(u"s1")}}) : Array({});
  UnitPtr settings_attributes = filled ? Array({{Entry(u"a", u"1")}}) : Array({});
  UnitPtr attributes = filled ? Array({{Entry(u"j", u"")}, {Entry(u"k", u"v")}}) : Array({});
  UnitPtr media = filled ? Array({{Str(u"m2")}, {Str(u"m1")}}) : Array({});
  UnitPtr cleanup = Typed(Composite({{"SliceAge", filled ? Period(2, 7) : Period(0, 0)},
                                     {"SkipSliceAge", filled ? Period(1, 3) : Period(0, 0)},
                                     {"SlicesCount", dword(5)},
                                     {"ArchiveSize", qword(1000)},
                                     {"BackupSet", dword(1)},
                                     {"AffectOtherBackup", dword(4)},
                                     {"KeepLastSlice", flag()},
                                     {"SlicesUri", Container(std::move(slices), u"vector")}}),
                          u"ArchiveManagement::DeleteSliceFilter");
  UnitPtr algorithm = Composite({{"ArchiveEncryptionAlgorithm", Str(filled ? u"ARCHIVE_ENCRYPTION_ALGORITHM_AES128"
                                                                           : u"ARCHIVE_ENCRYPTION_ALGORITHM_NONE")}});
  UnitPtr settings = Typed(Composite({{"Name", text(u"n")},
                                      {"Description", text(u"d")},
                                      {"ProtectedByPassword", flag()},
                                      {"EncryptionAlgorithm", std::move(algorithm)},
                                      {"CleanupRules", std::move(cleanup)},
                                      {"IsBackupToFile", flag()},
                                      {"Attributes", Container(std::move(settings_attributes), u"map")},
                                      {"EncryptionAlgorithmEx", dword(1)}}),
                           u"ArchiveManagement::ArchiveSettings", 18);
  return Typed(Composite({{"ArchiveUri", text(u"ujep:///a")},
                          {"Type", DWord(filled ? 2 : 1)},
                          {"CreationTime", SQWord(filled ? -3 : 0)},
                          {"OwnerID", text(u"o")},
                          {"OwnerName", text(u"on")},
                          {"MachineID", text(u"m")},
                          {"MachineName", text(u"mn")},
                          {"InstanceID", text(u"i")},
                          {"Size", qword(100)},
                          {"DataSize", qword(90)},
                          {"SlicesNumber", dword(3)},
                          {"Settings", std::move(settings)},
                          {"DeduplicatedSize", qword(80)},
                          {"LastSliceCreationTime", SQWord(filled ? 1700000000 : 0)},
                          {"OriginalDataSize", qword(70)},
                          {"Attributes", Container(std::move(attributes), u"map")},
                          {"CompressedDataSize", qword(60)},
                          {"ForIndexingDataSize", qword(50)},
                          {"IsDeleted", flag()},
                          {"MediaIDs", Container(std::move(media), u"vector")},
                          {"ClusterID", text(u"c")},
                          {"ClusterName", text(u"cn")},
                          {"ID", Guid(filled ? GuidNumber(1) : Common::Guid())},
                          {"LocationID", Guid(filled ? GuidNumber(2) : Common::Guid())},
                          {"IsImmutable", flag()},
                          {"LogicalSize", qword(40)}}),
               u"ArchiveManagement::ArchiveInfo", 18);
}

ZelmManagement::OneClickRecoveryConfig FilledRecovery() {
  ZelmManagement::OneClickRecoveryConfig config;
  config.ArchiveName = u"Weekly";
  config.ArchivePassword = u"pw-a";
  config.LocationUri = u"ujep:///b";
  config.LocationType = 2;
  config.LocationCredentials = {u"loc", u"pw-l"};
  config.Password = u"pw";
  config.ArchivePasswordLink = {u"la", u"pw-la"};
  config.PasswordLink = {u"lp", u"pw-lp"};
  config.PlanID.Set(GuidNumber(7));
  return config;
}

UnitPtr RecoveryTree(bool filled) {
  const auto text = [filled](const char16_t* value) { return Str(filled ? value : u""); };
  return Typed(Composite({{"ArchiveName", text(u"Weekly")},
                          {"ArchivePassword", text(u"pw-a")},
                          {"LocationUri", text(u"ujep:///b")},
                          {"LocationType", DWord(filled ? 2 : 0)},
                          {"LocationCredentials", filled ? LogonUnit(u"loc", u"pw-l") : LogonUnit(u"", u"")},
                          {"Password", text(u"pw")},
                          {"ArchivePasswordLink", filled ? LogonUnit(u"la", u"pw-la") : LogonUnit(u"", u"")},
                          {"PasswordLink", filled ? LogonUnit(u"lp", u"pw-lp") : LogonUnit(u"", u"")},
                          {"PlanID", filled ? PlanId(Guid(GuidNumber(7)), false) : PlanId(Nil(), true)}}),
               u"ZelmManagement::OneClickRecoveryConfig", 6);
}

UnitPtr DiskTree(bool exclude, uint32_t chunk) {
  return Typed(Composite({{"ExcludeQPV", Bool(exclude)},
                          {"ExcludePagefiles", Bool(false)},
                          {"CheckFileTimeStamp", Bool(exclude)},
                          {"ChunkBlockSize", DWord(chunk)},
                          {"ResetFreeBlocksList", Bool(false)}}),
               u"Vesk::Dto::DiskBackupOptions", 1);
}

UnitPtr NamedRule(const char16_t* name, const char16_t* value) {
  return Typed(Composite({{"PropertyName", Str(name)}, {"PropertyValue", Str(value)}}), u"Vesk::Dto::CompositeRule", 1);
}

UnitPtr Checked(UnitPtr value, bool is_init) {
  return With(With(std::move(value), "IsOptional", Str(u"checked_type")), "is_init", Bool(is_init));
}
UnitPtr FileOperationTree(const char16_t* name, const char16_t* action, Lyx::ByteArray content) {
  return Composite({{"Filename", Str(name)},
                    {"Action", Composite({{"FileOperationType", Str(action)}})},
                    {"Content", Blob(std::move(content))}});
}

// The restore options under "Root": every field unset except those given.
UnitPtr RestoreTree(std::vector<std::pair<const char*, UnitPtr>> set) {
  const char* const names[] = {"PreCmd", "PostCmd", "PreSnapshotCmd", "PostSnapshotCmd", "UseActiveRestore",
                               "ValidateBefore", "ValidateAfter", "CheckFS", "ChangeSid", "RebootAfterOperation",
                               "Priority", "RunBareMetalRestore", "FtpConfiguration",
                               "IncrementalRestorePreviousSliceGuid", "DiskRestore", "LoadAllSlices", "FileOperations",
                               "FixBootability", "MakeDisksOnline", "UseIncrementalRestore", "MaxWriteThreadCount",
                               "MultiStreamingCount"};
  UnitPtr unit = Factory().CreateComposite();
  for (const char* name : names) {
    UnitPtr member = Checked(Nil(), false);
    for (auto& [set_name, value] : set) {
      if (std::string(set_name) == name) member = Checked(std::move(value), true);
    }
    Lyx::Detail::AsComposite(*unit)->Set(Factory().CreateProperty(Lyx::StaticName::Owning(name), std::move(member)));
  }
  return Typed(std::move(unit), u"DiskManagement::RestoreBackupOptions", 56);
}

DiskManagement::RestoreBackupOptions FilledRestore() {
  DiskManagement::RestoreBackupOptions options;
  options.PreCmd = Core::Checked<ConfigurationManagement::CommandConfiguration>({u"a.sh", u"", u"/", true, false});
  options.ValidateAfter = Core::Checked<bool>(true);
  options.RunBareMetalRestore = Core::Checked<bool>(false);
  options.IncrementalRestorePreviousSliceGuid = Core::Checked<Common::Guid>(GuidNumber(4));
  options.FileOperations = Core::Checked<DiskManagement::InstallFilesOptions>(
      {{{u"a", DiskManagement::FileDelete, {}}, {u"b", DiskManagement::FileCreate, {7}}}});
  options.MaxWriteThreadCount = Core::Checked<uint16_t>(4);
  options.MultiStreamingCount = Core::Checked<uint32_t>(0);
  return options;
}

UnitPtr FilledRestoreTree() {
  std::vector<std::pair<const char*, UnitPtr>> set;
  set.emplace_back("PreCmd", Typed(Composite({{"Command", Str(u"a.sh")},
                                              {"CommandArguments", Str(u"")},
                                              {"WorkingDirectory", Str(u"/")},
                                              {"WaitCommandComplete", Bool(true)},
                                              {"ContinueOnCommandError", Bool(false)}}),
                                   u"ConfigurationManagement::CommandConfiguration", 57));
  set.emplace_back("ValidateAfter", Bool(true));
  set.emplace_back("RunBareMetalRestore", Bool(false));
  set.emplace_back("IncrementalRestorePreviousSliceGuid", Guid(GuidNumber(4)));
  set.emplace_back("FileOperations",
                   Typed(Composite({{"FileOperations",
                                     Container(Array({{Typed(FileOperationTree(u"a", u"FileDelete", {}),
                                                             u"DiskManagement::FileOperation")},
                                                      {Typed(FileOperationTree(u"b", u"FileCreate", {7}),
                                                             u"DiskManagement::FileOperation")}}),
                                               u"vector")}}),
                         u"DiskManagement::InstallFilesOptions", 56));
  set.emplace_back("MaxWriteThreadCount", Word(4));
  set.emplace_back("MultiStreamingCount", DWord(0));
  return RestoreTree(std::move(set));
}

}  // namespace Trees

std::vector<WrittenRow> WrittenRows() {
  return {
      MakeWrittenRow("ArchiveManagement::ArchiveInfo", ArchiveManagement::ArchiveInfo{},
                     [] { return Trees::ArchiveTree(false); }),
      MakeWrittenRow("ArchiveManagement::ArchiveInfo filled", Trees::FilledArchive(),
                     [] { return Trees::ArchiveTree(true); }),
      MakeWrittenRow("ZelmManagement::OneClickRecoveryConfig", ZelmManagement::OneClickRecoveryConfig{},
                     [] { return Trees::RecoveryTree(false); }),
      MakeWrittenRow("ZelmManagement::OneClickRecoveryConfig filled", Trees::FilledRecovery(),
                     [] { return Trees::RecoveryTree(true); }),
      MakeWrittenRow("Vesk::Dto::DiskBackupOptions", Vesk::Dto::DiskBackupOptions{},
                     [] { return Trees::DiskTree(false, 0); }),
      MakeWrittenRow("Vesk::Dto::DiskBackupOptions filled", Vesk::Dto::DiskBackupOptions{true, false, true, 4096, false},
                     [] { return Trees::DiskTree(true, 4096); }),
      MakeWrittenRow("Vesk::Dto::FileBackupOptions", Vesk::Dto::FileBackupOptions{},
                     [] { return Trees::Typed(SerializeTest::Composite({}), u"Vesk::Dto::FileBackupOptions", 1); }),
      MakeWrittenRow("DiskManagement::RestoreBackupOptions", DiskManagement::RestoreBackupOptions{},
                     [] { return Trees::RestoreTree({}); }),
      MakeWrittenRow("DiskManagement::RestoreBackupOptions filled", Trees::FilledRestore(),
                     [] { return Trees::FilledRestoreTree(); }),
      MakeWrittenRow("DiskManagement::InstallFilesOptions",
                     DiskManagement::InstallFilesOptions{{{u"c", DiskManagement::FileCreate, {1, 2}}}},
                     [] {
                       using namespace SerializeTest;
                       // Under "Root" the word is still 0, so the items switch to 56.
                       return Trees::Typed(
                           Composite({{"FileOperations",
                                       Trees::Container(Array({{Trees::Typed(Trees::FileOperationTree(u"c", u"FileCreate", {1, 2}),
                                                                             u"DiskManagement::FileOperation", 56)}}),
                                                        u"vector")}}),
                           u"DiskManagement::InstallFilesOptions", 56);
                     }),
      MakeWrittenRow("DiskManagement::FileOperation", DiskManagement::FileOperation{},
                     [] {
                       return Trees::Typed(Trees::FileOperationTree(u"", u"FileCreate", {}),
                                           u"DiskManagement::FileOperation", 56);
                     }),
      MakeWrittenRow("Vesk::Dto::CentralizedProtectionRules", Vesk::Dto::CentralizedProtectionRules{},
                     [] {
                       using namespace SerializeTest;
                       return Trees::Typed(Composite({{"RulesType", DWord(0)},
                                                      {"Rules", Trees::Container(Array({}), u"vector")},
                                                      {"NamedRules", Trees::Container(Array({}), u"vector")}}),
                                           u"Vesk::Dto::CentralizedProtectionRules", 1);
                     }),
      MakeWrittenRow("Vesk::Dto::CentralizedProtectionRules filled",
                     Vesk::Dto::CentralizedProtectionRules{2, {u"b", u""}, {{u"Name", u"db"}, {u"", u"x"}}},
                     [] {
                       using namespace SerializeTest;
                       return Trees::Typed(
                           Composite({{"RulesType", DWord(2)},
                                      {"Rules", Trees::Container(Array({{Str(u"b")}, {Str(u"")}}), u"vector")},
                                      {"NamedRules", Trees::Container(Array({{Trees::NamedRule(u"Name", u"db")},
                                                                             {Trees::NamedRule(u"", u"x")}}),
                                                                      u"vector")}}),
                           u"Vesk::Dto::CentralizedProtectionRules", 1);
                     }),
      MakeWrittenRow("ConfigurationManagement::VMPowerManagementConfiguration",
                     ConfigurationManagement::VMPowerManagementConfiguration{}, [] {
                       using namespace SerializeTest;
                       return Trees::Typed(Composite({{"PowerOffBeforeStart", Bool(false)},
                                                      {"PowerOnAfterFinish", Bool(false)}}),
                                           u"ConfigurationManagement::VMPowerManagementConfiguration", 57);
                     }),
      MakeWrittenRow("ConfigurationManagement::VMPowerManagementConfiguration filled",
                     ConfigurationManagement::VMPowerManagementConfiguration{true, false}, [] {
                       using namespace SerializeTest;
                       return Trees::Typed(Composite({{"PowerOffBeforeStart", Bool(true)},
                                                      {"PowerOnAfterFinish", Bool(false)}}),
                                           u"ConfigurationManagement::VMPowerManagementConfiguration", 57);
                     }),
      MakeWrittenRow("ConfigurationManagement::DiskRestoreConfiguration",
                     ConfigurationManagement::DiskRestoreConfiguration{}, [] {
                       using namespace SerializeTest;
                       return Trees::Typed(Composite({{"EnableResizeFromTapes", Bool(false)}}),
                                           u"ConfigurationManagement::DiskRestoreConfiguration", 57);
                     }),
      MakeWrittenRow("ConfigurationManagement::DiskRestoreConfiguration filled",
                     ConfigurationManagement::DiskRestoreConfiguration{true}, [] {
                       using namespace SerializeTest;
                       return Trees::Typed(Composite({{"EnableResizeFromTapes", Bool(true)}}),
                                           u"ConfigurationManagement::DiskRestoreConfiguration", 57);
                     }),
  };
}

TEST_F(RoundTrip, RecordsWithoutAReaderGiveTheirTreesUnderRoot) {
  for (const WrittenRow& row : WrittenRows()) {
    SCOPED_TRACE(row.name);
    const UnitPtr written = row.written();
    const UnitPtr expected = row.expected();
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*written, *expected))
        << "got\n" << SerializeTest::Printed(written.get()) << "expected\n" << SerializeTest::Printed(expected.get());
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*ThroughBytes(*written), *expected));
  }
}

// A class of the alarm, condition and calendar families: written as the polymorphic node under
// "Root", read back into a pointer that held a sentinel. Marks per field: 'f' filled, 'd' the
// class's default (a read makes a fresh object), '?' neither.
struct FamilyRow {
  const char* name;
  std::vector<std::string> fields;
  std::function<std::string(const char* removed)> read_after;
};

// The node name of a family.
template <typename Base>
std::string Family() {
  if constexpr (std::is_same_v<Base, ScheduleManagement::Alarm>) return "Alarm";
  if constexpr (std::is_same_v<Base, ScheduleManagement::Condition>) return "Condition";
  return "Calendar";
}

template <typename Base, typename T>
FamilyRow MakeFamilyRow(const char* name, std::shared_ptr<T> filled, std::shared_ptr<Base> sentinel) {
  FamilyRow row{name, {}, {}};
  std::apply([&](const auto&... field) { (row.fields.push_back(field.Key), ...); },
             Serialization::Table<T>::kFields);
  row.read_after = [filled, sentinel](const char* removed) {
    UnitPtr unit;
    {
      std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(Factory(), unit);
      Serialization::ObjectScope root(*serializer, Serialization::Key("Root", false));
      *serializer << std::shared_ptr<Base>(filled);
    }
    if (removed != nullptr) {
      Lyx::Construction::Property* node = Lyx::Util::FindProperty(*unit, Lyx::StaticName::Owning(Family<Base>()));
      Lyx::Construction::Property* impl =
          node == nullptr ? nullptr : Lyx::Util::FindProperty(node->GetValue(), Lyx::StaticName("impl"));
      if (impl == nullptr) return std::string("no impl");
      Lyx::Util::RemoveProperty(impl->GetValue(), Lyx::StaticName::Owning(removed));
    }
    UnitPtr read_unit = ThroughBytes(*unit);
    std::shared_ptr<Base> read = sentinel;
    std::unique_ptr<Serialization::Deserializer> deserializer =
        Lyx::Serialization::CreateDeserializer(read_unit.get(), 0, Factory());
    {
      Serialization::DeserializationScope root(*deserializer, Serialization::Key("Root", false));
      *deserializer >> read;
    }
    const auto* object = dynamic_cast<const T*>(read.get());
    if (object == nullptr || read == sentinel) return std::string("not read");
    const T fresh{};
    std::string marks;
    std::apply(
        [&](const auto&... field) {
          ((marks += Same(object->*field.Pointer, filled.get()->*field.Pointer) ? 'f'
                     : Same(object->*field.Pointer, fresh.*field.Pointer)       ? 'd'
                                                                                : '?'),
           ...);
        },
        Serialization::Table<T>::kFields);
    if constexpr (std::is_same_v<Base, ScheduleManagement::Alarm>) {
      marks += object->OnceADayFlag == filled->OnceADayFlag ? "+f" : "+?";
    }
    return marks;
  };
  return row;
}

// Every class of the three families, from the filled schedule: its alarms and conditions, and
// the calendars of its time alarms.
std::vector<FamilyRow> FamilyRows() {
  using namespace ScheduleManagement;
  const Schedule filled = FilledSchedule::EveryClass();
  std::vector<FamilyRow> rows;
  const auto sentinel_alarm = std::make_shared<RebootAlarm>();
  const auto sentinel_condition = std::make_shared<OnceInLifeCondition>();
  const auto sentinel_calendar = std::make_shared<DailyCalendar>();
  const auto add_alarm = [&]<typename T>(const std::shared_ptr<Alarm>& alarm, const char* name) {
    rows.push_back(MakeFamilyRow<Alarm>(name, std::static_pointer_cast<T>(alarm), std::shared_ptr<Alarm>(sentinel_alarm)));
  };
  const auto add_calendar = [&]<typename T>(const std::shared_ptr<Alarm>& alarm, const char* name) {
    rows.push_back(MakeFamilyRow<Calendar>(name, std::static_pointer_cast<T>(std::static_pointer_cast<TimeAlarm>(alarm)->Calendar),
                                           std::shared_ptr<Calendar>(sentinel_calendar)));
  };
  const auto add_condition = [&]<typename T>(const std::shared_ptr<Condition>& condition, const char* name) {
    rows.push_back(MakeFamilyRow<Condition>(name, std::static_pointer_cast<T>(condition),
                                            std::shared_ptr<Condition>(sentinel_condition)));
  };
  std::vector<std::shared_ptr<Alarm>> alarms(filled.Alarms.begin(), filled.Alarms.end());
  std::vector<std::shared_ptr<Condition>> conditions(filled.Conditions.begin(), filled.Conditions.end());
  add_alarm.operator()<TimeAlarm>(alarms[0], "TimeAlarm");
  add_alarm.operator()<LogonAlarm>(alarms[1], "LogonAlarm");
  add_alarm.operator()<LogoffAlarm>(alarms[2], "LogoffAlarm");
  add_alarm.operator()<StartupAlarm>(alarms[3], "StartupAlarm");
  add_alarm.operator()<ShutdownAlarm>(alarms[4], "ShutdownAlarm");
  add_alarm.operator()<RebootAlarm>(alarms[5], "RebootAlarm");
  add_alarm.operator()<PowerOffAlarm>(alarms[7], "PowerOffAlarm");
  add_alarm.operator()<SpaceChangeAlarm>(alarms[8], "SpaceChangeAlarm");
  add_alarm.operator()<TimeSinceTaskFinishedAlarm>(alarms[9], "TimeSinceTaskFinishedAlarm");
  add_alarm.operator()<TimeSinceLastPolicyBackupAlarm>(alarms[10], "TimeSinceLastPolicyBackupAlarm");
  add_alarm.operator()<OnceAlarm>(alarms[11], "OnceAlarm");
  add_alarm.operator()<ApplicationInstallAlarm>(alarms[12], "ApplicationInstallAlarm");
  add_alarm.operator()<EventLogMessageAlarm>(alarms[13], "EventLogMessageAlarm");
  add_alarm.operator()<CustomAlarm>(alarms[14], "CustomAlarm");
  add_calendar.operator()<DailyCalendar>(alarms[0], "DailyCalendar");
  add_calendar.operator()<WeeklyCalendar>(alarms[15], "WeeklyCalendar");
  add_calendar.operator()<MonthlyDate>(alarms[16], "MonthlyDate");
  add_calendar.operator()<MonthlyDayOfWeek>(alarms[17], "MonthlyDayOfWeek");
  add_calendar.operator()<MonthlyPeriodicDatePeriodic>(alarms[18], "MonthlyPeriodicDatePeriodic");
  add_calendar.operator()<MonthlyPeriodicDateMask>(alarms[19], "MonthlyPeriodicDateMask");
  add_calendar.operator()<MonthlyPeriodicDayOfWeek>(alarms[20], "MonthlyPeriodicDayOfWeek");
  add_calendar.operator()<MonthlyMaskDatePeriodic>(alarms[21], "MonthlyMaskDatePeriodic");
  add_condition.operator()<OnceADayCondition>(conditions[0], "OnceADayCondition");
  add_condition.operator()<AllUsersIdleCondition>(conditions[1], "AllUsersIdleCondition");
  add_condition.operator()<DestinationAvailableCondition>(conditions[2], "DestinationAvailableCondition");
  add_condition.operator()<TimeIntervalCondition>(conditions[3], "TimeIntervalCondition");
  add_condition.operator()<AllLoggedOffCondition>(conditions[5], "AllLoggedOffCondition");
  add_condition.operator()<TimeSinceLastPolicyBackupCondition>(conditions[6], "TimeSinceLastPolicyBackupCondition");
  add_condition.operator()<OnceInLifeCondition>(conditions[7], "OnceInLifeCondition");
  add_condition.operator()<PowerCablePluggedInCondition>(conditions[8], "PowerCablePluggedInCondition");
  add_condition.operator()<BatteryLevelEnoughCondition>(conditions[9], "BatteryLevelEnoughCondition");
  add_condition.operator()<IPRangesMatchedCondition>(conditions[10], "IPRangesMatchedCondition");
  add_condition.operator()<NotOnBannedWiFiCondition>(conditions[11], "NotOnBannedWiFiCondition");
  add_condition.operator()<NotOnMeteredConnectionCondition>(conditions[12], "NotOnMeteredConnectionCondition");
  add_condition.operator()<OnAllowedWiFiCondition>(conditions[13], "OnAllowedWiFiCondition");
  return rows;
}

TEST_F(RoundTrip, EveryFamilyClassComesBackWholeAsAFreshObject) {
  const std::vector<FamilyRow> rows = FamilyRows();
  EXPECT_EQ(rows.size(), 35u);
  for (const FamilyRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::string expected(row.fields.size(), 'f');
    const std::string read = row.read_after(nullptr);
    EXPECT_EQ(read.substr(0, row.fields.size()), expected);
    EXPECT_TRUE(read.size() == row.fields.size() || read.substr(row.fields.size()) == "+f") << read;
  }
}

TEST_F(RoundTrip, AFamilyFieldRemovedFromImplTakesTheClassDefault) {
  for (const FamilyRow& row : FamilyRows()) {
    for (size_t i = 0; i < row.fields.size(); ++i) {
      SCOPED_TRACE(std::string(row.name) + "." + row.fields[i]);
      std::string expected(row.fields.size(), 'f');
      expected[i] = 'd';
      EXPECT_EQ(row.read_after(row.fields[i].c_str()).substr(0, row.fields.size()), expected);
    }
  }
}

}  // namespace
