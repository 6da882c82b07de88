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
#include "tests/enterprise/generated/round_trip.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/filled_objects.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"

namespace RoundTripTest {

// A GUID whose first byte is `n`, the rest zero.
Common::Guid GuidNumber(uint8_t n) {
  // The braces set all sixteen bytes to zero before the first is replaced. GuidNumber(7) is thus
  // 07 followed by fifteen zero bytes, and different numbers give different GUIDs, which the
  // filled and sentinel values rely on.
  std::array<uint8_t, 16> bytes{};
  bytes[0] = n;
  return Common::Guid::FromBytes(bytes);
}

// The filled half of the window pair. It is also used in the staging configuration and the data
// route, so a new value here reaches the stage and plan rows.
ScheduleManagement::TimeIntervalCondition FilledWindow() {
  ScheduleManagement::TimeIntervalCondition window;
  window.UtcBasedSettings = true;
  window.IntervalInSeconds = 3600;
  window.StartTime = {0, 30, 1};
  // 0x41 has bits 0 and 6 set; the sentinel's 9 has bits 0 and 3, so the two masks differ although
  // they share a bit.
  window.DaysDisabled = 0x41;
  window.IsInvertedInterval = true;
  return window;
}

// The two flags are not set here and keep their defaults. The pair works only while those defaults
// are false, as the filled window sets both to true; with equal values a test could not tell which
// side a field came from.
ScheduleManagement::TimeIntervalCondition SentinelWindow() {
  ScheduleManagement::TimeIntervalCondition window;
  window.IntervalInSeconds = 9;
  window.StartTime = {9, 9, 9};
  window.DaysDisabled = 9;
  return window;
}

// The counterpart of FilledSchedule::EveryClass(), also used inside the sentinel events,
// validation and staging rules. A new field in Schedule needs a value here that the filled
// schedule does not have.
ScheduleManagement::Schedule SentinelSchedule() {
  ScheduleManagement::Schedule schedule;
  // The alarm and the condition are made anew at each call, so two sentinel schedules never share
  // the objects behind these pointers.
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
  // 2 to the power 34 does not fit in 32 bits. If the size were cut to 32 bits on the way it would
  // come back as 0.
  disk.Size = 1ull << 34;
  disk.Type = 2;
  // The first volume's size, 2 to the power 33, also needs more than 32 bits, while the second is
  // small, so both ranges are in one list.
  disk.Volumes = {{u"C", 1ull << 33}, {u"D", 5}};
  disk.AllocationType = 1;
  disk.BusNumber = 3;
  disk.DeviceNumber = 4;
  disk.SectorSize = 4096;
  // The second entry has the number 0 and no bytes at all, so an empty blob and a zero must both
  // come back as part of a real entry.
  disk.Metadata = {{{"uuid", 5}, {0xab}}, {{"tag", 0}, {}}};
  disk.Storage = u"datastore1";
  disk.IsBoot = true;
  disk.DeleteOnTermination = true;
  disk.StoragePolicyID = u"gold";
  return disk;
}

// The values go by position, in the order the members are declared, which is the order FilledDisk
// assigns them. A member inserted into VMDisk shifts those after it, and since many neighbours are
// numbers the compiler may accept the shifted list.
MigrationManagement::VMDisk SentinelDisk() {
  return {9, 9, 9, {{u"s", 9}}, 9, 9, 9, 9, {{{"s", 9}, {9}}}, u"s", false, false, u"s"};
}

// A flag and two adapters, the second of them default, so the list carries an element with nothing
// set. The sentinel has the opposite flag and a single adapter.
MigrationManagement::NetworkSettings FilledNetwork() {
  return {true, {{2, u"lan", false, {{u"mac", u"00:11"}}}, {}}};
}

MigrationManagement::NetworkSettings SentinelNetwork() { return {false, {{9, u"s", true, {}}}}; }

// Also used by the convert parameters in round_trip_objects_test.cpp, so a change here alters that
// row as well.
MigrationManagement::VMConfiguration FilledConfiguration() {
  MigrationManagement::VMConfiguration c;
  c.Type = 5;
  c.Storage = u"datastore1";
  c.Name = u"vm-1";
  // 2 to the power 32 is the smallest value that 32 bits cannot hold; cut to 32 bits it would read
  // back as 0.
  c.Memory.Set(1ull << 32);
  c.Processors.Set(4);
  // The second disk is a default one, so a list element made of default values has to keep its
  // place.
  c.Disks = {FilledDisk(), MigrationManagement::VMDisk{}};
  c.TargetUri = u"vsphere://host/dc";
  c.Host.Set(u"esx1");
  // The second pair has an empty value: the key "b" must still come back.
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

// Sets the same members as FilledConfiguration, each to another value. The optional ones are set
// too, so a field that is missing from the tree shows up as a kept 9 or "s" and not as an empty
// optional.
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

// The six flags are true here and false in the sentinel, so one flag lost on the way is seen by
// itself. The last part is a list of two number pairs, of which the sentinel has one.
PolicyManagement::StartupEvents FilledEvents() {
  return {true, true, true, true, true, true, FilledSchedule::EveryClass(), {{1, 2}, {3, 4}}};
}

PolicyManagement::StartupEvents SentinelEvents() {
  return {false, false, false, false, false, false, SentinelSchedule(), {{9, 9}}};
}

// Used in its own row, in the plan's options and in the conversion action of
// round_trip_objects_test.cpp. The sentinel must be changed together with it, so that each field
// still differs between the two.
PolicyManagement::ConversionToVMInfo FilledConversion() {
  PolicyManagement::ConversionToVMInfo c;
  c.Schedule = FilledEvents();
  c.TargetHost = u"esx1";
  c.TargetHostAccount = {u"root", u"pw-host"};
  // 65535 is the largest value of 16 bits; it would turn into -1 if it were read as a signed
  // 16-bit number.
  c.VirtualServerType = 65535;
  c.VirtualServerStorage = u"datastore1";
  c.VirtualMachineName = u"vm-replica";
  c.CpuCount.Set(4);
  c.MemorySize.Set(8192);
  c.VCenterFolder.Set(u"/dc/vm");
  c.VirtualServerStorageCreds.Set({u"nas", u"pw-storage"});
  // The optional holds a list of two certificates. The second has a body of one byte and an empty
  // key, so an empty blob occurs inside a list inside an optional.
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
  // Above 2147483647, the largest signed 32-bit number. Read as signed it would become -294967296.
  c.VirtualServerStorageType = 4000000000u;
  c.ProjectID.Set(u"project");
  c.FlavorID.Set(u"m5.large");
  c.DiskStoragePolicyID.Set(u"gold");
  c.DiskStoragePolicyName.Set(u"Gold");
  return c;
}

// Enabled, ExactMemorySize and UseBackupAgent are not set here. They differ from the filled
// record, which sets them to true, only as long as they default to false.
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

// The number is 4294967295, the largest of 32 bits. The second kind starts with 0, so a zero
// stands in a list element next to a value that is not zero.
PolicyManagement::ArchiveValidationInfo FilledValidation() {
  return {true, true, true, true, true, true, FilledSchedule::EveryClass(), 4294967295u, {{1, 2}, {0, 7}}};
}

// The flags are the opposite of the filled ones, and the list has one pair in place of two.
PolicyManagement::ArchiveValidationInfo SentinelValidation() {
  return {false, false, false, false, false, false, SentinelSchedule(), 9, {{9, 9}}};
}

// Protection configuration records: each field of a filled one differs from the sentinel's.
namespace Protection {
using namespace ConfigurationManagement;

// The helpers below share this form: true gives the filled record and false the sentinel. The two
// flags here are opposite in both records, so exchanging them would change the filled value.
CommandConfiguration Command(bool filled) {
  return filled ? CommandConfiguration{u"backup.sh", u"--all", u"/opt", false, true}
                : CommandConfiguration{u"s", u"s", u"s", true, false};
}
// The middle flag is inverted: the filled record has false there and true in the last two. False
// thus appears among the filled values, and a reader that left the sentinel's true in place would
// be noticed.
PrePostCommandConfiguration PrePost(bool filled) {
  return {Command(filled), !filled, Command(filled), filled, filled};
}
TraceConfiguration Trace(bool filled) { return filled ? TraceConfiguration{true, 5, false} : TraceConfiguration{false, 9, true}; }
// The trace settings are nested, so this row also covers Trace through another record; EventTrace
// then holds both a Trace and this record.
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
// The user name counts only when `filled` is true; the sentinel ignores it, which is why callers
// pass "" or "s" there. The filled password is the same for all callers, so the name is what tells
// two logons in one record apart.
AccessManagement::Logon Logon(bool filled, const char16_t* user) {
  return filled ? AccessManagement::Logon{user, u"pw-l"} : AccessManagement::Logon{u"s", u"s"};
}
// The values go by position, with two groups of flag, text, number and logon that have the same
// shape. The logons "in" and "out" and the numbers 995 and 0 keep the groups apart.
EmailNotifyConfiguration Email(bool filled) {
  if (!filled) {
    return {Notify(false), u"s", true, u"s", 9, Logon(false, u""), true, u"s", 9, Logon(false, u""), 9, u"s", Error(false), 9};
  }
  // The second group has the number 0 where the sentinel has 9. A reader that took zero for
  // missing would leave the 9 in place and the field would not match.
  return {Notify(true), u"agent@example.org", false, u"pop", 995, Logon(true, u"in"), false, u"smtp", 0,
          Logon(true, u"out"), 2, u"Backup", Error(true), 1};
}
PriorityConfiguration Priority(bool filled) { return {filled ? 1u : 9u}; }
SpeedConfiguration Speed(bool filled) { return filled ? SpeedConfiguration{1, 50} : SpeedConfiguration{9, 9}; }
// The name "night" is the one that the filled timetable item carries too, so the two records fit
// together inside WindowEx.
TaskExecutionWindowPreset Preset(bool filled) { return {filled ? "night" : "s", Priority(filled), Speed(filled)}; }
TaskExecutionWindowTimetableItem Item(bool filled) {
  return filled ? TaskExecutionWindowTimetableItem{1, {0, 0, 8}, {0, 30, 17}, "night"}
                : TaskExecutionWindowTimetableItem{9, {9, 9, 9}, {9, 9, 9}, "s"};
}
// In the filled record both lists end with a default element; the sentinel has one element in
// each.
TaskExecutionWindowConfigurationEx WindowEx(bool filled) {
  if (!filled) return {false, {Preset(false)}, {Item(false)}};
  return {true, {Preset(true), TaskExecutionWindowPreset{}}, {Item(true), TaskExecutionWindowTimetableItem{}}};
}
VMSnapshotConfiguration Snapshot(bool filled) {
  return filled ? VMSnapshotConfiguration{Error(true), false, 1} : VMSnapshotConfiguration{Error(false), true, 9};
}
// The optional previous password is set only in the filled record. When that field is missing, the
// value kept is therefore an empty optional and not a "s".
ArchiveProtectionConfiguration ArchiveProtection(bool filled) {
  ArchiveProtectionConfiguration protection{filled, filled ? 2u : 9u, Logon(filled, u"p"), {}, Logon(filled, u"c")};
  if (filled) protection.PreviousPasswordUrl.Set({u"old", u"pw-o"});
  return protection;
}
// The last value is 2 to the power 32 plus 5. Cut to 32 bits it would come back as 5, so the loss
// of the upper half is visible.
SnapshotStorageConfiguration SnapshotStorage(bool filled) {
  return filled ? SnapshotStorageConfiguration{u"/snap", 5, 30, (1ull << 32) + 5}
                : SnapshotStorageConfiguration{u"s", 9, 9, 9};
}
// 0x1ff has nine bits set and does not fit in one byte, where it would shrink to 0xff. The flags
// are the reverse of the sentinel's, position by position.
VolumeConfiguration Volumes(bool filled) {
  return filled ? VolumeConfiguration{false, false, true, 0x1ff, true, true, true}
                : VolumeConfiguration{true, true, false, 9, false, false, false};
}
// As with the previous password above, the credentials are set only when filled, so the row goes
// between a set and an empty optional.
OneClickRecoveryConfiguration OneClickRecovery(bool filled) {
  OneClickRecoveryConfiguration recovery{filled, {}};
  if (filled) recovery.Credentials.Set({u"admin", u"pw-r"});
  return recovery;
}
// The first filled list ends with an empty string, which has to come back as an element of its
// own.
ExclusionsInfo Exclusions(bool filled) {
  return filled ? ExclusionsInfo{true, true, {u"*.tmp", u""}, {u"*.doc"}} : ExclusionsInfo{false, false, {u"s"}, {u"s"}};
}
CdpConfiguration Cdp(bool filled) {
  return filled ? CdpConfiguration{{u"a.exe", u"b.exe"}, Exclusions(true)} : CdpConfiguration{{u"s"}, Exclusions(false)};
}
// The filled list is out of order, 2 before 1. The list type keeps the order given, so a trip that
// sorted the IDs would return a different list.
MediaComponentsConfiguration Media(bool filled) {
  MediaComponentsConfiguration media;
  media.Components = filled ? std::list<Common::Guid>{GuidNumber(2), GuidNumber(1)} : std::list<Common::Guid>{GuidNumber(0xee)};
  return media;
}
FtpConnectionConfiguration Ftp(bool filled) {
  return filled ? FtpConnectionConfiguration{1, 2121} : FtpConnectionConfiguration{9, 9};
}
// A long run of values by position, most of them flags. Each flag of the filled record is the
// opposite of the sentinel's, and a flag added in the middle of the type would shift its
// neighbours without a compile error, so check both lists when the type changes.
AdditionalBackupConfiguration Additional(bool filled) {
  if (!filled) {
    return {false, false, false, false, false, false, 9, false, false, false, Ftp(false), true, false, {},
            true,  true,  9,     false, false, false};
  }
  // The ejecting rules are an optional with a value here and an empty one in the sentinel. Their
  // two flags differ, so exchanging them would be noticed as well.
  return {true, true, true, true, true, true, 7, true, true, true, Ftp(true), false, true, Core::Optional<EjectingRules>({true, false}),
          false, false, 6, true, true, true};
}
RebootSysinfoConfiguration Sysinfo(bool filled) {
  return filled ? RebootSysinfoConfiguration{true, 3, u"smb://nas/share", u"strid", u"sysinfo", Logon(true, u"r")}
                : RebootSysinfoConfiguration{false, 9, u"s", u"s", u"s", Logon(false, u"")};
}
// The filled record has an empty string at the end of its list and sets the forensic optional; the
// sentinel leaves that optional empty. The nested recovery and system information records follow
// the same `filled` flag.
DiskBackupConfiguration DiskBackup(bool filled) {
  if (!filled) return {false, false, {"s"}, true, {}, OneClickRecovery(false), Sysinfo(false)};
  return {true, true, {"sql", ""}, false, Core::Optional<ForensicConfiguration>({2, false}), OneClickRecovery(true),
          Sysinfo(true)};
}
// The device list ends with a default device. Both optionals are set only in the filled record,
// one with 2 to the power 40, which needs more than 32 bits, and one with 65535.
TapeBackupConfiguration Tapes(bool filled) {
  if (!filled) return {u"s", false, true, {{"s", "s"}}, {}, {}};
  return {u"weekly", true, false, {{"0x1f", "LTO-9"}, {}}, Core::Optional<MultistreamingOptions>({1ull << 40, 1}),
          Core::Optional<MultiplexingOptions>({65535, "tok"})};
}
// Puts the whole backup configuration together from the helpers above. It feeds its own row, the
// plan's options, the staging request and the replication options, so one changed value here can
// move several rows.
BackupConfiguration Options(bool filled) {
  BackupConfiguration c;
  c.EventTrace = EventTrace(filled);
  c.Notification = {Notify(filled), Email(filled)};
  c.ArchiveProtection = ArchiveProtection(filled);
  c.PrePostCommands = PrePost(filled);
  c.PrePostDataCommands = PrePost(filled);
  // Both command groups start from the same PrePost value, so one command is renamed: "data.sh"
  // beside "backup.sh" when filled, "d" beside "s" in the sentinel. Without this, the two fields
  // could be exchanged and still look right.
  c.PrePostDataCommands.PreCommands.Command = filled ? u"data.sh" : u"d";
  c.FileLevelBackupSnapshot = {filled ? 2u : 9u};
  c.Volumes = Volumes(filled);
  c.CompressionLevel = {filled ? 5u : 9u};
  c.BackupPriority = Priority(filled);
  c.DiskSpeed = Speed(filled);
  // Not the same as the disk speed above, {2, 60} against {1, 50}, and 8 against 9 in the
  // sentinel, so the two speed fields cannot stand in for each other.
  c.NetworkSpeed = filled ? SpeedConfiguration{2, 60} : SpeedConfiguration{8, 8};
  c.IncrementalBackup = filled ? IncrementalBackupConfiguration{false, 2} : IncrementalBackupConfiguration{true, 9};
  // Minus 2 to the power 32: it needs a sign and more than 32 bits. Its low 32 bits are all zero,
  // so a cut value would read as 0.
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
  // Both sides hold a value here, 0 when filled and 9 in the sentinel. A set zero that came back
  // as unset would match neither.
  c.SimultaneousBackups = {Core::Optional<uint32_t>(filled ? 0 : 9)};
  c.DisasterRecoveryPlan = filled ? DisasterRecoveryPlanConfiguration{true, Email(true), true, u"/drp", Logon(true, u"f")}
                                  : DisasterRecoveryPlanConfiguration{false, Email(false), false, u"s", Logon(false, u"")};
  c.BackupCataloging = {filled};
  c.DiskBackup = DiskBackup(filled);
  // Here the sentinel is empty and the filled side holds 5, the other case of an optional than
  // SimultaneousBackups above.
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
  // Left unset in the sentinel, so a missing field leaves an empty optional.
  if (filled) c.Cdp.Set(Cdp(true));
  c.MultiStreamingCount = Core::Optional<uint32_t>(filled ? 0 : 9);
  return c;
}
}  // namespace Protection

// The backup plan's target: items and option units differ between filled and sentinel.
namespace Target {
// The key's type "volume" and the list with the one key "disk0" are the same on both sides; the
// key's ID and the two names are what differ.
std::shared_ptr<const Vesk::Qeb::Item> Item(bool filled) {
  return std::make_shared<Vesk::Qeb::ReadOnlyItem>(
      Vesk::Qeb::ItemKey(filled ? u"C:" : u"s", "volume"), filled ? u"C:" : u"s",
      std::vector<Vesk::Qeb::ItemKey>{Vesk::Qeb::ItemKey(u"disk0", "disk")}, filled ? u"System" : u"s", nullptr);
}
// The options are a bare number unit, 3 or 9, wrapped for sharing. It shows that a unit with no
// properties can be a record's field.
Vesk::Dto::SharedUnit Options(bool filled) {
  return Vesk::Dto::SharedUnit(Factory().CreateDWord(filled ? 3 : 9));
}
Vesk::Dto::BackupSource Source(bool filled) { return {Item(filled), Options(filled)}; }
Vesk::Dto::BackupSet Set(bool filled) {
  if (!filled) return {{Source(false)}, {Item(false)}};
  // The sources end with a default one and the items with a null pointer. The null must come back
  // as a null in second place: leaving it out would shorten the list.
  return {{Source(true), Vesk::Dto::BackupSource{}}, {Item(true), nullptr}};
}
}  // namespace Target
namespace Scheme {
// A composite with the single property "Level". The filled plan and the staging request use 3 and
// the sentinel 9, so two parameter units differ only in this number.
Vesk::Dto::SharedUnit Parameters(uint32_t level) {
  return Vesk::Dto::SharedUnit(SerializeTest::Composite({{"Level", SerializeTest::DWord(level)}}));
}
// Values by position, where the flags of one side are the opposite of the other's. The filled size
// of 2 to the power 33 needs more than 32 bits, and the last optional is set on both sides, to 5
// and to 99.
Vesk::Dto::StagingRules Rule(bool filled) {
  if (!filled) {
    return {false, true, false, SentinelSchedule(), {9, 9}, {9, 99}, 9, 9, false, 9, Core::Optional<uint32_t>(99)};
  }
  return {true, false, true, FilledSchedule::EveryClass(), {2, 30}, {3, 7}, 1ull << 33, 10, true, 2,
          Core::Optional<uint32_t>(5)};
}
// The filled record has a default rule after the filled one and the sentinel has a single rule.
// The window is set on both sides, so a missing one keeps the sentinel's window and not an empty
// optional.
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
// Builds the action's unit by hand: a "CpuCount" number, plus "Is" with the name of the conversion
// action type. Since "Is" is the same for every caller, the filled and sentinel actions differ by
// the count alone, 2 against 9.
Vesk::Dto::Action PostAction(uint32_t cpus) {
  return Vesk::Dto::Action(Lyx::PlainObjectData(
      SerializeTest::With(SerializeTest::Composite({{"CpuCount", SerializeTest::DWord(cpus)}}), "Is",
                          SerializeTest::Str(u"MigrationManagement::Commands::ConversionToVMAction")),
      Factory()));
}
Vesk::Dto::Stage Stage(bool filled) {
  Vesk::Dto::Stage stage;
  if (!filled) {
    // One chained assignment gives six text fields the value "s". The filled stage sets five of
    // them and leaves VaultID at its default, so that field differs only while its default is not
    // "s".
    stage.LocationUri = stage.ArchiveName = stage.ArchiveDisplayName = stage.ArchiveComments = stage.SliceComments =
        stage.VaultID = u"s";
    stage.LocationUriType = stage.DestinationKind = 9;
    stage.LocationCredentials = Protection::Logon(false, u"s");
    stage.Configuration = Scheme::Configuration(false);
    stage.ValidationOptions.Set(SentinelValidation());
    stage.PostAction = PostAction(9);
    stage.LocationScript.Set(Core::Scripts::Dto::Script{"s", u"s"});
    // The sentinel holds 99 and the filled stage 0, both set, so a stored zero must not be taken
    // for a missing value.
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
  // The sentinel does not set this flag. The two stages differ in it only while its default is
  // true.
  stage.UseProtectionPlanCredentials = false;
  stage.Configuration = Scheme::Configuration(true);
  stage.DestinationKind = 4;
  stage.ValidationOptions.Set(FilledValidation());
  // The action carries a whole unit, so this field checks a unit inside a record, and not just
  // text and numbers.
  stage.PostAction = PostAction(2);
  stage.LocationScript.Set(Core::Scripts::Dto::Script{"mount", u"/opt/mount.sh"});
  stage.MultiStreamingCount.Set(0);
  return stage;
}
}  // namespace Route

// The whole plan: each of its fields differs between filled and sentinel.
namespace Plan {
// The function has the name of the namespace above it, yet Route::Stage still finds the namespace:
// a name before :: is looked up among namespaces and types only, so the function does not hide it.
Vesk::Dto::DataRoute Route(bool filled) {
  if (!filled) {
    return {{Route::Stage(false)}, Core::Optional<ScheduleManagement::TimeIntervalCondition>(SentinelWindow()),
            Vesk::Dto::SharedUnit(Factory().CreateDWord(9))};
  }
  // The stages are a filled one, a default one and the sentinel, in that order, against a single
  // sentinel stage on the other side. The options differ in kind as well as value: a composite
  // with a 64-bit "SliceSize" here, a bare number there.
  return {{Route::Stage(true), Vesk::Dto::Stage{}, Route::Stage(false)},
          Core::Optional<ScheduleManagement::TimeIntervalCondition>(FilledWindow()),
          Vesk::Dto::SharedUnit(SerializeTest::Composite({{"SliceSize", SerializeTest::QWord(1ull << 30)}}))};
}
// The first group nests a logon between flags and an owner text. The unit after it is a composite
// when filled and a bare number in the sentinel, as in Route.
Vesk::Dto::ProtectionOptions Options(bool filled) {
  if (!filled) {
    return {{false, Protection::Logon(false, u"s"), false, u"s"}, Vesk::Dto::SharedUnit(Factory().CreateDWord(9)),
            Protection::Options(false), SentinelConversion()};
  }
  return {{true, Protection::Logon(true, u"a"), true, u"owner"},
          Vesk::Dto::SharedUnit(SerializeTest::Composite({{"Mode", SerializeTest::DWord(2)}})),
          Protection::Options(true), FilledConversion()};
}
// Joins the target, route, options and scheme with the plan's own texts and numbers, by position.
// The three GUIDs are 1, 2 and 3 when filled and 0xe0 to 0xe2 in the sentinel, so no two of them
// are equal and an exchange would be seen.
Vesk::Dto::BackupPlan Plan(bool filled) {
  if (!filled) {
    return {GuidNumber(0xe0), Target::Set(false), Route(false), Options(false), u"s", 9, 9, u"s", 9, u"s", u"s", 9,
            Vesk::Dto::BackupScheme{9, Scheme::Parameters(9)}, GuidNumber(0xe1), GuidNumber(0xe2)};
  }
  return {GuidNumber(1), Target::Set(true), Route(true), Options(true), u"daily", 1, 2, u"weekly", 3, u"Nightly",
          u"label", 4, Vesk::Dto::BackupScheme{4, Scheme::Parameters(3)}, GuidNumber(2), GuidNumber(3)};
}
}  // namespace Plan

// These lists announce the row code of the types in them, which the round_trip_rows files
// instantiate from the same lists, for example the basic types in round_trip_rows_basic_test.cpp.
// They stand before Rows(), which uses that code, so a type added to Rows() should be added to a
// list as well.
ROUND_TRIP_BASIC_TYPES(ROUND_TRIP_EXTERN_ROW)
ROUND_TRIP_CONFIGURATION_TYPES(ROUND_TRIP_EXTERN_ROW)
ROUND_TRIP_OPTIONS_TYPES(ROUND_TRIP_EXTERN_ROW)
ROUND_TRIP_STAGE_TYPES(ROUND_TRIP_EXTERN_ROW)
ROUND_TRIP_PLAN_TYPES(ROUND_TRIP_EXTERN_ROW)

std::vector<Row> Rows() {
  // Each row has a name, a filled value and a sentinel. The two must differ in each field, or a
  // test cannot tell a field that was read from one that was left alone. With TimePeriod {3, 10}
  // and {9, 99}, losing the second field gives {3, 99}, where the 99 shows that the sentinel's
  // value was kept. Zeros, empty strings and unset optionals therefore belong on one side only.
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

// The base case for the tests below: the edit does nothing, so the answer must be one 'f' for each
// field. A row that fails here will likely fail in the others too, so look at this one first.
TEST_F(RoundTrip, FilledValuesComeBackWhole) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.read_after([](Lyx::Construction::Unit&) {}), std::string(row.fields.size(), 'f'));
  }
}

// Takes away one field at a time and reads the rest, so a record with three fields is written and
// read three times.
TEST_F(RoundTrip, ARemovedFieldKeepsItsValueAndTheRestRead) {
  for (const Row& row : Rows()) {
    for (size_t i = 0; i < row.fields.size(); ++i) {
      SCOPED_TRACE(std::string(row.name) + "." + row.fields[i]);
      // For a three-field row with the second field removed, this gives "fsf". A row with
      // reads_whole expects "sss" instead: when one field is missing, none of the others is taken
      // either.
      std::string expected(row.fields.size(), row.reads_whole ? 's' : 'f');
      expected[i] = 's';
      // The name comes from the row's table at run time, so it is made with Owning; the names
      // written as literals in this file use the plain constructor.
      const Lyx::StaticName name = Lyx::StaticName::Owning(row.fields[i]);
      EXPECT_EQ(row.read_after([&](Lyx::Construction::Unit& unit) { Lyx::Util::RemoveProperty(Fields(unit), name); }),
                expected);
    }
  }
}

// Adds things the record does not know to a complete tree. The answer must be the same as without
// them, also for rows with reads_whole, because none of the known fields is missing.
TEST_F(RoundTrip, VersionTraitsAndUnknownFieldsAreIgnored) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.read_after([](Lyx::Construction::Unit& unit) {
      Lyx::Construction::Unit& fields = Fields(unit);
      // Three kinds of addition are covered: a trait with a 64-bit number, a number property and a
      // text property. They go on the composite that holds the record's own fields.
      Lyx::Util::AddTrait(fields, Lyx::StaticName("Version"), Factory().CreateQWord(7), Factory());
      Lyx::Util::AddProperty(fields, Lyx::StaticName("Unknown"), Factory().CreateDWord(1), Factory());
      Lyx::Util::AddProperty(fields, Lyx::StaticName("AAA"), Factory().CreateString(u"x"), Factory());
    }),
              std::string(row.fields.size(), 'f'));
  }
}

