// Tests of the protection configuration's records as field tables: their trees, what their
// readers keep and replace, the type records of the unit and its iterators.
#include "enterprise/generated/protection_configuration_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/serialize/container_aware_serializer.h"
#include "tests/enterprise/generated/is_records.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/fuzz_inputs.h"

namespace {

using namespace ConfigurationManagement;
using SerializeTest::ReadOver;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

// The tree `value` writes with `flags` in force (57 inside a configuration object).
template <typename T>
std::string Written(const T& value, uint64_t flags = 57, bool container_aware = false) {
  // Nested keys show their module number as "^57" when it differs from the flags in force. With
  // the default of 57 a nested record reads "PreCommands<...>", and with `flags` 0 it reads
  // "PreCommands^57<...>". An expected string is therefore tied to the flags it was written with,
  // and cases that pass 0 do so to make the number visible.
  return SerializeTest::WrittenTree(value, flags, container_aware);
}


// The key is left out so that one literal serves every logon field. The "^1" is part of it because
// a logon's module number differs from both 57 and 0, so it shows under either flag value the
// tests use. The type record is that of AccessManagement::Logon, not of the Connectivity::Logon
// whose record opens the unit's list.
constexpr char kEmptyLogon[] = "^1<AccessManagement::Logon>{UserName:text= Password:text=}";

// Logon("PasswordUrl") gives "PasswordUrl^1<AccessManagement::Logon>{UserName:text=
// Password:text=}". It fits only a logon with both texts empty; trees with a filled logon spell it
// out.
std::string Logon(const char* key) { return std::string(key) + kEmptyLogon; }

// The braces belong to the literal, because it is mostly appended to a nested key and its type
// record. Where CommonNotifyConfiguration is written at the top level there are no braces around
// it, and the test takes the first and last character off with substr.
constexpr char kCommonNotify[] =
    "{Notify:bool=0 Commands:u32=0 Target:text= CumulativeReport:bool=0 CumulativeReportTimeout:u32=720}";

// The position of a record matters, not just its presence: other tests here fetch records by
// index, such as 0 for the logon, 18 for VolumeConfiguration, 46, 49 and 55. A record inserted in
// the middle shifts those numbers, so this list, the count and the indexes have to change
// together.
TEST(ProtectionConfiguration, TypeRecordsAreBuiltInTheirOrder) {
  // Names stand without their namespace, which is handed over separately as a prefix. The first
  // entry is the exception: it brings its own namespace, and its record's value is plain
  // "Connectivity::Logon" with no prefix before it.
  const std::vector<std::string> expected = {
      "Connectivity::Logon", "TraceConfiguration", "SnmpTraceConfiguration", "EventTraceConfiguration",
      "CommonNotifyConfiguration", "RebootSysinfoConfiguration", "ErrorConfiguration", "EmailNotifyConfiguration",
      "NotificationConfiguration", "DisasterRecoveryPlanConfiguration", "ArchiveProtectionConfiguration",
      "CompressionLevelConfiguration", "BackupErrorConfiguration", "FileSecurityConfiguration",
      "ArchiveFileSecurityConfiguration", "PriorityConfiguration", "SnapshotStorageConfiguration",
      "LvmSnapshotsConfiguration", "VolumeConfiguration", "IntermediateLocationConfiguration",
      "IncrementalBackupConfiguration", "ArchiveSplittingConfiguration", "MediaComponentsConfiguration",
      "FtpConnectionConfiguration", "EjectingRules", "AdditionalBackupConfiguration",
      "AdditionalRestoreConfiguration", "VMPowerManagementConfiguration", "SpeedConfiguration",
      "CommandConfiguration", "PrePostCommandConfiguration", "FileLevelBackupSnapshotConfiguration",
      "SchedulerTaskStartConditions", "SchedulerTaskFailureHandling", "ExclusionsInfo", "InitialSeedingConfiguration",
      "ProxyServerConfiguration", "GeneralOnlineBackupConfiguration", "OnlineBackupConfiguration",
      "SimultaneousBackupsConfiguration", "BackupCatalogingConfiguration", "ForensicConfiguration",
      "OneClickRecoveryConfiguration", "DiskBackupConfiguration", "VMSnapshotConfiguration", "VMBackupConfiguration",
      "OzmiBackupConfiguration", "NoBackupForXDaysAlert", "AlertsConfiguration", "TapeDevice",
      "MultistreamingOptions", "MultiplexingOptions", "TapeBackupConfiguration", "SchedulingConfiguration",
      "TaskExecutionWindowConfiguration", "TaskExecutionWindowPreset", "TaskExecutionWindowTimetableItem",
      "TaskExecutionWindowConfigurationEx", "CdpConfiguration", "BackupConfiguration", "DiskRestoreConfiguration",
      "FileRestoreConfiguration", "RestoreConfiguration", "BehaviorConfiguration", "ProtectionConfiguration",
      "RetentionsConfiguration", "GeneralProtectionConfiguration", "GeneralConfiguration", "SyncConfiguration",
      "WolProxyConfiguration", "CustomerExperienceConfiguration", "CentralizedConfiguration",
      "MachineManagementConfiguration", "SimultaneousBackupsLimitsConfiguration", "ManagedMachineConfiguration",
      "StorageServerConfiguration", "IwroReportingConfiguration", "IwroConfiguration", "ApplianceDeploymentParams",
      "InstanceBinding", "ApplianceBindingParams", "ApplianceDeploymentConfiguration",
      "ApplianceBindingConfiguration", "VMwareEsxConfiguration", "VMwareEsxRegistry", "VMCentralizedConfiguration",
      "VMConfiguration", "HciConfiguration", "HciRegistry", "HciVmConfiguration", "ScaleConfiguration",
      "ScaleRegistry", "ScaleVmConfiguration", "OVirtConfiguration", "OVirtRegistry", "OVirtVmConfiguration",
      "VeilConfiguration", "VeilRegistry", "VeilVmConfiguration", "NutanixConfiguration", "NutanixRegistry",
      "NutanixVmConfiguration", "RetentionLimit", "NoCleanupRetentionRules", "SimpleCleanupRetentionRules",
      "GfsRetentionRules", "RetentionRulesConfiguration", "AcceptedAlertsCleanup", "InactiveAlertsAcceptance",
      "AlertCleanupRules", "ImmediateAlertsNotification", "AlertsReportNotification", "AlertEmailNotification",
      "AlertTimeBasedOption", "AlertConfiguration", "InactivitySettings", "ReplicationConfiguration",
      "DiskManagementConfiguration", "UxelConfiguration", "ConfigurationSavedEventData",
      "ActivityRetentionConfiguration", "CatalogConfiguration", "RestoreWarning",
  };
  const auto records = TypeRecords();
  // The count is asserted first, so a record added or dropped stops the test here with a plain
  // number before the names are compared one by one.
  ASSERT_EQ(records.size(), 123u);
  ExpectIsRecords(records, "ConfigurationManagement::", expected);
}

// Identity is compared here, not just content. A getter must return a reference to one lasting
// MetaInfo, and that must share its record with the entry in TypeRecords(). A getter that built an
// equal record of its own would pass a comparison of names but fail these pointer checks.
TEST(ProtectionConfiguration, GettersHandOutTheUnitsRecords) {
  const Serialization::MetaInfo& preset = Serialization::GetMetaInfo<TaskExecutionWindowPreset>();
  EXPECT_EQ(&preset, &Serialization::GetMetaInfo<TaskExecutionWindowPreset>());
  // Index 55 is the place of "TaskExecutionWindowPreset" in the expected list above, counted from
  // 0. The raw pointers are compared because TypeRecords() hands out holders of the records, and
  // two holders may differ in address while sharing one record.
  EXPECT_EQ(preset.get(), TypeRecords()[55].get());
  EXPECT_STREQ(preset->at(0).Value, "ConfigurationManagement::TaskExecutionWindowPreset");
  EXPECT_EQ(Serialization::GetMetaInfo<Connectivity::Logon>().get(), TypeRecords()[0].get());
  EXPECT_STREQ(Serialization::GetMetaInfo<Connectivity::Logon>()->at(0).Value, "Connectivity::Logon");
  // Each entry keeps the address of what the getter returned, which works because the getters
  // return references to objects that outlive this array. A getter returning by value would not
  // compile here.
  const std::pair<const Serialization::MetaInfo*, const char*> getters[] = {
      {&Serialization::GetMetaInfo<EventTraceConfiguration>(), "EventTraceConfiguration"},
      {&Serialization::GetMetaInfo<ErrorConfiguration>(), "ErrorConfiguration"},
      {&Serialization::GetMetaInfo<NotificationConfiguration>(), "NotificationConfiguration"},
      {&Serialization::GetMetaInfo<ArchiveProtectionConfiguration>(), "ArchiveProtectionConfiguration"},
      {&Serialization::GetMetaInfo<PriorityConfiguration>(), "PriorityConfiguration"},
      {&Serialization::GetMetaInfo<FtpConnectionConfiguration>(), "FtpConnectionConfiguration"},
      {&Serialization::GetMetaInfo<VMPowerManagementConfiguration>(), "VMPowerManagementConfiguration"},
      {&Serialization::GetMetaInfo<SpeedConfiguration>(), "SpeedConfiguration"},
      {&Serialization::GetMetaInfo<CommandConfiguration>(), "CommandConfiguration"},
      {&Serialization::GetMetaInfo<PrePostCommandConfiguration>(), "PrePostCommandConfiguration"},
      {&Serialization::GetMetaInfo<SimultaneousBackupsConfiguration>(), "SimultaneousBackupsConfiguration"},
      {&Serialization::GetMetaInfo<VMSnapshotConfiguration>(), "VMSnapshotConfiguration"},
      {&Serialization::GetMetaInfo<TaskExecutionWindowPreset>(), "TaskExecutionWindowPreset"},
      {&Serialization::GetMetaInfo<TaskExecutionWindowConfigurationEx>(), "TaskExecutionWindowConfigurationEx"},
      {&Serialization::GetMetaInfo<BackupConfiguration>(), "BackupConfiguration"},
      {&Serialization::GetMetaInfo<DiskRestoreConfiguration>(), "DiskRestoreConfiguration"},
  };
  for (const auto& [record, name] : getters) {
    SCOPED_TRACE(name);
    // The size is asserted before at(0) is used, so an empty record gives a failure under its
    // traced name. One entry is also the rule itself: a type record holds the qualified type name
    // and nothing more.
    ASSERT_EQ((*record)->size(), 1u);
    EXPECT_EQ((*record)->at(0).Value, std::string("ConfigurationManagement::") + name);
  }
}

// Field traits are looked up by field name and a null MetaInfo is the answer for a field without
// traits. The size check of 2 closes the gap the lookups leave, since a third entry under some
// other name would not be found by the names tried here.
TEST(ProtectionConfiguration, OnlyTheLogonsTwoFieldsAreObscured) {
  const Serialization::FieldMetaInfoMap& traits = Connectivity::LogonFieldTraits();
  EXPECT_EQ(traits.Size(), 2u);
  for (const char* field : {"User", "Password"}) {
    SCOPED_TRACE(field);
    const Serialization::MetaInfo& found = traits.Find(field);
    // Stops this test when the field has no traits, since the next lines dereference the result.
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_STREQ(found->at(0).Name, "Obscured");
    EXPECT_STREQ(found->at(0).ValueKind, "NilValue");
    EXPECT_STREQ(found->at(0).Value, "");
  }
  // Near misses of the two real keys: a longer name that begins with "User", a different case, a
  // name one letter short, and the empty name. They show that the lookup compares whole names with
  // their case, and neither matches a prefix nor falls back to a default entry.
  for (const char* field : {"UserName", "password", "Passwor", ""}) {
    EXPECT_EQ(traits.Find(field), nullptr) << field;
  }
}

// What an iterator writes, element by element, as a container-aware serializer drives it.
template <typename C>
std::string Iterated(const C& elements) {
  // The iterator works on the caller's container, so that container has to live until the loop is
  // done; a temporary passed to Iterated does, as it lasts to the end of the full expression.
  // HasCurrent is asked before the first write, which is why an empty range produces an empty
  // tree.
  Serialization::ValueIterator iterator(elements.begin(), elements.end());
  TreeSerializer s;
  for (; iterator.HasCurrent(); iterator.Next()) iterator.WriteCurrent(s);
  // Each WriteCurrent must close the "item" it opened. A depth above 0 would mean that later
  // elements were nested inside an earlier one.
  EXPECT_EQ(s.Depth(), 0);
  return s.Tree();
}

// On this route "item" has neither a module number nor a type record, unlike the items a plain
// writer puts under a "vector" node. The record fields inside an item still show "^57", because
// the fresh serializer's flags are 0 and nothing around the item has set 57.
TEST(ProtectionConfiguration, IteratorsWriteOneItemPerElementInOrder) {
  EXPECT_EQ(Iterated(std::vector<std::string>{}), "");
  EXPECT_EQ(Iterated(std::vector<TaskExecutionWindowPreset>{}), "");
  EXPECT_EQ(Iterated(std::vector<std::string>{"sql", "exchange"}), "item:narrow=sql item:narrow=exchange");
  // One preset has changed values and the other keeps its defaults apart from the id. The tree of
  // `full` therefore pins the default priority of 3 and the default speed of mode 0 and value 100,
  // which the reader tests rely on again.
  TaskExecutionWindowPreset slow;
  slow.PresetId = "slow";
  slow.CpuPriority.Priority = 1;
  slow.Speed = {1, 20};
  TaskExecutionWindowPreset full;
  full.PresetId = "full";
  EXPECT_EQ(Iterated(std::vector<TaskExecutionWindowPreset>{slow, full}),
            "item{PresetId:narrow=slow CpuPriority^57<ConfigurationManagement::PriorityConfiguration>{Priority:u32=1} "
            "Speed^57<ConfigurationManagement::SpeedConfiguration>{Mode:u32=1 Value:u32=20}} "
            "item{PresetId:narrow=full CpuPriority^57<ConfigurationManagement::PriorityConfiguration>{Priority:u32=3} "
            "Speed^57<ConfigurationManagement::SpeedConfiguration>{Mode:u32=0 Value:u32=100}}");
  // A time of day is given as second, minute, hour, the reverse of how it is spoken: {0, 0, 8} is
  // 08:00:00 and {0, 30, 17} is 17:30:00. The keys are written in that same order, each as a u8.
  TaskExecutionWindowTimetableItem monday{1, {0, 0, 8}, {0, 30, 17}, "slow"};
  EXPECT_EQ(Iterated(std::vector<TaskExecutionWindowTimetableItem>{monday}),
            "item{DayOfWeek:u32=1 StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=8} "
            "EndTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=30 Hour:u8=17} PresetId:narrow=slow}");
}

// Written trees: key orders, module numbers and type records on nested keys.
TEST(ProtectionConfiguration, WritersGiveTheirKeysInOrder) {
  TaskExecutionWindowConfigurationEx window;
  // The second entry leaves its start time and preset id empty. Both still get their keys, as
  // zeros and as "PresetId:narrow=", so a writer does not drop fields that hold a default or empty
  // value.
  window.Timetable = {{1, {0, 0, 8}, {0, 0, 17}, "work"}, {6, {}, {59, 59, 23}, ""}};
  // The ports have defaults of 110 and 25, so 0 is a changed value here. The check after the loop
  // shows that it is written as 0 and not turned back into the default.
  NotificationConfiguration ports;
  ports.Email.IncomingServerPort = 0;
  ports.Email.OutgoingServerPort = 0;
  RebootSysinfoConfiguration sysinfo;
  sysinfo.LocationKind = 3;
  sysinfo.LocationStrid = u"strid";
  // The body is shared by two parents, the notification and the recovery plan, and is valid for
  // flags of 57 only, as its nested records carry no "^57". Its retry settings are those
  // EmailNotifyConfiguration gives its member: a bare ErrorConfiguration writes zeros throughout,
  // and the backup error and VM snapshot records start theirs with yet other values.
  const std::string email =
      std::string("{CommonNotify<ConfigurationManagement::CommonNotifyConfiguration>") + kCommonNotify +
      " From:text= LogOnToIncoming:bool=0 IncomingServerAddress:text= IncomingServerPort:u32=110 " +
      Logon("IncomingServerLogon") + " UseSpecifiedOutgoing:bool=0 OutgoingServerAddress:text= OutgoingServerPort:u32=25 " +
      Logon("OutgoingServerLogon") +
      " Encryption:u32=0 Subject:text= RetryConfiguration<ConfigurationManagement::ErrorConfiguration>{SilentMode:bool=0 "
      "ReattemptOnError:bool=1 ReattemptTimeFrame^1<Common::TimePeriod>{PeriodType:u32=1 Value:u32=30} "
      "ReattemptsCount:u32=30 IgnoreErrors:bool=1} EmailServiceProvider:u32=0}";
  // The pairs hold the actual tree first and the expected one second. The window is written three
  // ways on purpose: a plain serializer gets a "vector" node inside the field and items with
  // number and type, while a container-aware one gets "Timetable:vector{...}" with bare items. The
  // empty Presets shows that a container without elements still leaves its node behind.
  const std::pair<std::string, std::string> cases[] = {
      {Written(CommandConfiguration{}),
       "Command:text= CommandArguments:text= WorkingDirectory:text= WaitCommandComplete:bool=1 "
       "ContinueOnCommandError:bool=0"},
      {Written(PrePostCommandConfiguration{}, 0),
       "PreCommands^57<ConfigurationManagement::CommandConfiguration>{Command:text= CommandArguments:text= "
       "WorkingDirectory:text= WaitCommandComplete:bool=1 ContinueOnCommandError:bool=0} UseDefaultCommands:bool=1 "
       "PostCommands^57<ConfigurationManagement::CommandConfiguration>{Command:text= CommandArguments:text= "
       "WorkingDirectory:text= WaitCommandComplete:bool=1 ContinueOnCommandError:bool=0} UsePreCommands:bool=0 "
       "UsePostCommands:bool=0"},
      {Written(PrePostCommandConfiguration{}).substr(0, 60),
       "PreCommands<ConfigurationManagement::CommandConfiguration>{C"},
      {Written(SpeedConfiguration{}), "Mode:u32=0 Value:u32=100"},
      {Written(SchedulingConfiguration{}),
       "Type:u32=2 DistributedByTimeConfiguration^1<Common::TimePeriod>{PeriodType:u32=2 Value:u32=30}"},
      {Written(TaskExecutionWindowConfiguration{}),
       "Mode:u32=0 StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=0} "
       "IntervalInSeconds:u32=0"},
      {Written(window, 0),
       "Enabled:bool=0 Presets{vector{}} Timetable{vector{"
       "item^57<ConfigurationManagement::TaskExecutionWindowTimetableItem>{DayOfWeek:u32=1 "
       "StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=8} "
       "EndTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=17} PresetId:narrow=work} "
       "item^57<ConfigurationManagement::TaskExecutionWindowTimetableItem>{DayOfWeek:u32=6 "
       "StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=0} "
       "EndTime^7<ScheduleManagement::TimeOfDay>{Second:u8=59 Minute:u8=59 Hour:u8=23} PresetId:narrow=}}}"},
      {Written(window, 0, true),
       "Enabled:bool=0 Presets:vector{} Timetable:vector{item{DayOfWeek:u32=1 "
       "StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=8} "
       "EndTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=17} PresetId:narrow=work} "
       "item{DayOfWeek:u32=6 StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=0} "
       "EndTime^7<ScheduleManagement::TimeOfDay>{Second:u8=59 Minute:u8=59 Hour:u8=23} PresetId:narrow=}}"},
      {Written(EventTraceConfiguration{}),
       "WindowsEventLog<ConfigurationManagement::TraceConfiguration>{TraceState:bool=0 TraceLevel:u32=3 "
       "IsGlobalConfigurationUsed:bool=1} Snmp<ConfigurationManagement::SnmpTraceConfiguration>{"
       "CommonTrace<ConfigurationManagement::TraceConfiguration>{TraceState:bool=0 TraceLevel:u32=3 "
       "IsGlobalConfigurationUsed:bool=1} Address:text= Community:text=}"},
      {Written(CommonNotifyConfiguration{}), std::string(kCommonNotify).substr(1, std::string(kCommonNotify).size() - 2)},
      {Written(AlertsConfiguration{{true, 0}}),
       "NoBackupForXDays<ConfigurationManagement::NoBackupForXDaysAlert>{Enabled:bool=1 Days:u32=0}"},
      {Written(ErrorConfiguration{}),
       "SilentMode:bool=0 ReattemptOnError:bool=0 ReattemptTimeFrame^1<Common::TimePeriod>{PeriodType:u32=0 "
       "Value:u32=0} ReattemptsCount:u32=0 IgnoreErrors:bool=0"},
      {Written(BackupErrorConfiguration{}),
       "CommonErrorHandling<ConfigurationManagement::ErrorConfiguration>{SilentMode:bool=1 ReattemptOnError:bool=1 "
       "ReattemptTimeFrame^1<Common::TimePeriod>{PeriodType:u32=1 Value:u32=30} ReattemptsCount:u32=30 "
       "IgnoreErrors:bool=1} IgnoreBadSectors:bool=0"},
      {Written(VMBackupConfiguration{}),
       "Snapshot<ConfigurationManagement::VMSnapshotConfiguration>{"
       "RetryConfiguration<ConfigurationManagement::ErrorConfiguration>{SilentMode:bool=0 ReattemptOnError:bool=1 "
       "ReattemptTimeFrame^1<Common::TimePeriod>{PeriodType:u32=2 Value:u32=5} ReattemptsCount:u32=3 "
       "IgnoreErrors:bool=1} Quiesce:bool=1 ConsistencyPolicy:u32=2} WithHWSnapshot:bool=0 "
       "MaxNumberOfSnapshots:u32=3 UnsupportedDiskBehavour:u32=0"},
      {Written(SchedulerTaskFailureHandling{}),
       "ContinueExecuting:bool=1 RetryFailedTask:bool=0 RetryAttempts:u32=1 "
       "PeriodBetweenRetryAttempts^1<Common::TimePeriod>{PeriodType:u32=3 Value:u32=1}"},
      {Written(SchedulerTaskStartConditions{}),
       "WaitUntilMet:bool=1 RunAnyway:bool=0 RunAnywayAfterPeriod^1<Common::TimePeriod>{PeriodType:u32=3 Value:u32=1}"},
      {Written(ArchiveProtectionConfiguration{}),
       "UsePassword:bool=0 Algorithm:u32=3 " + Logon("PasswordUrl") +
           " PreviousPasswordUrl{optional_type{is_null:bool=1}} " + Logon("CentralizedPasswordID")},
      {Written(IntermediateLocationConfiguration{}),
       "UseDualDestination:bool=0 Path:text= DeleteWhen:u32=0 " + Logon("LocationCredentials") +
           " DualDestinationType:u32=0"},
      {Written(sysinfo), "IsEnabled:bool=0 LocationKind:u32=3 LocationUri:text= LocationStrid:text=strid "
                         "RelativePath:text= " + Logon("LocationCredentials")},
      {Written(NotificationConfiguration{}),
       std::string("Winpopup<ConfigurationManagement::CommonNotifyConfiguration>") + kCommonNotify +
           " Email<ConfigurationManagement::EmailNotifyConfiguration>" + email},
      {Written(DisasterRecoveryPlanConfiguration{}),
       "IsEnabled:bool=0 Email<ConfigurationManagement::EmailNotifyConfiguration>" + email +
           " SaveToFile:bool=0 DrpFilePath:text= " + Logon("FileLocationCredentials")},
  };
  for (const auto& [written, expected] : cases) {
    // Tracing the expected text names the failing case, because every pair is compared by the same
    // line and has no name of its own.
    SCOPED_TRACE(expected);
    EXPECT_EQ(written, expected);
  }
  // The blanks around the searched text make the match exact: the leading one ensures a whole key
  // and the trailing one that the value ends after the 0. The rest of this tree has been compared
  // in full for the default ports.
  const std::string zero_ports = Written(ports);
  EXPECT_NE(zero_ports.find(" IncomingServerPort:u32=0 "), std::string::npos);
  EXPECT_NE(zero_ports.find(" OutgoingServerPort:u32=0 "), std::string::npos);
}

TEST(ProtectionConfiguration, AnOptionalLogonIsWrittenAsItsWrapper) {
  ArchiveProtectionConfiguration protection;
  // Set stores the value and clears the null mark. The wrapper then holds "is_null" with 0
  // followed by "value", while an optional that is null is written with "is_null" of 1 and no
  // "value" at all. The number and type record of the logon sit on "value", not on the field's
  // key.
  protection.PreviousPasswordUrl.Set({u"old", u""});
  const std::string tree = Written(protection);
  EXPECT_NE(tree.find(" PreviousPasswordUrl{optional_type{is_null:bool=0 "
                      "value^1<AccessManagement::Logon>{UserName:text=old Password:text=}}} "),
            std::string::npos)
      << tree;
}

// Readers: a missing or failing field keeps what it held, the rest is still read.
TEST(ProtectionConfiguration, ReadersKeepWhatTheNodeLacks) {
  TaskExecutionWindowPreset preset;
  preset.Speed = {1, 55};
  // ReadOver reads the tree over a copy of what is passed first and returns the result, so held
  // values show whether the reader touched a field. "Speed" is present but lacks "Value": the
  // reader goes into the held record and changes Mode from 1 to 2, while Value stays 55 and does
  // not fall back to 100.
  preset = ReadOver(preset, "PresetId:narrow=p CpuPriority{Priority:u32=5} Speed{Mode:u32=2}");
  EXPECT_EQ(preset.PresetId, "p");
  EXPECT_EQ(preset.CpuPriority.Priority, 5u);
  EXPECT_EQ(preset.Speed.Mode, 2u);
  EXPECT_EQ(preset.Speed.Value, 55u);

  // Here the nested record's node is missing altogether. The period {4, 9} stays, and the type is
  // still changed to 0, so a value of zero in the tree counts as given and not as absent.
  SchedulingConfiguration scheduling{1, {4, 9}};
  scheduling = ReadOver(scheduling, "Type:u32=0");
  EXPECT_EQ(scheduling.Type, 0u);
  EXPECT_EQ(scheduling.DistributedByTimeConfiguration, (Common::TimePeriod{4, 9}));

  EventTraceConfiguration trace;
  // The held values differ from the defaults, which are state 0, level 3 and the global flag set.
  // If the reader reset the nested trace before reading "Snmp", the level would come out as 3 and
  // not as 7.
  trace.Snmp.CommonTrace = {true, 7, false};
  trace = ReadOver(trace, "WindowsEventLog{TraceState:bool=1 TraceLevel:u32=1 IsGlobalConfigurationUsed:bool=0} "
                          "Snmp{Address:text=10.0.0.1 Community:text=public}");
  EXPECT_TRUE(trace.WindowsEventLog.TraceState);
  EXPECT_EQ(trace.Snmp.Address, u"10.0.0.1");
  EXPECT_EQ(trace.Snmp.Community, u"public");
  EXPECT_TRUE(trace.Snmp.CommonTrace.TraceState);
  EXPECT_EQ(trace.Snmp.CommonTrace.TraceLevel, 7u);

  AlertsConfiguration alerts{{true, 9}};
  // "Other" has the same fields as the record the reader looks for, yet nothing is taken from it:
  // nodes are found by key, not by shape, and an unknown key is passed over without an error.
  alerts = ReadOver(alerts, "Other{Enabled:bool=0 Days:u32=1}");
  EXPECT_TRUE(alerts.NoBackupForXDays.Enabled);
  EXPECT_EQ(alerts.NoBackupForXDays.Days, 9u);

  ErrorConfiguration error{false, false, {5, 6}, 1, false};
  // The flags and the count around the period are all given and the period itself is not. {5, 6}
  // must survive, which shows that a missing field in the middle does not stop those after it,
  // such as IgnoreErrors.
  error = ReadOver(error, "SilentMode:bool=1 ReattemptOnError:bool=1 ReattemptsCount:u32=4 IgnoreErrors:bool=1");
  EXPECT_EQ(error.ReattemptTimeFrame, (Common::TimePeriod{5, 6}));
  EXPECT_EQ(error.ReattemptsCount, 4u);
  EXPECT_TRUE(error.IgnoreErrors);

  BackupErrorConfiguration backup_error;
  backup_error.CommonErrorHandling = {false, false, {7, 8}, 2, false};
  backup_error = ReadOver(backup_error, "IgnoreBadSectors:bool=1");
  EXPECT_EQ(backup_error.CommonErrorHandling, (ErrorConfiguration{false, false, {7, 8}, 2, false}));
  EXPECT_TRUE(backup_error.IgnoreBadSectors);

  VMBackupConfiguration vm;
  vm.UnsupportedDiskBehavour = 1;
  // The key is spelled "UnsupportedDiskBehavour", as in the member's name. The usual spelling is
  // just an unknown key, so the value stays 1 here, and the next read with the table's spelling
  // changes it to 2. Correcting the key in the table would make trees that were written with it
  // lose this field on reading.
  vm = ReadOver(vm, "MaxNumberOfSnapshots:u32=9 UnsupportedDiskBehaviour:u32=2");
  EXPECT_EQ(vm.MaxNumberOfSnapshots, 9u);
  EXPECT_EQ(vm.UnsupportedDiskBehavour, 1u);
  vm = ReadOver(vm, "UnsupportedDiskBehavour:u32=2");
  EXPECT_EQ(vm.UnsupportedDiskBehavour, 2u);
}

TEST(ProtectionConfiguration, ExecutionWindowVectorsAreReplacedOnlyWhenTheirNodesAreThere) {
  TaskExecutionWindowConfigurationEx held;
  // Both vectors hold an "old" element that no tree below contains, so what is left of them tells
  // whether a vector was replaced, added to or left alone.
  held.Presets = {TaskExecutionWindowPreset{"old", {1}, {1, 1}}};
  held.Timetable = {{2, {}, {}, "old"}};

  // The two items replace the old preset and are not appended to it. Each item is read into a
  // freshly made element: "a" names nothing but its id and so gets the default priority 3 and
  // speed {0, 100}, with nothing carried over from the held preset's {1} and {1, 1}. The timetable
  // has no node and stays.
  const TaskExecutionWindowConfigurationEx two = ReadOver(
      held, "Enabled:bool=1 Presets{vector{item{PresetId:narrow=a} item{PresetId:narrow=b "
            "CpuPriority{Priority:u32=1} Speed{Mode:u32=1 Value:u32=5}}}}");
  EXPECT_TRUE(two.Enabled);
  ASSERT_EQ(two.Presets.size(), 2u);
  EXPECT_EQ(two.Presets[0], (TaskExecutionWindowPreset{"a", {3}, {0, 100}}));
  EXPECT_EQ(two.Presets[1], (TaskExecutionWindowPreset{"b", {1}, {1, 5}}));
  EXPECT_EQ(two.Timetable, held.Timetable);

  // A priority of 0 given in the item is kept as 0, while the missing speed takes the defaults. A
  // given zero and an absent field must not be confused when an element is filled.
  const TaskExecutionWindowConfigurationEx speedless =
      ReadOver(held, "Presets{vector{item{PresetId:narrow=c CpuPriority{Priority:u32=0}}}}");
  ASSERT_EQ(speedless.Presets.size(), 1u);
  EXPECT_EQ(speedless.Presets[0], (TaskExecutionWindowPreset{"c", {0}, {0, 100}}));

  // An empty "vector" node is an instruction to empty the field, which differs from leaving the
  // field out. The presets have no node here and keep their element.
  const TaskExecutionWindowConfigurationEx emptied = ReadOver(held, "Timetable{vector{}}");
  EXPECT_TRUE(emptied.Timetable.empty());
  EXPECT_EQ(emptied.Presets, held.Presets);

  // "Presets" without its "vector" fails alone; "Timetable" is still read.
  const TaskExecutionWindowConfigurationEx failed = ReadOver(
      held, "Presets{item{PresetId:narrow=x}} Timetable{vector{item{DayOfWeek:u32=5 PresetId:narrow=t}}}");
  // The vector is cleared once its "vector" node has been entered, and here that step fails, so
  // the old presets survive. The new timetable entry has no times in the tree, and both come out
  // as zeros.
  EXPECT_EQ(failed.Presets, held.Presets);
  ASSERT_EQ(failed.Timetable.size(), 1u);
  EXPECT_EQ(failed.Timetable[0], (TaskExecutionWindowTimetableItem{5, {}, {}, "t"}));
}

TEST(ProtectionConfiguration, LogonFieldsAreReadWholeOrKept) {
  ArchiveProtectionConfiguration protection;
  protection.PasswordUrl = {u"kept", u""};
  protection.PreviousPasswordUrl.Set({u"previous", u""});
  // Three logon fields take three ways in one read: PasswordUrl is absent and stays "kept",
  // PreviousPasswordUrl is told to be null and loses its value, and CentralizedPasswordID is given
  // with both texts and replaced. An empty password counts as present, as its key is there.
  const ArchiveProtectionConfiguration read = ReadOver(
      protection, "UsePassword:bool=1 Algorithm:u32=2 PreviousPasswordUrl{optional_type{is_null:bool=1}} "
                  "CentralizedPasswordID{UserName:text=central Password:text=}");
  EXPECT_TRUE(read.UsePassword);
  EXPECT_EQ(read.Algorithm, 2u);
  EXPECT_EQ(read.PasswordUrl, (AccessManagement::Logon{u"kept", u""}));
  EXPECT_TRUE(read.PreviousPasswordUrl.IsNull);
  EXPECT_EQ(read.CentralizedPasswordID, (AccessManagement::Logon{u"central", u""}));

  // A logon without its password is not taken; the optional is emptied once entered.
  const ArchiveProtectionConfiguration half = ReadOver(
      protection, "PasswordUrl{UserName:text=other} PreviousPasswordUrl{optional_type{is_null:bool=0 "
                  "value{UserName:text=x}}}");
  // The name "other" was readable but must not reach the record, since a new name beside an old
  // password would be a logon nobody entered. The optional behaves differently: entering its
  // wrapper already gives up "previous", so the same kind of failure leaves it null and not as it
  // was.
  EXPECT_EQ(half.PasswordUrl, (AccessManagement::Logon{u"kept", u""}));
  EXPECT_TRUE(half.PreviousPasswordUrl.IsNull);

  RebootSysinfoConfiguration sysinfo;
  sysinfo = ReadOver(sysinfo, "IsEnabled:bool=1 LocationKind:u32=3 LocationStrid:text=s1 "
                              "LocationCredentials{UserName:text=u Password:text=}");
  EXPECT_EQ(sysinfo.LocationKind, 3u);
  EXPECT_EQ(sysinfo.LocationStrid, u"s1");
  EXPECT_EQ(sysinfo.LocationCredentials.UserName, u"u");

  EmailNotifyConfiguration email;
  email.IncomingServerLogon = {u"in", u""};
  email.RetryConfiguration.ReattemptsCount = 8;
  // The given port 0 replaces the default of 25, and the missing incoming logon keeps its name.
  // "RetryConfiguration" is an ordinary nested record and not a logon, so it is merged field by
  // field: SilentMode changes and the count of 8 stays.
  email = ReadOver(email, "IncomingServerPort:u32=995 OutgoingServerAddress:text=smtp OutgoingServerPort:u32=0 "
                          "OutgoingServerLogon{UserName:text=out Password:text=} "
                          "RetryConfiguration{SilentMode:bool=1} EmailServiceProvider:u32=2");
  EXPECT_EQ(email.IncomingServerPort, 995u);
  EXPECT_EQ(email.IncomingServerLogon, (AccessManagement::Logon{u"in", u""}));
  EXPECT_EQ(email.OutgoingServerAddress, u"smtp");
  EXPECT_EQ(email.OutgoingServerPort, 0u);
  EXPECT_EQ(email.OutgoingServerLogon, (AccessManagement::Logon{u"out", u""}));
  EXPECT_TRUE(email.RetryConfiguration.SilentMode);
  EXPECT_EQ(email.RetryConfiguration.ReattemptsCount, 8u);
  EXPECT_EQ(email.EmailServiceProvider, 2u);

  DisasterRecoveryPlanConfiguration plan;
  plan.Email.From = u"kept@example.org";
  // No "Email" node is given, so the whole mail record with its sender stays, while the fields
  // before and after it are read.
  plan = ReadOver(plan, "IsEnabled:bool=1 SaveToFile:bool=1 DrpFilePath:text=/drp "
                        "FileLocationCredentials{UserName:text=f Password:text=}");
  EXPECT_TRUE(plan.IsEnabled);
  EXPECT_EQ(plan.Email.From, u"kept@example.org");
  EXPECT_TRUE(plan.SaveToFile);
  EXPECT_EQ(plan.DrpFilePath, u"/drp");
  EXPECT_EQ(plan.FileLocationCredentials.UserName, u"f");
}

// Every type written with all fields changed reads back equal, passwords included.
TEST(ProtectionConfiguration, FilledRecordsReadBackEqual) {
  NotificationConfiguration notification;
  notification.Winpopup = {true, 3, u"admins", true, 60};
  notification.Email.From = u"agent@example.org";
  notification.Email.IncomingServerLogon = {u"in", u"pw-i"};
  notification.Email.OutgoingServerLogon = {u"out", u"pw-o"};
  notification.Email.RetryConfiguration = {true, false, {4, 2}, 7, false};
  notification.Email.Encryption = 2;
  // The two halves of this test use different flags. The notification is written with 57 in force,
  // so its own records carry no number, and the protection is written with flags 0. Both trees
  // read back, so the reader depends neither on the number being there nor on its absence.
  const NotificationConfiguration read_notification = [&] {
    TreeSerializer s;
    s.SetFlags(57);
    s << notification;
    return ReadOver(NotificationConfiguration{}, s.Tree());
  }();
  EXPECT_EQ(read_notification, notification);

  // The optional is left empty in the braces and filled by Set afterwards, which also clears its
  // null mark. Both passwords around it are not empty, so a logon read into the wrong one of the
  // three fields would show as a difference.
  ArchiveProtectionConfiguration protection{true, 5, {u"a", u"pa"}, {}, {u"c", u"pc"}};
  protection.PreviousPasswordUrl.Set({u"b", u"pb"});
  TreeSerializer s;
  s << protection;
  EXPECT_EQ(ReadOver(ArchiveProtectionConfiguration{}, s.Tree()), protection);
}

// A serializer failure at any call leaves every object the writer opened ended; one of a value
// or of a begun object passes out (an object's end that fails is traced by its scope).
TEST(ProtectionConfiguration, AWriterFailureLeavesTheObjectsEnded) {
  DisasterRecoveryPlanConfiguration plan;
  // A first run without a failure counts the serializer's calls, so the loop below covers each of
  // them without a fixed number. The lower bound of 40 guards against a recorder that counts too
  // little, with which the loop would pass while checking next to nothing.
  TreeSerializer whole;
  whole << plan;
  const int calls = whole.Calls();
  ASSERT_GT(calls, 40);
  int thrown = 0;
  for (int fail_at = 1; fail_at <= calls; ++fail_at) {
    SCOPED_TRACE(fail_at);
    // The first argument chooses the plain, not container-aware, form; the second is the number of
    // the call that fails, counted from 1. Each round needs a fresh serializer, as the count and
    // the open objects belong to it.
    TreeSerializer s(false, fail_at);
    try {
      s << plan;
    } catch (const Common::Error&) {
      ++thrown;
    }
    // Checked whether or not the writer threw. An object left open after an exception would make
    // whatever the caller writes next land inside it.
    EXPECT_EQ(s.Depth(), 0);
  }
  // Seven objects end: "Email" with "CommonNotify", two logons, "RetryConfiguration" and its
  // period, and "FileLocationCredentials"; every other call throws.
  EXPECT_EQ(thrown, calls - 7);
}

// Snapshots, volumes, archive files, transfer, media and tape: each writer's tree, with the
// operation of every value kind (u16, u64, i64, narrow and UTF-16 text) as tabled.
TEST(ProtectionConfiguration, SnapshotMediaAndTapeWritersGiveTheirKeysInOrder) {
  SnapshotStorageConfiguration storage;
  storage.StoragePath = u"/var/snap";
  // This is 4294967301, which needs more than 32 bits: cut to 32 it would be written as 5. The
  // reader test uses the same number for the same reason. The default is the largest 64-bit value,
  // 18446744073709551615, and is written as an unsigned number, not as -1.
  storage.CacheDriveMinimumFreeSpaceBytes = (1ull << 32) + 5;
  OneClickRecoveryConfiguration recovery;
  recovery.Enabled = true;
  recovery.Credentials.Set({u"admin", u"pw"});
  // Values are chosen to reveal a wrong width or sign. A split size of -4294967296 has 32 zero
  // bits at its low end and would come out as 0 if narrowed; 1ull << 40 is 1099511627776; 65535 is
  // the largest u16. Flags of 0 change nothing for records that have only plain fields, because
  // the number is shown on the keys of nested records.
  const std::pair<std::string, std::string> cases[] = {
      {Written(SnapshotStorageConfiguration{}),
       "StoragePath:text= AbsoluteSize:u32=0 RelativeSize:u32=20 "
       "CacheDriveMinimumFreeSpaceBytes:u64=18446744073709551615"},
      {Written(storage),
       "StoragePath:text=/var/snap AbsoluteSize:u32=0 RelativeSize:u32=20 "
       "CacheDriveMinimumFreeSpaceBytes:u64=4294967301"},
      {Written(LvmSnapshotsConfiguration{true}), "UseLvmSnapshots:bool=1"},
      {Written(VolumeConfiguration{}),
       "UseMultiVolumeSnapshot:bool=1 UseVolumeShadowService:bool=1 UseNativeVssProvider:bool=0 UseVssFlags:u32=16 "
       "ForceVssFullBackup:bool=0 ForceDisableImplicitExclusions:bool=0 UseAllVssWritersExceptDisabled:bool=0"},
      {Written(FileLevelBackupSnapshotConfiguration{}), "Mode:u32=1"},
      {Written(IncrementalBackupConfiguration{}), "FastBackup:bool=1 CbtUsage:u32=1"},
      {Written(ForensicConfiguration{}), "DumpType:u32=0 AddRunningProcessesSnapshot:bool=1"},
      {Written(OzmiBackupConfiguration{}), "MsSqlTruncateLogs:bool=1"},
      {Written(VMPowerManagementConfiguration{true, false}, 0), "PowerOffBeforeStart:bool=1 PowerOnAfterFinish:bool=0"},
      {Written(OneClickRecoveryConfiguration{}), "Enabled:bool=0 Credentials{optional_type{is_null:bool=1}}"},
      {Written(recovery),
       "Enabled:bool=1 Credentials{optional_type{is_null:bool=0 "
       "value^1<AccessManagement::Logon>{UserName:text=admin Password:text=pw}}}"},
      {Written(DiskRestoreConfiguration{true}, 0), "EnableResizeFromTapes:bool=1"},
      {Written(CompressionLevelConfiguration{}), "Level:u32=1"},
      {Written(FileSecurityConfiguration{}), "PreserveSecuritySettings:bool=1"},
      {Written(ArchiveFileSecurityConfiguration{}),
       "CommonSecurityConfiguration<ConfigurationManagement::FileSecurityConfiguration>{PreserveSecuritySettings:bool=1} "
       "StoreAsDecrypted:bool=0"},
      {Written(ArchiveFileSecurityConfiguration{{false}, true}, 0),
       "CommonSecurityConfiguration^57<ConfigurationManagement::FileSecurityConfiguration>{"
       "PreserveSecuritySettings:bool=0} StoreAsDecrypted:bool=1"},
      {Written(ArchiveSplittingConfiguration{}), "SplitSize:i64=9223372036854775807"},
      {Written(ArchiveSplittingConfiguration{-4294967296}), "SplitSize:i64=-4294967296"},
      {Written(FtpConnectionConfiguration{}), "ConnectionMode:u32=0 ServerCommandPort:u32=21"},
      {Written(EjectingRules{true, false}), "EjectMediaIfSuccessfull:bool=1 EjectFullMedia:bool=0"},
      {Written(BackupCatalogingConfiguration{}), "IsEnabled:bool=0"},
      {Written(TapeDevice{"0x1f", "LTO-9"}), "ID:narrow=0x1f Name:narrow=LTO-9"},
      {Written(MultistreamingOptions{}), "SegmentSize:u64=8388608 MemoryCacheSize:u64=16777216"},
      {Written(MultistreamingOptions{1ull << 40, 0}), "SegmentSize:u64=1099511627776 MemoryCacheSize:u64=0"},
      {Written(MultiplexingOptions{}), "StreamsPerDrive:u16=2 Token:narrow="},
      {Written(MultiplexingOptions{65535, "t-1"}), "StreamsPerDrive:u16=65535 Token:narrow=t-1"},
  };
  for (const auto& [written, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(written, expected);
  }
}

// True for a type when `d >> value` compiles for it. It tells that a reader is declared, not that
// the reader works, and it lets the next test state the absence of one without causing a compile
// error.
template <typename T>
concept Readable = requires(Serialization::Deserializer& d, T& value) { d >> value; };

TEST(ProtectionConfiguration, PowerManagementAndDiskRestoreAreWrittenOnly) {
  // These checks run when the test is compiled, so giving either type a reader stops the build
  // here. The positive check on two other types is needed as well: a concept that was false for
  // everything would satisfy the first two lines.
  static_assert(!Readable<VMPowerManagementConfiguration>);
  static_assert(!Readable<DiskRestoreConfiguration>);
  static_assert(Readable<OneClickRecoveryConfiguration> && Readable<FtpConnectionConfiguration>);
  // Having no reader does not mean having no type record. Both types are still written as nested
  // records or looked up by type, and need their qualified name for that.
  EXPECT_STREQ(Serialization::GetMetaInfo<VMPowerManagementConfiguration>()->at(0).Value,
               "ConfigurationManagement::VMPowerManagementConfiguration");
  EXPECT_STREQ(Serialization::GetMetaInfo<DiskRestoreConfiguration>()->at(0).Value,
               "ConfigurationManagement::DiskRestoreConfiguration");
  EXPECT_STREQ(Serialization::GetMetaInfo<FtpConnectionConfiguration>()->at(0).Value,
               "ConfigurationManagement::FtpConnectionConfiguration");
  // The records of every table type of these kinds are the unit's own.
  EXPECT_EQ(Serialization::GetMetaInfo<VolumeConfiguration>().get(), TypeRecords()[18].get());
  EXPECT_EQ(Serialization::GetMetaInfo<TapeDevice>().get(), TypeRecords()[49].get());
  EXPECT_EQ(Serialization::GetMetaInfo<OzmiBackupConfiguration>().get(), TypeRecords()[46].get());
}

TEST(ProtectionConfiguration, SnapshotMediaAndTapeReadersTakeTheirKindsAndKeepTheRest) {
  // RelativeSize is the one field missing from the tree and stays 2, though fields on both sides
  // of it are read.
  SnapshotStorageConfiguration storage = ReadOver(
      SnapshotStorageConfiguration{u"old", 1, 2, 3},
      "StoragePath:text=/snap AbsoluteSize:u32=7 CacheDriveMinimumFreeSpaceBytes:u64=4294967301");
  EXPECT_EQ(storage.StoragePath, u"/snap");
  EXPECT_EQ(storage.AbsoluteSize, 7u);
  EXPECT_EQ(storage.RelativeSize, 2u);
  EXPECT_EQ(storage.CacheDriveMinimumFreeSpaceBytes, (1ull << 32) + 5);
  // A 32-bit value where the size is 64-bit fails alone.
  storage = ReadOver(storage, "RelativeSize:u32=9 CacheDriveMinimumFreeSpaceBytes:u32=1");
  // The good field before the bad one is taken. The size keeps what the previous read gave it,
  // 4294967301, and becomes neither 1 nor the default.
  EXPECT_EQ(storage.RelativeSize, 9u);
  EXPECT_EQ(storage.CacheDriveMinimumFreeSpaceBytes, (1ull << 32) + 5);

  VolumeConfiguration volumes;
  // The tree turns each of the six flags away from its default and leaves out the number, so 99
  // must be the one thing left of the old record. A reader that mixed up two flags of equal value
  // would not show here, but one that missed a flag would.
  volumes.UseVssFlags = 99;
  volumes = ReadOver(volumes, "UseMultiVolumeSnapshot:bool=0 UseVolumeShadowService:bool=0 UseNativeVssProvider:bool=1 "
                              "ForceVssFullBackup:bool=1 ForceDisableImplicitExclusions:bool=1 "
                              "UseAllVssWritersExceptDisabled:bool=1");
  EXPECT_EQ(volumes, (VolumeConfiguration{false, false, true, 99, true, true, true}));

  // The text is parsed as signed over the full range: -9223372036854775808 is the smallest int64
  // and has no positive counterpart, so a parser that read the digits first and negated afterwards
  // could overflow on it.
  EXPECT_EQ(ReadOver(ArchiveSplittingConfiguration{}, "SplitSize:i64=-4294967296").SplitSize, -4294967296ll);
  EXPECT_EQ(ReadOver(ArchiveSplittingConfiguration{}, "SplitSize:i64=-9223372036854775808").SplitSize,
            std::numeric_limits<int64_t>::min());
  // A small positive number would fit, but it is marked u64 and the field is i64. Kinds have to
  // match exactly; there is no conversion by value, and the 5 stays.
  EXPECT_EQ(ReadOver(ArchiveSplittingConfiguration{5}, "SplitSize:u64=6").SplitSize, 5);

  EXPECT_EQ(ReadOver(MultiplexingOptions{}, "StreamsPerDrive:u16=65535 Token:narrow=tok"),
            (MultiplexingOptions{65535, "tok"}));
  // Both fields have the right key and the wrong kind: u32 for a u16, and UTF-16 text for a narrow
  // one. Neither is converted, even though 7 would fit. The tape device below shows the same for a
  // single field, with the field after it still read.
  EXPECT_EQ(ReadOver(MultiplexingOptions{3, "kept"}, "StreamsPerDrive:u32=7 Token:text=other"),
            (MultiplexingOptions{3, "kept"}));
  EXPECT_EQ(ReadOver(TapeDevice{"i", "n"}, "ID:text=x Name:narrow=drive"), (TapeDevice{"i", "drive"}));
  EXPECT_EQ(ReadOver(MultistreamingOptions{1, 2}, "SegmentSize:u64=1099511627776 MemoryCacheSize:u32=3"),
            (MultistreamingOptions{1ull << 40, 2}));

  EXPECT_EQ(ReadOver(EjectingRules{}, "EjectMediaIfSuccessfull:bool=1 EjectFullMedia:bool=1"),
            (EjectingRules{true, true}));
  // The key has a double "l" at its end, as in the member's name. With the usual spelling the flag
  // is not found and stays false, so the odd spelling is part of the stored format.
  EXPECT_EQ(ReadOver(EjectingRules{}, "EjectMediaIfSuccessful:bool=1"), (EjectingRules{false, false}));

  // The two reads are mirror images: one gives the plain flag and the other the nested record, and
  // each leaves the other part as it was. The held nested flag is false because its default is
  // true, so a reset would be seen.
  EXPECT_EQ(ReadOver(ArchiveFileSecurityConfiguration{{false}, false}, "StoreAsDecrypted:bool=1"),
            (ArchiveFileSecurityConfiguration{{false}, true}));
  EXPECT_EQ(ReadOver(ArchiveFileSecurityConfiguration{{false}, false},
                     "CommonSecurityConfiguration{PreserveSecuritySettings:bool=1}"),
            (ArchiveFileSecurityConfiguration{{true}, false}));

  EXPECT_EQ(ReadOver(FtpConnectionConfiguration{}, "ServerCommandPort:u32=2121"), (FtpConnectionConfiguration{0, 2121}));
  EXPECT_EQ(ReadOver(IncrementalBackupConfiguration{}, "FastBackup:bool=0 CbtUsage:u32=2"),
            (IncrementalBackupConfiguration{false, 2}));
  EXPECT_EQ(ReadOver(ForensicConfiguration{}, "DumpType:u32=3"), (ForensicConfiguration{3, true}));
  EXPECT_EQ(ReadOver(OzmiBackupConfiguration{}, "MsSqlTruncateLogs:bool=0").MsSqlTruncateLogs, false);
  EXPECT_EQ(ReadOver(LvmSnapshotsConfiguration{}, "UseLvmSnapshots:bool=1").UseLvmSnapshots, true);
  EXPECT_EQ(ReadOver(FileLevelBackupSnapshotConfiguration{}, "Mode:u32=0").Mode, 0u);
  EXPECT_EQ(ReadOver(CompressionLevelConfiguration{}, "Level:u32=9").Level, 9u);
  EXPECT_EQ(ReadOver(BackupCatalogingConfiguration{}, "IsEnabled:bool=1").IsEnabled, true);
}

TEST(ProtectionConfiguration, OneClickRecoveryCredentialsTravelAsAnOptional) {
  OneClickRecoveryConfiguration held;
  held.Credentials.Set({u"kept", u"pw"});
  // Making the optional null also puts its value back to empty credentials, so the old name and
  // password do not linger behind the null mark. Without a "Credentials" node, as in the read
  // after it, mark and value both stay.
  const OneClickRecoveryConfiguration nulled =
      ReadOver(held, "Enabled:bool=1 Credentials{optional_type{is_null:bool=1}}");
  EXPECT_TRUE(nulled.Enabled);
  EXPECT_TRUE(nulled.Credentials.IsNull);
  EXPECT_EQ(nulled.Credentials.Value, (Common::Credentials{}));
  EXPECT_EQ(ReadOver(held, "Enabled:bool=1").Credentials, held.Credentials);
  const OneClickRecoveryConfiguration read = ReadOver(
      OneClickRecoveryConfiguration{},
      "Credentials{optional_type{is_null:bool=0 value{UserName:text=u Password:text=p}}}");
  EXPECT_FALSE(read.Credentials.IsNull);
  EXPECT_EQ(read.Credentials.Value, (Common::Credentials{u"u", u"p"}));
  // Entered and then failed: null.
  EXPECT_TRUE(ReadOver(held, "Credentials{optional_type{is_null:bool=0 value{UserName:text=u}}}").Credentials.IsNull);

  EXPECT_EQ(ReadOver(OneClickRecoveryConfiguration{}, Written(OneClickRecoveryConfiguration{})),
            OneClickRecoveryConfiguration{});
}

TEST(ProtectionConfiguration, TapeDevicesThroughTheIteratorAreItemsOfTheirTwoTexts) {
  EXPECT_EQ(Iterated(std::vector<TapeDevice>{}), "");
  // The empty ID of the second device is written as "ID:narrow=" and the item is not skipped. The
  // items have no type record, in contrast to those of a plain "Devices{vector{...}}" node.
  EXPECT_EQ(Iterated(std::vector<TapeDevice>{{"0x1f", "LTO-9"}, {"", "spare"}}),
            "item{ID:narrow=0x1f Name:narrow=LTO-9} item{ID:narrow= Name:narrow=spare}");
}

Common::Guid GuidOf(const char* text) {
  Common::Guid guid;
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used in
  // a function that returns one. A text that does not parse is reported with its content, and the
  // test goes on with whatever the guid then holds.
  EXPECT_TRUE(guid.Parse(text)) << text;
  return guid;
}

// Exclusions, continuous protection and media components: text vectors and the GUID list.
TEST(ProtectionConfiguration, ExclusionsCdpAndMediaWriteTheirContainers) {
  // One mask vector is filled and the other empty, so the round trip further down has to replace
  // one old vector and empty the other.
  const ExclusionsInfo two_masks{false, true, {u"*.tmp", u"~*"}, {}};
  CdpConfiguration cdp;
  cdp.Processes = {u"sqlservr.exe"};
  cdp.Files.ExcludeHidden = true;
  cdp.Files.InclusionMasks = {u"*.mdf"};
  // The text starts after the key, so that it can follow both "Files" and "Files^57". It is for
  // the plain form; the container-aware case spells out its own, as "vector" there belongs to the
  // field and not to a node inside it.
  const std::string files =
      "<ConfigurationManagement::ExclusionsInfo>{ExcludeHidden:bool=1 ExcludeSystem:bool=0 ExclusionMasks{vector{}} "
      "InclusionMasks{vector{item:text=*.mdf}}}";
  MediaComponentsConfiguration media;
  // The media field is a std::list, and its node is accordingly called "list" and not "vector".
  // Items are written as text in upper case with hyphens and without braces, under the kind
  // "guid".
  media.Components = {GuidOf("8F01AC13-F59E-4851-9204-DE1FD77E36B4"), GuidOf("1F2E3D4C-0000-4000-8000-00000000000A")};
  const std::pair<std::string, std::string> cases[] = {
      {Written(two_masks),
       "ExcludeHidden:bool=0 ExcludeSystem:bool=1 ExclusionMasks{vector{item:text=*.tmp item:text=~*}} "
       "InclusionMasks{vector{}}"},
      {Written(two_masks, 57, true),
       "ExcludeHidden:bool=0 ExcludeSystem:bool=1 ExclusionMasks:vector{item:text=*.tmp item:text=~*} "
       "InclusionMasks:vector{}"},
      {Written(cdp), "Processes{vector{item:text=sqlservr.exe}} Files" + files},
      {Written(cdp, 0), "Processes{vector{item:text=sqlservr.exe}} Files^57" + files},
      {Written(cdp, 0, true),
       "Processes:vector{item:text=sqlservr.exe} Files^57<ConfigurationManagement::ExclusionsInfo>{ExcludeHidden:bool=1 "
       "ExcludeSystem:bool=0 ExclusionMasks:vector{} InclusionMasks:vector{item:text=*.mdf}}"},
      {Written(MediaComponentsConfiguration{}), "Components{list{}}"},
      {Written(media),
       "Components{list{item:guid=8F01AC13-F59E-4851-9204-DE1FD77E36B4 item:guid=1F2E3D4C-0000-4000-8000-00000000000A}}"},
      {Written(media, 57, true),
       "Components:list{item:guid=8F01AC13-F59E-4851-9204-DE1FD77E36B4 item:guid=1F2E3D4C-0000-4000-8000-00000000000A}"},
  };
  for (const auto& [written, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(written, expected);
  }
  // Both vectors of the held record contain "old". Equality with two_masks means that the new
  // masks were not appended to it and that the empty vector in the tree removed it.
  const ExclusionsInfo read = ReadOver(ExclusionsInfo{true, false, {u"old"}, {u"old"}}, Written(two_masks));
  EXPECT_EQ(read, two_masks);
  EXPECT_EQ(ReadOver(CdpConfiguration{}, Written(cdp)), cdp);
  const MediaComponentsConfiguration media_read = ReadOver(MediaComponentsConfiguration{}, Written(media));
  EXPECT_EQ(media_read.Components, media.Components);
}

TEST(ProtectionConfiguration, TextVectorsAreReplacedOnceTheirVectorIsEntered) {
  const ExclusionsInfo held{false, false, {u"a", u"b"}, {u"c"}};
  const ExclusionsInfo replaced =
      ReadOver(held, "ExclusionMasks{vector{item:text=x}} InclusionMasks{vector{}}");
  EXPECT_EQ(replaced.ExclusionMasks, (std::vector<Common::String>{u"x"}));
  EXPECT_TRUE(replaced.InclusionMasks.empty());
  // No "vector" node, or no field: the masks stay.
  const ExclusionsInfo kept = ReadOver(held, "ExclusionMasks{item:text=x} ExcludeHidden:bool=1");
  // One field lacks its "vector" node and the other is missing, and both keep their elements. The
  // hidden flag comes after the failed field in the tree and is still taken.
  EXPECT_EQ(kept.ExclusionMasks, held.ExclusionMasks);
  EXPECT_EQ(kept.InclusionMasks, held.InclusionMasks);
  EXPECT_TRUE(kept.ExcludeHidden);

  // An item that is not a text ends the vector after the empty element made for it; the next
  // field is still read.
  const ExclusionsInfo broken = ReadOver(
      held, "ExclusionMasks{vector{item:text=p item:u32=5 item:text=q}} InclusionMasks{vector{item:text=i}}");
  // Traced through: "p" is read into the first element, a second element is added and then the u32
  // item fails to fill it, and reading stops, so "q" is not reached. The old "a" and "b" are gone
  // because the vector was cleared on entry.
  EXPECT_EQ(broken.ExclusionMasks, (std::vector<Common::String>{u"p", u""}));
  EXPECT_EQ(broken.InclusionMasks, (std::vector<Common::String>{u"i"}));

  CdpConfiguration cdp;
  cdp.Processes = {u"old.exe"};
  cdp.Files.ExclusionMasks = {u"keep"};
  // With a bad first item the result is one empty text, not an empty vector and not "old.exe".
  // Code that uses Processes after a read has to expect such an empty element.
  const CdpConfiguration cdp_read = ReadOver(cdp, "Processes{vector{item:u32=1}} Files{ExcludeSystem:bool=1}");
  EXPECT_EQ(cdp_read.Processes, (std::vector<Common::String>{u""}));
  EXPECT_TRUE(cdp_read.Files.ExcludeSystem);
  EXPECT_EQ(cdp_read.Files.ExclusionMasks, cdp.Files.ExclusionMasks);
}

TEST(ProtectionConfiguration, MediaComponentsKeepTheirOrderAndReplaceOnlyUnderList) {
  MediaComponentsConfiguration held;
  held.Components = {GuidOf("00000000-0000-0000-0000-000000000001")};
  // The items are deliberately out of order, C then A then B. The list must keep this order, so a
  // reader that sorted the components or collected them in a set would fail.
  const MediaComponentsConfiguration read = ReadOver(
      held, "Components{list{item:guid=C0000000-0000-0000-0000-000000000003 "
            "item:guid=A0000000-0000-0000-0000-000000000001 item:guid=B0000000-0000-0000-0000-000000000002}}");
  EXPECT_EQ(read.Components, (std::list<Common::Guid>{GuidOf("C0000000-0000-0000-0000-000000000003"),
                                                      GuidOf("A0000000-0000-0000-0000-000000000001"),
                                                      GuidOf("B0000000-0000-0000-0000-000000000002")}));
  // "vector" in place of "list" is not accepted, even with a well-formed guid inside, and the held
  // component stays. In the next read the list is entered and its second item has the wrong kind,
  // which leaves a default guid at the end, as with the text vectors.
  EXPECT_EQ(ReadOver(held, "Components{vector{item:guid=C0000000-0000-0000-0000-000000000003}}").Components,
            held.Components);
  EXPECT_EQ(ReadOver(held, "Components{list{item:guid=C0000000-0000-0000-0000-000000000003 item:text=x}}").Components,
            (std::list<Common::Guid>{GuidOf("C0000000-0000-0000-0000-000000000003"), Common::Guid()}));
}

// The additional, disk, tape and simultaneous-backup options.
constexpr char kDefaultAdditional[] =
    "OverwriteDataOnTape:bool=0 AskForFirstMedia:bool=0 ResetArchiveBit:bool=0 SyntheticBackup:bool=0 "
    "WakeOnLan:bool=0 DismountMedia:bool=0 MediaSelectionRule:u32=128 DisableDedupeAtSource:bool=0 "
    "RebootAfterOperation:bool=0 DeleteOldSlicesDuringBackup:bool=0 "
    "FtpConfiguration<ConfigurationManagement::FtpConnectionConfiguration>{ConnectionMode:u32=0 "
    "ServerCommandPort:u32=21} SaveSoftwareRaidConfiguration:bool=1 BackupMountPointContent:bool=0 "
    "MediaEjectingRules{optional_type{is_null:bool=1}} FixedDriveBehaviorOnRemovable:bool=1 "
    "PreserveTapesPosition:bool=1 WeeklyBackupDay:u8=1 BackupConsolidation:bool=0 BackupValidation:bool=0 "
    "InheritArchiveSecurity:bool=0";

// The start of `tree` as long as `expected`.
std::string Head(const std::string& tree, const std::string& expected) { return tree.substr(0, expected.size()); }

// The records here combine vectors, optionals and nested records, so one tree shows how their
// nodes sit side by side. Each default is written once and each container or optional also with
// content, as a null optional hides the key, number and type of its value.
TEST(ProtectionConfiguration, BackupAggregatesWriteTheirFieldsInOrder) {
  AdditionalBackupConfiguration ejecting;
  ejecting.MediaEjectingRules.Set({true, false});
  ejecting.WeeklyBackupDay = 7;
  DiskBackupConfiguration disk;
  disk.ApplicationsToProtect = {"sql", "exchange"};
  disk.ForensicData.Set({2, false});
  TapeBackupConfiguration tapes;
  tapes.TapeSet = u"weekly";
  tapes.Devices = {{"0x1f", "LTO-9"}};
  tapes.Multistreaming.Set({});
  tapes.Multiplexing.Set({4, "tok"});
  // The text begins with the 13 characters of its key "RebootSysinfo". The case with flags 0
  // writes the key with "^57" itself and continues with sysinfo.substr(13), which starts at the
  // "<" of the type record.
  const std::string sysinfo =
      "RebootSysinfo<ConfigurationManagement::RebootSysinfoConfiguration>{IsEnabled:bool=0 LocationKind:u32=0 "
      "LocationUri:text= LocationStrid:text= RelativePath:text= " + Logon("LocationCredentials") + "}";
  // This and the two texts below are compared through Head, that is, with the beginning of a tree
  // only. They cover the container in question; what follows it is pinned by the full trees of the
  // other cases.
  const std::string aware_apps =
      "SectorBySector:bool=0 CacheFSMeta:bool=0 ApplicationsToProtect:vector{item:narrow=sql item:narrow=exchange} ";
  const std::string devices_in_57 =
      "TapeSet:text=weekly OverwriteDataOnTape:bool=0 PreserveTapesPosition:bool=1 "
      "Devices{vector{item<ConfigurationManagement::TapeDevice>{ID:narrow=0x1f Name:narrow=LTO-9}}} ";
  // The text runs on into the next key. This proves that the single item and the vector are closed
  // directly after the device, without a further node around them.
  const std::string aware_devices =
      "TapeSet:text=weekly OverwriteDataOnTape:bool=0 PreserveTapesPosition:bool=1 "
      "Devices:vector{item{ID:narrow=0x1f Name:narrow=LTO-9}} Multistreaming";
  const std::pair<std::string, std::string> cases[] = {
      {Written(AdditionalBackupConfiguration{}), kDefaultAdditional},
      {Written(ejecting),
       "OverwriteDataOnTape:bool=0 AskForFirstMedia:bool=0 ResetArchiveBit:bool=0 SyntheticBackup:bool=0 "
       "WakeOnLan:bool=0 DismountMedia:bool=0 MediaSelectionRule:u32=128 DisableDedupeAtSource:bool=0 "
       "RebootAfterOperation:bool=0 DeleteOldSlicesDuringBackup:bool=0 "
       "FtpConfiguration<ConfigurationManagement::FtpConnectionConfiguration>{ConnectionMode:u32=0 "
       "ServerCommandPort:u32=21} SaveSoftwareRaidConfiguration:bool=1 BackupMountPointContent:bool=0 "
       "MediaEjectingRules{optional_type{is_null:bool=0 value<ConfigurationManagement::EjectingRules>{"
       "EjectMediaIfSuccessfull:bool=1 EjectFullMedia:bool=0}}} FixedDriveBehaviorOnRemovable:bool=1 "
       "PreserveTapesPosition:bool=1 WeeklyBackupDay:u8=7 BackupConsolidation:bool=0 BackupValidation:bool=0 "
       "InheritArchiveSecurity:bool=0"},
      {Written(DiskBackupConfiguration{}),
       "SectorBySector:bool=0 CacheFSMeta:bool=0 ApplicationsToProtect{vector{}} Express:bool=1 "
       "ForensicData{optional_type{is_null:bool=1}} "
       "OneClickRecovery<ConfigurationManagement::OneClickRecoveryConfiguration>{Enabled:bool=0 "
       "Credentials{optional_type{is_null:bool=1}}} " + sysinfo},
      {Written(disk, 0),
       "SectorBySector:bool=0 CacheFSMeta:bool=0 ApplicationsToProtect{vector{item:narrow=sql item:narrow=exchange}} "
       "Express:bool=1 ForensicData{optional_type{is_null:bool=0 value^57<ConfigurationManagement::ForensicConfiguration>{"
       "DumpType:u32=2 AddRunningProcessesSnapshot:bool=0}}} "
       "OneClickRecovery^57<ConfigurationManagement::OneClickRecoveryConfiguration>{Enabled:bool=0 "
       "Credentials{optional_type{is_null:bool=1}}} RebootSysinfo^57" + sysinfo.substr(13)},
      {Head(Written(disk, 57, true), aware_apps), aware_apps},
      {Written(TapeBackupConfiguration{}),
       "TapeSet:text= OverwriteDataOnTape:bool=0 PreserveTapesPosition:bool=1 Devices{vector{}} "
       "Multistreaming{optional_type{is_null:bool=1}} Multiplexing{optional_type{is_null:bool=1}}"},
      {Written(tapes, 0),
       "TapeSet:text=weekly OverwriteDataOnTape:bool=0 PreserveTapesPosition:bool=1 "
       "Devices{vector{item^57<ConfigurationManagement::TapeDevice>{ID:narrow=0x1f Name:narrow=LTO-9}}} "
       "Multistreaming{optional_type{is_null:bool=0 value^57<ConfigurationManagement::MultistreamingOptions>{"
       "SegmentSize:u64=8388608 MemoryCacheSize:u64=16777216}}} "
       "Multiplexing{optional_type{is_null:bool=0 value^57<ConfigurationManagement::MultiplexingOptions>{"
       "StreamsPerDrive:u16=4 Token:narrow=tok}}}"},
      {Head(Written(tapes, 57), devices_in_57), devices_in_57},
      {Head(Written(tapes, 57, true), aware_devices), aware_devices},
      {Written(SimultaneousBackupsConfiguration{}), "SimultaneousBackupsNumber{optional_type{is_null:bool=1}}"},
      {Written(SimultaneousBackupsConfiguration{Core::Optional<uint32_t>(0)}),
       "SimultaneousBackupsNumber{optional_type{is_null:bool=0 value:u32=0}}"},
      {Written(SimultaneousBackupsConfiguration{Core::Optional<uint32_t>(2)}, 0),
       "SimultaneousBackupsNumber{optional_type{is_null:bool=0 value:u32=2}}"},
  };
  for (const auto& [written, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(written, expected);
  }
  // Counts the fields of the default tree by its own syntax: a field starts at depth 0, either at
  // the beginning or after a blank. Blanks inside braces are at a greater depth, so the connection
  // record and the ejecting rules count once each. This relies on the default tree having no text
  // value with a blank or brace in it.
  const std::string additional = Written(AdditionalBackupConfiguration{});
  size_t top_level = 0;
  int depth = 0;
  for (size_t i = 0; i < additional.size(); ++i) {
    if (additional[i] == '{') ++depth;
    if (additional[i] == '}') --depth;
    if (depth == 0 && (i == 0 || additional[i - 1] == ' ')) ++top_level;
  }
  // The expected string above would be easy to update together with a lost field; the number of 20
  // has to be changed on its own.
  EXPECT_EQ(top_level, 20u);
}

TEST(ProtectionConfiguration, TheOptionalCountWriterWritesTheWrapperIntoTheOpenObject) {
  // Null, zero and the largest u32 must give three different trees. In particular 0 is a value of
  // its own and is not written like a missing count.
  const std::pair<Core::Optional<uint32_t>, const char*> cases[] = {
      {Core::Optional<uint32_t>(), "optional_type{is_null:bool=1}"},
      {Core::Optional<uint32_t>(0), "optional_type{is_null:bool=0 value:u32=0}"},
      {Core::Optional<uint32_t>(4294967295u), "optional_type{is_null:bool=0 value:u32=4294967295}"},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(expected);
    // The output is the same under both flag values, because the wrapper's keys and a plain number
    // have no module number. The writer also has to leave the flags as it found them, since fields
    // written after the count depend on them.
    for (const uint64_t flags : {0u, 57u}) {
      TreeSerializer s;
      s.SetFlags(flags);
      s << value;
      EXPECT_EQ(s.Tree(), expected);
      EXPECT_EQ(s.GetFlags(), flags);
    }
  }
}

TEST(ProtectionConfiguration, BackupAggregateReadersReplaceContainersAndResetOptionalsOnceEntered) {
  TapeBackupConfiguration held;
  held.Devices = {{"old", "drive"}};
  held.Multistreaming.Set({5, 5});
  held.Multiplexing.Set({9, "held"});

  // The held optional is {5, 5}, but its new value is {1, 16777216}: once the wrapper is entered
  // the value starts again from the type's defaults. That differs from an ordinary nested record,
  // which would have kept the 5. The second device has no ID and gets an empty one, and
  // Multiplexing has no node and stays {9, "held"}.
  const TapeBackupConfiguration replaced = ReadOver(
      held, "TapeSet:text=set Devices{vector{item{ID:narrow=a Name:narrow=b} item{Name:narrow=c}}} "
            "Multistreaming{optional_type{is_null:bool=0 value{SegmentSize:u64=1}}}");
  EXPECT_EQ(replaced.TapeSet, u"set");
  EXPECT_EQ(replaced.Devices, (std::vector<TapeDevice>{{"a", "b"}, {"", "c"}}));
  ASSERT_FALSE(replaced.Multistreaming.IsNull);
  EXPECT_EQ(replaced.Multistreaming.Value, (MultistreamingOptions{1, 16777216}));
  EXPECT_EQ(replaced.Multiplexing, held.Multiplexing);

  // Three trees that look alike and differ in effect: a "Devices" node without "vector" and no
  // "Devices" node at all both keep the old device, while an empty "vector" removes it.
  EXPECT_EQ(ReadOver(held, "Devices{item{ID:narrow=a}}").Devices, held.Devices);
  EXPECT_EQ(ReadOver(held, "PreserveTapesPosition:bool=0").Devices, held.Devices);
  EXPECT_TRUE(ReadOver(held, "Devices{vector{}}").Devices.empty());
  // A failed item keeps the default device appended for it.
  EXPECT_EQ(ReadOver(held, "Devices{vector{item{ID:narrow=a Name:narrow=b} item:u32=1}}").Devices,
            (std::vector<TapeDevice>{{"a", "b"}, {"", ""}}));

  // Entered and then failed: null with the value type's default.
  const TapeBackupConfiguration nulled = ReadOver(
      held, "Multistreaming{optional_type{is_null:text=x}} Multiplexing{optional_type{is_null:bool=0 value:u16=1}}");
  // Two ways to fail after entry: a null mark of the wrong kind, and a plain number where the
  // value should be a node. Both give null, and the values {5, 5} and {9, "held"} are replaced by
  // the defaults and not just hidden behind the mark.
  EXPECT_TRUE(nulled.Multistreaming.IsNull);
  EXPECT_EQ(nulled.Multistreaming.Value, (MultistreamingOptions{8388608, 16777216}));
  EXPECT_TRUE(nulled.Multiplexing.IsNull);
  EXPECT_EQ(nulled.Multiplexing.Value, (MultiplexingOptions{2, ""}));
  // The mark stands directly in the field, without the "optional_type" node. The wrapper is thus
  // not entered and nothing is reset, even though the tree seems to ask for null.
  const TapeBackupConfiguration untouched = ReadOver(held, "Multistreaming{is_null:bool=1}");
  EXPECT_EQ(untouched.Multistreaming, held.Multistreaming);

  DiskBackupConfiguration disk;
  disk.ApplicationsToProtect = {"old"};
  disk.ForensicData.Set({7, false});
  // The text item of the wrong kind leaves an empty element after "sql". The fields after this
  // vector are read all the same, down to the last nested record, and Express, which the tree does
  // not mention, keeps its default of true.
  const DiskBackupConfiguration disk_read = ReadOver(
      disk, "ApplicationsToProtect{vector{item:narrow=sql item:text=x}} ForensicData{optional_type{is_null:bool=1}} "
            "OneClickRecovery{Enabled:bool=1} RebootSysinfo{LocationKind:u32=3}");
  EXPECT_EQ(disk_read.ApplicationsToProtect, (std::vector<std::string>{"sql", ""}));
  EXPECT_TRUE(disk_read.ForensicData.IsNull);
  EXPECT_EQ(disk_read.ForensicData.Value, (ForensicConfiguration{0, true}));
  EXPECT_TRUE(disk_read.OneClickRecovery.Enabled);
  EXPECT_EQ(disk_read.RebootSysinfo.LocationKind, 3u);
  EXPECT_TRUE(disk_read.Express);

  AdditionalBackupConfiguration additional;
  additional.MediaEjectingRules.Set({true, true});
  // Merging and resetting appear in one read. The connection record is merged and keeps port 21.
  // The optional rules are built anew, so the held {true, true} becomes {false, true}, with the
  // flag the tree leaves out back at its default.
  const AdditionalBackupConfiguration additional_read = ReadOver(
      additional, "MediaSelectionRule:u32=1 FtpConfiguration{ConnectionMode:u32=1} "
                  "MediaEjectingRules{optional_type{is_null:bool=0 value{EjectFullMedia:bool=1}}} "
                  "WeeklyBackupDay:u8=5 WeeklyBackupDay2:u8=6 InheritArchiveSecurity:bool=1");
  EXPECT_EQ(additional_read.MediaSelectionRule, 1u);
  EXPECT_EQ(additional_read.FtpConfiguration, (FtpConnectionConfiguration{1, 21}));
  ASSERT_FALSE(additional_read.MediaEjectingRules.IsNull);
  EXPECT_EQ(additional_read.MediaEjectingRules.Value, (EjectingRules{false, true}));
  // "WeeklyBackupDay2" begins with the real key and comes later in the tree. The day stays 5, so
  // keys are matched as a whole.
  EXPECT_EQ(additional_read.WeeklyBackupDay, 5);
  EXPECT_TRUE(additional_read.InheritArchiveSecurity);
  EXPECT_EQ(ReadOver(additional, "WeeklyBackupDay:u32=5").WeeklyBackupDay, 1);

  SimultaneousBackupsConfiguration count{Core::Optional<uint32_t>(2)};
  EXPECT_EQ(ReadOver(count, "SimultaneousBackupsNumber{optional_type{is_null:bool=0 value:u32=0}}"),
            (SimultaneousBackupsConfiguration{Core::Optional<uint32_t>(0)}));
  // The mark decides: with "is_null" of 1 the value 3 beside it is ignored. The reverse case
  // below, marked as present but without a value, is a failure after entry and also ends as null,
  // not as 0.
  EXPECT_EQ(ReadOver(count, "SimultaneousBackupsNumber{optional_type{is_null:bool=1 value:u32=3}}"),
            SimultaneousBackupsConfiguration{});
  EXPECT_EQ(ReadOver(count, "SimultaneousBackupsNumber{optional_type{is_null:bool=0}}"),
            SimultaneousBackupsConfiguration{});
  EXPECT_EQ(ReadOver(count, "Other{}"), count);
}

// The backup configuration: 39 options, read in place.

// The text of `key`'s node or value at the top level of `tree`, up to its end.
std::string Segment(const std::string& tree, const std::string& key) {
  // `depth` counts the braces around position i, so that a key is found among the top-level fields
  // only. A field of the same name inside a nested record is passed over.
  int depth = 0;
  for (size_t i = 0; i < tree.size(); ++i) {
    // A match has to start a field and be followed by one of the four characters that can come
    // after a key, so a key that is just the beginning of a longer one does not match. If the key
    // ends the string, indexing at size() gives the terminating null character, which is not among
    // the four.
    if (depth == 0 && (i == 0 || tree[i - 1] == ' ') && tree.compare(i, key.size(), key) == 0 &&
        std::string("{:^<").find(tree[i + key.size()]) != std::string::npos) {
      // The end is the brace that closes the node, or the character before the next blank outside
      // braces. For "Mode:u32=1 Value:u32=7" and "Mode" the blank is at 10, so end becomes 9 and
      // 10 characters are returned. For the last field the loop runs out, and substr cuts the
      // length to what is there. A text value containing a blank would be cut at it.
      size_t end = i;
      int inner = 0;
      for (; end < tree.size(); ++end) {
        if (tree[end] == '{') ++inner;
        if (tree[end] == '}' && --inner == 0) break;
        if (tree[end] == ' ' && inner == 0) {
          --end;
          break;
        }
      }
      return tree.substr(i, end + 1 - i);
    }
    if (tree[i] == '{') ++depth;
    if (tree[i] == '}') --depth;
  }
  // An empty result stands for a key that was not found. Callers have to check for it before they
  // look at the character after the key.
  return "";
}

// The literal tree of a file in the source tree: lines trimmed and joined, no blank after an
// opening or before a closing brace.
std::string LiteralTree(const char* path) {
  // `path` is taken relative to the source root, which is found by means of the data directory. A
  // file that cannot be opened ends the loop at once and gives an empty tree, so the caller
  // asserts that the text is not empty.
  const std::filesystem::path root = TestSupport::FindSourceRoot("tests/data/backup_configuration");
  std::ifstream in(root / path);
  std::string tree;
  for (std::string line; std::getline(in, line);) {
    // Only blanks are trimmed, so the files must be indented with blanks and not with tabs. Lines
    // without content are skipped, which allows spacing between groups.
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line = line.substr(first, line.find_last_not_of(' ') + 1 - first);
    // The lines "A{", "  B:u32=1", "  C:u32=2" and "}" become "A{B:u32=1 C:u32=2}": one blank goes
    // between fields, none after the opening brace and none before the closing one, as the
    // recorder writes it. A line break in the file therefore must not stand inside a field's
    // value.
    if (!tree.empty() && tree.back() != '{' && line[0] != '}') tree += ' ';
    tree += line;
  }
  return tree;
}

// As a plan's options write their "BackupOptions": a module scope of 57 around the record's key.
std::string WrittenAsBackupOptions(const BackupConfiguration& options, bool container_aware = false) {
  TreeSerializer s(container_aware);
  {
    // The inner block makes the scopes end before the checks that follow. They end in reverse
    // order, first the object and then the flags, so the flags of 57 last until the object is
    // closed.
    Serialization::FlagsScope flags(s, 57);
    const Serialization::Key key("BackupOptions", flags.Flags(), Serialization::GetMetaInfo<BackupConfiguration>(),
                                 Serialization::EmptyMetaInfo(), false);
    Serialization::ObjectScope object(s, key);
    s << options;
  }
  // Both scopes have to undo what they did: no object is left open and the flags are back at 0,
  // the value of a new serializer.
  EXPECT_EQ(s.Depth(), 0);
  EXPECT_EQ(s.GetFlags(), 0u);
  return s.Tree();
}

TEST(ProtectionConfiguration, ADefaultBackupConfigurationUnderBackupOptionsIsTheLiteralTree) {
  const std::string expected = LiteralTree("tests/data/backup_configuration/default_backup_options.tree");
  // Separates a missing or empty data file from a real difference, which would otherwise be
  // reported as a mismatch against the whole tree.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(WrittenAsBackupOptions(BackupConfiguration{}), expected);
}

TEST(ProtectionConfiguration, EveryOptionKeyUnderBackupOptionsCarriesNoModule) {
  BackupConfiguration options;
  // Both optionals are null by default and would be written without a value. They are set so that
  // the number and type on their inner "value" can be looked at as well; Set({}) gives a default
  // record that is present.
  options.Cdp.Set({});
  options.MultiStreamingCount.Set(3);
  const std::string tree = WrittenAsBackupOptions(options);
  // Cuts out what stands between the first "{" and the last "}". For "K{ab}" the brace is at 1 and
  // the size is 5, so 5 - 1 - 2 = 2 characters are taken from position 2, which is "ab". Segment
  // needs this, because it searches the top level only.
  const std::string inside = tree.substr(tree.find('{') + 1, tree.size() - tree.find('{') - 2);
  size_t fields = 0;
  // The keys come from the table the writer itself uses, so a new option is checked without a
  // change here, apart from the count of 39 below.
  std::apply(
      [&](const auto&... field) {
        auto check = [&](const char* key) {
          SCOPED_TRACE(key);
          const std::string segment = Segment(inside, key);
          // ASSERT inside the lambda leaves just this call, not the test. The field is then not
          // counted, so a missing key shows a second time in the total.
          ASSERT_FALSE(segment.empty());
          // Only the character directly after the option's own key is looked at. Deeper keys may
          // well have a number, as a logon's "^1" does, and that is no failure.
          EXPECT_NE(segment[std::string(key).size()], '^') << segment.substr(0, 80);
          ++fields;
        };
        (check(field.Key), ...);
      },
      Serialization::Table<BackupConfiguration>::kFields);
  EXPECT_EQ(fields, 39u);
  EXPECT_EQ(Segment(inside, "Cdp"),
            "Cdp{optional_type{is_null:bool=0 value<ConfigurationManagement::CdpConfiguration>{Processes{vector{}} "
            "Files<ConfigurationManagement::ExclusionsInfo>{ExcludeHidden:bool=0 ExcludeSystem:bool=0 "
            "ExclusionMasks{vector{}} InclusionMasks{vector{}}}}}}");
  EXPECT_EQ(Segment(inside, "MultiStreamingCount"), "MultiStreamingCount{optional_type{is_null:bool=0 value:u32=3}}");
  // Outside a configuration object the options' keys ask for 57 themselves, their values not.
  TreeSerializer outside;
  outside << options;
  EXPECT_EQ(Segment(outside.Tree(), "Cdp").substr(0, 44), "Cdp{optional_type{is_null:bool=0 value^57<Co");
  EXPECT_EQ(Segment(outside.Tree(), "ArchiveFormat"), "ArchiveFormat:u32=2");
  EXPECT_EQ(Segment(outside.Tree(), "OzmiBackup"),
            "OzmiBackup^57<ConfigurationManagement::OzmiBackupConfiguration>{MsSqlTruncateLogs:bool=1}");
}

TEST(ProtectionConfiguration, BackupConfigurationReaderKeepsWhatTheNodeLacks) {
  const BackupConfiguration defaults;
  const BackupConfiguration from_empty = ReadOver(BackupConfiguration{}, "");
  EXPECT_EQ(from_empty, defaults);
  EXPECT_EQ(from_empty.ArchiveFormat, 2u);
  EXPECT_FALSE(from_empty.Notarized);
  EXPECT_TRUE(from_empty.Cdp.IsNull);
  EXPECT_TRUE(from_empty.MultiStreamingCount.IsNull);
  // The count is present and 2 when it belongs to a backup configuration, while a
  // SimultaneousBackupsConfiguration on its own starts with a null count. The default is set by
  // the owner, so reading into a stand-alone record gives a different result from the same tree.
  EXPECT_EQ(from_empty.SimultaneousBackups.SimultaneousBackupsNumber, Core::Optional<uint32_t>(2));

  // Nothing is reset first: an empty node leaves a changed record as it was.
  BackupConfiguration changed;
  // A plain number, a vector inside a record, an optional and a vector of masks are changed, one
  // for each way of reading used here. The second read then gives one option and compares the
  // whole record, so a side effect on some other option would be seen.
  changed.ArchiveFormat = 7;
  changed.Tapes.Devices = {{"a", "b"}};
  changed.Cdp.Set({{u"p.exe"}, {}});
  changed.Exclusions.ExclusionMasks = {u"*.tmp"};
  EXPECT_EQ(ReadOver(changed, ""), changed);
  BackupConfiguration format_only = changed;
  format_only.ArchiveFormat = 3;
  EXPECT_EQ(ReadOver(changed, "ArchiveFormat:u32=3"), format_only);
}

TEST(ProtectionConfiguration, BackupConfigurationOptionalsAreNullOrHoldTheirValue) {
  BackupConfiguration held;
  held.Cdp.Set({{u"p.exe"}, {true, false, {u"m"}, {}}});
  held.MultiStreamingCount.Set(6);
  // The wrappers are entered and promise a value that does not follow. Both optionals end as null,
  // and the old process list and the 6 are replaced by defaults. A configuration without these
  // nodes, as in the read for "Notarized", keeps them.
  const BackupConfiguration nulled =
      ReadOver(held, "Cdp{optional_type{is_null:bool=0}} MultiStreamingCount{optional_type{is_null:bool=0}}");
  EXPECT_TRUE(nulled.Cdp.IsNull);
  EXPECT_EQ(nulled.Cdp.Value, CdpConfiguration{});
  EXPECT_TRUE(nulled.MultiStreamingCount.IsNull);
  EXPECT_EQ(nulled.MultiStreamingCount.Value, 0u);
  EXPECT_EQ(ReadOver(held, "Notarized:bool=1").Cdp, held.Cdp);

  // A count of 0 has to come back as a present 0. A writer or reader that took zero for "not set"
  // would turn it into null.
  BackupConfiguration zero;
  zero.MultiStreamingCount.Set(0);
  const BackupConfiguration zero_read = ReadOver(BackupConfiguration{}, Written(zero));
  EXPECT_EQ(zero_read.MultiStreamingCount, Core::Optional<uint32_t>(0));
  // Writing a default configuration gives explicit null marks, not missing nodes. Read over a
  // record that has values, it therefore clears both optionals, which an empty tree would not do.
  const BackupConfiguration null_read = ReadOver(held, Written(BackupConfiguration{}));
  EXPECT_TRUE(null_read.MultiStreamingCount.IsNull);
  EXPECT_EQ(null_read.MultiStreamingCount.Value, 0u);
  EXPECT_TRUE(null_read.Cdp.IsNull);

  const BackupConfiguration cdp_read = ReadOver(BackupConfiguration{}, Written(held));
  EXPECT_EQ(cdp_read.Cdp, held.Cdp);
  EXPECT_EQ(cdp_read, held);
}

TEST(ProtectionConfiguration, OneTypeUnderTwoKeysIsReadIntoEachMemberApart) {
  // The pairs share a type but not a key, and each pair is given different fields. If one key were
  // bound to the other's member, a flag or command would show up on the wrong side. Fields not
  // given keep the defaults, which is why the speeds read {1, 100} and {0, 7}.
  const BackupConfiguration read = ReadOver(
      BackupConfiguration{},
      "PrePostCommands{UsePreCommands:bool=1 PreCommands{Command:text=pre}} "
      "PrePostDataCommands{UsePostCommands:bool=1} DiskSpeed{Mode:u32=1} NetworkSpeed{Value:u32=7} "
      "SimultaneousBackups{SimultaneousBackupsNumber{optional_type{is_null:bool=1}}} "
      "CentralizedSimultaneousBackups{SimultaneousBackupsNumber{optional_type{is_null:bool=0 value:u32=4}}}");
  EXPECT_TRUE(read.PrePostCommands.UsePreCommands);
  EXPECT_FALSE(read.PrePostCommands.UsePostCommands);
  EXPECT_EQ(read.PrePostCommands.PreCommands.Command, u"pre");
  EXPECT_FALSE(read.PrePostDataCommands.UsePreCommands);
  EXPECT_TRUE(read.PrePostDataCommands.UsePostCommands);
  EXPECT_EQ(read.PrePostDataCommands.PreCommands.Command, u"");
  EXPECT_EQ(read.DiskSpeed, (SpeedConfiguration{1, 100}));
  EXPECT_EQ(read.NetworkSpeed, (SpeedConfiguration{0, 7}));
  EXPECT_TRUE(read.SimultaneousBackups.SimultaneousBackupsNumber.IsNull);
  EXPECT_EQ(read.CentralizedSimultaneousBackups.SimultaneousBackupsNumber, Core::Optional<uint32_t>(4));
}

TEST(ProtectionConfiguration, AFailureInOneOptionLeavesTheLaterOnesRead) {
  // The first form has a number where the record's node should be, so the whole option fails. In
  // the second the node is entered and several fields within it fail, one after another. In both
  // cases the tape set's name stays "kept" and the options after it are read.
  const char* const broken_tapes[] = {
      "Tapes:u32=1",
      "Tapes{TapeSet:u32=1 Devices{vector{item:u32=1}} Multistreaming{optional_type{is_null:text=x}}}",
  };
  for (const char* tapes : broken_tapes) {
    SCOPED_TRACE(tapes);
    BackupConfiguration held;
    held.Tapes.TapeSet = u"kept";
    const BackupConfiguration read = ReadOver(
        held, std::string("ArchiveFormat:u32=4 ") + tapes +
                  " Scheduling{Type:u32=5} Notarized:bool=1 MultiStreamingCount{optional_type{is_null:bool=0 "
                  "value:u32=2}}");
    EXPECT_EQ(read.ArchiveFormat, 4u);
    EXPECT_EQ(read.Tapes.TapeSet, u"kept");
    EXPECT_EQ(read.Scheduling.Type, 5u);
    // Its node gives only the type, so the period is the default of 2 and 30, unaffected by the
    // failure in the option before it.
    EXPECT_EQ(read.Scheduling.DistributedByTimeConfiguration, (Common::TimePeriod{2, 30}));
    EXPECT_TRUE(read.Notarized);
    EXPECT_EQ(read.MultiStreamingCount, Core::Optional<uint32_t>(2));
  }
}

// A serializer failure at any call of the options' writer leaves every object it opened ended.
TEST(ProtectionConfiguration, ABackupConfigurationWriterFailureLeavesTheObjectsEnded) {
  const BackupConfiguration options;
  TreeSerializer whole;
  whole << options;
  const int calls = whole.Calls();
  // As for the recovery plan, a lower bound ensures that the loop has real work; it is higher here
  // because this writer goes through 39 options.
  ASSERT_GT(calls, 100);
  for (int fail_at = 1; fail_at <= calls; ++fail_at) {
    SCOPED_TRACE(fail_at);
    TreeSerializer s(false, fail_at);
    // The flags are set before the writer runs, so that the check below can tell restored flags
    // from ones that were lost: a writer that left them at 0 after an exception would be noticed.
    s.SetFlags(57);
    try {
      s << options;
    } catch (const Common::Error&) {
    }
    // How many rounds throw is not counted here, unlike in the test of the recovery plan. What
    // matters is the state left behind, with or without an exception: no open object, and the
    // caller's flags of 57 in force again.
    EXPECT_EQ(s.Depth(), 0);
    EXPECT_EQ(s.GetFlags(), 57u);
  }
}

}  // namespace
