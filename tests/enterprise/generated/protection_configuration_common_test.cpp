// Tests of the protection configuration's records as field tables: their trees, what their
// readers keep and replace, the type records of the unit and its iterators.
#include "enterprise/generated/protection_configuration_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/serialize/container_aware_serializer.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

using namespace ConfigurationManagement;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

// The tree `value` writes with `flags` in force (57 inside a configuration object).
template <typename T>
std::string Written(const T& value, uint64_t flags = 57, bool container_aware = false) {
  TreeSerializer s(container_aware);
  s.SetFlags(flags);
  s << value;
  EXPECT_EQ(s.Depth(), 0);
  return s.Tree();
}

template <typename T>
T ReadOver(T target, const std::string& tree) {
  TreeDeserializer d(tree);
  d >> target;
  return target;
}

constexpr char kEmptyLogon[] = "^1<AccessManagement::Logon>{UserName:text= Password:text=}";

std::string Logon(const char* key) { return std::string(key) + kEmptyLogon; }

constexpr char kCommonNotify[] =
    "{Notify:bool=0 Commands:u32=0 Target:text= CumulativeReport:bool=0 CumulativeReportTimeout:u32=720}";

TEST(ProtectionConfiguration, TypeRecordsAreBuiltInTheirOrder) {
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
  ASSERT_EQ(records.size(), 123u);
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string name = i == 0 ? expected[i] : "ConfigurationManagement::" + expected[i];
    SCOPED_TRACE(name);
    ASSERT_NE(records[i], nullptr);
    ASSERT_EQ(records[i]->size(), 1u);
    EXPECT_STREQ(records[i]->at(0).Name, "Is");
    EXPECT_STREQ(records[i]->at(0).ValueKind, "StringValue");
    EXPECT_EQ(records[i]->at(0).Value, name);
  }
}

TEST(ProtectionConfiguration, GettersHandOutTheUnitsRecords) {
  const Serialization::MetaInfo& preset = Serialization::GetMetaInfo<TaskExecutionWindowPreset>();
  EXPECT_EQ(&preset, &Serialization::GetMetaInfo<TaskExecutionWindowPreset>());
  EXPECT_EQ(preset.get(), TypeRecords()[55].get());
  EXPECT_STREQ(preset->at(0).Value, "ConfigurationManagement::TaskExecutionWindowPreset");
  EXPECT_EQ(Serialization::GetMetaInfo<Connectivity::Logon>().get(), TypeRecords()[0].get());
  EXPECT_STREQ(Serialization::GetMetaInfo<Connectivity::Logon>()->at(0).Value, "Connectivity::Logon");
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
    ASSERT_EQ((*record)->size(), 1u);
    EXPECT_EQ((*record)->at(0).Value, std::string("ConfigurationManagement::") + name);
  }
}

TEST(ProtectionConfiguration, OnlyTheLogonsTwoFieldsAreObscured) {
  const Serialization::FieldMetaInfoMap& traits = Connectivity::LogonFieldTraits();
  EXPECT_EQ(traits.Size(), 2u);
  for (const char* field : {"User", "Password"}) {
    SCOPED_TRACE(field);
    const Serialization::MetaInfo& found = traits.Find(field);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_STREQ(found->at(0).Name, "Obscured");
    EXPECT_STREQ(found->at(0).ValueKind, "NilValue");
    EXPECT_STREQ(found->at(0).Value, "");
  }
  for (const char* field : {"UserName", "password", "Passwor", ""}) {
    EXPECT_EQ(traits.Find(field), nullptr) << field;
  }
}

// What an iterator writes, element by element, as a container-aware serializer drives it.
template <typename C>
std::string Iterated(const C& elements) {
  Serialization::ValueIterator iterator(elements.begin(), elements.end());
  TreeSerializer s;
  for (; iterator.HasCurrent(); iterator.Next()) iterator.WriteCurrent(s);
  EXPECT_EQ(s.Depth(), 0);
  return s.Tree();
}