// Leaves only the first field of the table in the tree, as if the others had been added to the
// record later.
TEST_F(RoundTrip, OlderTreesWithoutTheLaterFieldsKeepTheirDefaults) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    std::string expected(row.fields.size(), 's');
    // A four-field row expects "fsss": the first field is read and the others keep what the object
    // held before. With reads_whole the first is not taken either, which gives "ssss". The write
    // to expected[0] needs a row with at least one field.
    if (!row.reads_whole) expected[0] = 'f';
    EXPECT_EQ(row.read_after([&](Lyx::Construction::Unit& unit) {
      // Starts at 1 so that the first field stays. The order of the field table therefore matters:
      // a field put in front of the others would change which one is left.
      for (size_t i = 1; i < row.fields.size(); ++i) {
        Lyx::Util::RemoveProperty(Fields(unit), Lyx::StaticName::Owning(row.fields[i]));
      }
    }),
              expected);
  }
}

// Fixes the written form itself, which the round trips cannot do: a name changed in both writer
// and reader would still come back whole there, but would fail here.
TEST_F(RoundTrip, TheUnitCarriesTheTypeRecordAndTheObscuredKey) {
  // One body byte and ten key bytes give the sizes 1 and 10 in the text below.
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(
      SecurityManagement::X509Certificate{{0x30}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, Factory());
  // The whole text is compared, so order and indentation count too. Square brackets mark the
  // traits: the type name on the root and "Obscured" on the key, while the body has none. Blobs
  // print only their size, so the bytes themselves are not checked here.
  EXPECT_EQ(ConvertToUtf8(Lyx::Util::ToString(*unit)),
            " Root (Composite)\n"
            "   [Is (Common::String) = SecurityManagement::X509Certificate]\n"
            "   Body (Blob) Size = 1\n"
            "   Key (Blob) Size = 10\n"
            "     [Obscured (NIL)]\n");
}

}  // namespace RoundTripTest