TEST(ProtectionConfiguration, IteratorsWriteOneItemPerElementInOrder) {
  EXPECT_EQ(Iterated(std::vector<std::string>{}), "");
  EXPECT_EQ(Iterated(std::vector<TaskExecutionWindowPreset>{}), "");
  EXPECT_EQ(Iterated(std::vector<std::string>{"sql", "exchange"}), "item:narrow=sql item:narrow=exchange");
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
  TaskExecutionWindowTimetableItem monday{1, {0, 0, 8}, {0, 30, 17}, "slow"};
  EXPECT_EQ(Iterated(std::vector<TaskExecutionWindowTimetableItem>{monday}),
            "item{DayOfWeek:u32=1 StartTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=0 Hour:u8=8} "
            "EndTime^7<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=30 Hour:u8=17} PresetId:narrow=slow}");
}

// Written trees: key orders, module numbers and type records on nested keys.
TEST(ProtectionConfiguration, WritersGiveTheirKeysInOrder) {
  TaskExecutionWindowConfigurationEx window;
  window.Timetable = {{1, {0, 0, 8}, {0, 0, 17}, "work"}, {6, {}, {59, 59, 23}, ""}};
  NotificationConfiguration ports;
  ports.Email.IncomingServerPort = 0;
  ports.Email.OutgoingServerPort = 0;
  RebootSysinfoConfiguration sysinfo;
  sysinfo.LocationKind = 3;
  sysinfo.LocationStrid = u"strid";
  const std::string email =
      std::string("{CommonNotify<ConfigurationManagement::CommonNotifyConfiguration>") + kCommonNotify +
      " From:text= LogOnToIncoming:bool=0 IncomingServerAddress:text= IncomingServerPort:u32=110 " +
      Logon("IncomingServerLogon") + " UseSpecifiedOutgoing:bool=0 OutgoingServerAddress:text= OutgoingServerPort:u32=25 " +
      Logon("OutgoingServerLogon") +
      " Encryption:u32=0 Subject:text= RetryConfiguration<ConfigurationManagement::ErrorConfiguration>{SilentMode:bool=0 "
      "ReattemptOnError:bool=1 ReattemptTimeFrame^1<Common::TimePeriod>{PeriodType:u32=1 Value:u32=30} "
      "ReattemptsCount:u32=30 IgnoreErrors:bool=1} EmailServiceProvider:u32=0}";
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
    SCOPED_TRACE(expected);
    EXPECT_EQ(written, expected);
  }
  const std::string zero_ports = Written(ports);
  EXPECT_NE(zero_ports.find(" IncomingServerPort:u32=0 "), std::string::npos);
  EXPECT_NE(zero_ports.find(" OutgoingServerPort:u32=0 "), std::string::npos);
}

TEST(ProtectionConfiguration, AnOptionalLogonIsWrittenAsItsWrapper) {
  ArchiveProtectionConfiguration protection;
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
  preset = ReadOver(preset, "PresetId:narrow=p CpuPriority{Priority:u32=5} Speed{Mode:u32=2}");
  EXPECT_EQ(preset.PresetId, "p");
  EXPECT_EQ(preset.CpuPriority.Priority, 5u);
  EXPECT_EQ(preset.Speed.Mode, 2u);
  EXPECT_EQ(preset.Speed.Value, 55u);

  SchedulingConfiguration scheduling{1, {4, 9}};
  scheduling = ReadOver(scheduling, "Type:u32=0");
  EXPECT_EQ(scheduling.Type, 0u);
  EXPECT_EQ(scheduling.DistributedByTimeConfiguration, (Common::TimePeriod{4, 9}));

  EventTraceConfiguration trace;
  trace.Snmp.CommonTrace = {true, 7, false};
  trace = ReadOver(trace, "WindowsEventLog{TraceState:bool=1 TraceLevel:u32=1 IsGlobalConfigurationUsed:bool=0} "
                          "Snmp{Address:text=10.0.0.1 Community:text=public}");
  EXPECT_TRUE(trace.WindowsEventLog.TraceState);
  EXPECT_EQ(trace.Snmp.Address, u"10.0.0.1");
  EXPECT_EQ(trace.Snmp.Community, u"public");
  EXPECT_TRUE(trace.Snmp.CommonTrace.TraceState);
  EXPECT_EQ(trace.Snmp.CommonTrace.TraceLevel, 7u);

  AlertsConfiguration alerts{{true, 9}};
  alerts = ReadOver(alerts, "Other{Enabled:bool=0 Days:u32=1}");
  EXPECT_TRUE(alerts.NoBackupForXDays.Enabled);
  EXPECT_EQ(alerts.NoBackupForXDays.Days, 9u);

  ErrorConfiguration error{false, false, {5, 6}, 1, false};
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
  vm = ReadOver(vm, "MaxNumberOfSnapshots:u32=9 UnsupportedDiskBehaviour:u32=2");
  EXPECT_EQ(vm.MaxNumberOfSnapshots, 9u);
  EXPECT_EQ(vm.UnsupportedDiskBehavour, 1u);
  vm = ReadOver(vm, "UnsupportedDiskBehavour:u32=2");
  EXPECT_EQ(vm.UnsupportedDiskBehavour, 2u);
}

TEST(ProtectionConfiguration, ExecutionWindowVectorsAreReplacedOnlyWhenTheirNodesAreThere) {
  TaskExecutionWindowConfigurationEx held;
  held.Presets = {TaskExecutionWindowPreset{"old", {1}, {1, 1}}};
  held.Timetable = {{2, {}, {}, "old"}};

  const TaskExecutionWindowConfigurationEx two = ReadOver(
      held, "Enabled:bool=1 Presets{vector{item{PresetId:narrow=a} item{PresetId:narrow=b "
            "CpuPriority{Priority:u32=1} Speed{Mode:u32=1 Value:u32=5}}}}");
  EXPECT_TRUE(two.Enabled);
  ASSERT_EQ(two.Presets.size(), 2u);
  EXPECT_EQ(two.Presets[0], (TaskExecutionWindowPreset{"a", {3}, {0, 100}}));
  EXPECT_EQ(two.Presets[1], (TaskExecutionWindowPreset{"b", {1}, {1, 5}}));
  EXPECT_EQ(two.Timetable, held.Timetable);

  const TaskExecutionWindowConfigurationEx speedless =
      ReadOver(held, "Presets{vector{item{PresetId:narrow=c CpuPriority{Priority:u32=0}}}}");
  ASSERT_EQ(speedless.Presets.size(), 1u);
  EXPECT_EQ(speedless.Presets[0], (TaskExecutionWindowPreset{"c", {0}, {0, 100}}));

  const TaskExecutionWindowConfigurationEx emptied = ReadOver(held, "Timetable{vector{}}");
  EXPECT_TRUE(emptied.Timetable.empty());
  EXPECT_EQ(emptied.Presets, held.Presets);

  // "Presets" without its "vector" fails alone; "Timetable" is still read.
  const TaskExecutionWindowConfigurationEx failed = ReadOver(
      held, "Presets{item{PresetId:narrow=x}} Timetable{vector{item{DayOfWeek:u32=5 PresetId:narrow=t}}}");
  EXPECT_EQ(failed.Presets, held.Presets);
  ASSERT_EQ(failed.Timetable.size(), 1u);
  EXPECT_EQ(failed.Timetable[0], (TaskExecutionWindowTimetableItem{5, {}, {}, "t"}));
}

TEST(ProtectionConfiguration, LogonFieldsAreReadWholeOrKept) {
  ArchiveProtectionConfiguration protection;
  protection.PasswordUrl = {u"kept", u""};
  protection.PreviousPasswordUrl.Set({u"previous", u""});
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
  const NotificationConfiguration read_notification = [&] {
    TreeSerializer s;
    s.SetFlags(57);
    s << notification;
    return ReadOver(NotificationConfiguration{}, s.Tree());
  }();
  EXPECT_EQ(read_notification, notification);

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
  TreeSerializer whole;
  whole << plan;
  const int calls = whole.Calls();
  ASSERT_GT(calls, 40);
  int thrown = 0;
  for (int fail_at = 1; fail_at <= calls; ++fail_at) {
    SCOPED_TRACE(fail_at);
    TreeSerializer s(false, fail_at);
    try {
      s << plan;
    } catch (const Common::Error&) {
      ++thrown;
    }
    EXPECT_EQ(s.Depth(), 0);
  }
  // Seven objects end: "Email" with "CommonNotify", two logons, "RetryConfiguration" and its
  // period, and "FileLocationCredentials"; every other call throws.
  EXPECT_EQ(thrown, calls - 7);
}

}  // namespace
