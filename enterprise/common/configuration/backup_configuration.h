// The backup options of a plan: one record of 39 options, most of them nested option records,
// each member at the default value a plan's unit keeps when it does not carry the option.
//
//   ConfigurationManagement::BackupConfiguration options;
//   options.SimultaneousBackups.SimultaneousBackupsNumber.Get();  // 2
//   options.MultiStreamingCount.IsNull;                           // true
//
// Members are declared in the order the options are written, each named as its key. Each
// record's field table lists them: the writers, the readers, equality and the printout walk
// its rows. Numeric options are plain numbers, carried unchanged. Copies share nothing; records
// compare member by member and print with every member ending in "Password" as "***". Used by
// one thread at a time.
#pragma once
#include <cstdint>
#include <limits>
#include <list>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/backup/archive/time_period.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/managers/access/logon.h"
#include "enterprise/serialize/optional.h"
#include "enterprise/serialize/record_members.h"

namespace ConfigurationManagement {

// Held twice in the plan's event tracing, as WindowsEventLog and as Snmp.CommonTrace, with the
// same defaults both times. The copies are independent: setting the level of one leaves the other
// at 3.
struct TraceConfiguration {
  bool TraceState = false;
  uint32_t TraceLevel = 3;
  bool IsGlobalConfigurationUsed = true;
};

// Holds the common trace fields as a member instead of deriving from them, so they sit one level
// down, at CommonTrace, and take a single row in this record's table.
struct SnmpTraceConfiguration {
  TraceConfiguration CommonTrace;
  Common::String Address;
  Common::String Community;
};

struct EventTraceConfiguration {
  TraceConfiguration WindowsEventLog;
  SnmpTraceConfiguration Snmp;
};

// Used by Winpopup and by CommonNotify of the email options, both with these defaults unchanged. A
// default changed here therefore also reaches the email of the disaster recovery plan.
struct CommonNotifyConfiguration {
  bool Notify = false;
  uint32_t Commands = 0;
  Common::String Target;
  bool CumulativeReport = false;
  // Reads 720 even while CumulativeReport is false, so test that flag first. The type carries no
  // unit.
  uint32_t CumulativeReportTimeout = 720;
};

// Each place that holds one gives its own defaults.
struct ErrorConfiguration {
  // Member order matters, because the holders of this record fill it by position: {false, true,
  // {1, 30}, 30, true} gives SilentMode false, ReattemptOnError true, ReattemptTimeFrame {1, 30},
  // ReattemptsCount 30 and IgnoreErrors true. Swapping the two leading bools would still compile
  // and exchange their values. Declaring a constructor would end the aggregate initialisation
  // these holders use.
  bool SilentMode = false;
  bool ReattemptOnError = false;
  Common::TimePeriod ReattemptTimeFrame;
  uint32_t ReattemptsCount = 0;
  bool IgnoreErrors = false;
};

// Serves both the notification email and the disaster recovery plan's email. Each holder has its
// own copy, so servers and logons set for one are not seen by the other.
struct EmailNotifyConfiguration {
  CommonNotifyConfiguration CommonNotify;
  Common::String From;
  bool LogOnToIncoming = false;
  Common::String IncomingServerAddress;
  // 110 is the standard POP3 port. It stays in place while LogOnToIncoming is false, so a port
  // here does not show that a logon is wanted.
  uint32_t IncomingServerPort = 110;
  AccessManagement::Logon IncomingServerLogon;
  bool UseSpecifiedOutgoing = false;
  Common::String OutgoingServerAddress;
  // 25 is the standard SMTP port. No field of the record follows another, so changing Encryption
  // or UseSpecifiedOutgoing leaves the port as it was.
  uint32_t OutgoingServerPort = 25;
  AccessManagement::Logon OutgoingServerLogon;
  uint32_t Encryption = 0;
  Common::String Subject;
  // Retries start switched on here, with a count of 30 and IgnoreErrors true, where a bare
  // ErrorConfiguration has false, 0 and false.
  ErrorConfiguration RetryConfiguration{false, true, {1, 30}, 30, true};
  uint32_t EmailServiceProvider = 0;
};

// The two channels nest differently: the flag is at Winpopup.Notify for one and at
// Email.CommonNotify.Notify for the other.
struct NotificationConfiguration {
  CommonNotifyConfiguration Winpopup;
  EmailNotifyConfiguration Email;
};

// The flag and the logons are independent members: setting UsePassword to false clears none of the
// logons, and equality still compares them.
struct ArchiveProtectionConfiguration {
  bool UsePassword = false;
  uint32_t Algorithm = 3;
  AccessManagement::Logon PasswordUrl;
  // Null keeps "not given" apart from credentials that are present but empty. The type also
  // differs from the Logon members around it.
  Core::Optional<Common::Credentials> PreviousPasswordUrl;
  AccessManagement::Logon CentralizedPasswordID;
};

// Nothing in the record tells whether the command runs before or after; that follows from the
// member holding it, PreCommands or PostCommands.
struct CommandConfiguration {
  Common::String Command;
  Common::String CommandArguments;
  Common::String WorkingDirectory;
  bool WaitCommandComplete = true;
  bool ContinueOnCommandError = false;
};

// Commands and flags interleave, so filling by position must go PreCommands, UseDefaultCommands,
// PostCommands, UsePreCommands, UsePostCommands. The plan holds two of these records,
// PrePostCommands and PrePostDataCommands, which are set separately.
struct PrePostCommandConfiguration {
  CommandConfiguration PreCommands;
  // True by default while both Use flags are false. Filling in a command changes none of the three
  // flags, so code that sets a command has to set them as well.
  bool UseDefaultCommands = true;
  CommandConfiguration PostCommands;
  bool UsePreCommands = false;
  bool UsePostCommands = false;
};

struct FileLevelBackupSnapshotConfiguration {
  uint32_t Mode = 1;
};

struct VolumeConfiguration {
  bool UseMultiVolumeSnapshot = true;
  bool UseVolumeShadowService = true;
  bool UseNativeVssProvider = false;
  // A number of its own, not derived from the bools around it: switching one of them leaves it at
  // 16.
  uint32_t UseVssFlags = 16;
  bool ForceVssFullBackup = false;
  bool ForceDisableImplicitExclusions = false;
  bool UseAllVssWritersExceptDisabled = false;
};

struct CompressionLevelConfiguration {
  uint32_t Level = 1;
};

// Each place that holds one gives its own default.
struct PriorityConfiguration {
  // 0 is the value of a bare record. Both holders override it by position: BackupPriority starts
  // at 2 and CpuPriority of an execution window preset at 3.
  uint32_t Priority = 0;
};

// Held by DiskSpeed, NetworkSpeed and the Speed of an execution window preset, each starting at
// mode 0 and value 100. The record fixes no unit for Value, so copy Mode along with it.
struct SpeedConfiguration {
  uint32_t Mode = 0;
  uint32_t Value = 100;
};

struct IncrementalBackupConfiguration {
  bool FastBackup = true;
  uint32_t CbtUsage = 1;
};

struct ArchiveSplittingConfiguration {
  // Defaults to 9223372036854775807, the largest value of the type, so no size compares greater.
  // Adding to it would overflow a signed integer, which is undefined behaviour; compare before
  // computing.
  int64_t SplitSize = std::numeric_limits<int64_t>::max();
};

struct FileSecurityConfiguration {
  bool PreserveSecuritySettings = true;
};

// Wraps the common record, so the first setting is reached as
// CommonSecurityConfiguration.PreserveSecuritySettings.
struct ArchiveFileSecurityConfiguration {
  FileSecurityConfiguration CommonSecurityConfiguration;
  bool StoreAsDecrypted = false;
};

// The ids stay as they were put in: the record neither sorts them nor removes duplicates. Empty by
// default.
struct MediaComponentsConfiguration {
  std::list<Common::Guid> Components;
};

struct BackupErrorConfiguration {
  // Differs from the email retry defaults in the first value alone: SilentMode is true here and
  // false there.
  ErrorConfiguration CommonErrorHandling{true, true, {1, 30}, 30, true};
  bool IgnoreBadSectors = false;
};

// Path, credentials and type keep their values when UseDualDestination is false, so a filled Path
// does not show that a second destination is in use. Test the flag.
struct IntermediateLocationConfiguration {
  bool UseDualDestination = false;
  Common::String Path;
  uint32_t DeleteWhen = 0;
  AccessManagement::Logon LocationCredentials;
  uint32_t DualDestinationType = 0;
};

struct SchedulerTaskStartConditions {
  bool WaitUntilMet = true;
  bool RunAnyway = false;
  // Has a value even though RunAnyway is false by default, so the flag has to be read before the
  // period.
  Common::TimePeriod RunAnywayAfterPeriod{3, 1};
};

// RetryAttempts is 1 although RetryFailedTask is false, so the count alone does not mean that a
// retry was asked for. These options are separate from the reattempts in BackupErrorConfiguration,
// whose count starts at 30.
struct SchedulerTaskFailureHandling {
  bool ContinueExecuting = true;
  bool RetryFailedTask = false;
  uint32_t RetryAttempts = 1;
  Common::TimePeriod PeriodBetweenRetryAttempts{3, 1};
};

// Serves the plan's Exclusions and also Files in CdpConfiguration. Both mask lists start empty,
// and the record itself sets no precedence for a name that matches a mask in each.
struct ExclusionsInfo {
  bool ExcludeHidden = false;
  bool ExcludeSystem = false;
  std::vector<Common::String> ExclusionMasks;
  std::vector<Common::String> InclusionMasks;
};

struct FtpConnectionConfiguration {
  uint32_t ConnectionMode = 0;
  // 21 is the standard FTP control port.
  uint32_t ServerCommandPort = 21;
};

// AdditionalBackupConfiguration holds this as an optional, so a null rule set and one with both
// flags false are two different states.
struct EjectingRules {
  bool EjectMediaIfSuccessfull = false;
  bool EjectFullMedia = false;
};

struct AdditionalBackupConfiguration {
  // TapeBackupConfiguration has a flag of the same name and default, and so it is with
  // PreserveTapesPosition. They are separate members which nothing here keeps equal, so a change
  // to one should consider the other.
  bool OverwriteDataOnTape = false;
  bool AskForFirstMedia = false;
  bool ResetArchiveBit = false;
  bool SyntheticBackup = false;
  bool WakeOnLan = false;
  bool DismountMedia = false;
  uint32_t MediaSelectionRule = 128;
  bool DisableDedupeAtSource = false;
  bool RebootAfterOperation = false;
  bool DeleteOldSlicesDuringBackup = false;
  FtpConnectionConfiguration FtpConfiguration;
  bool SaveSoftwareRaidConfiguration = true;
  bool BackupMountPointContent = false;
  Core::Optional<EjectingRules> MediaEjectingRules;
  bool FixedDriveBehaviorOnRemovable = true;
  bool PreserveTapesPosition = true;
  // A uint8_t goes to a standard stream as a character, so widen it before streaming it by hand;
  // the value 1 would come out as a control character.
  uint8_t WeeklyBackupDay = 1;
  bool BackupConsolidation = false;
  bool BackupValidation = false;
  bool InheritArchiveSecurity = false;
};

struct SnapshotStorageConfiguration {
  Common::String StoragePath;
  uint32_t AbsoluteSize = 0;
  uint32_t RelativeSize = 20;
  // Defaults to 18446744073709551615, the largest value of the type. Adding 1 wraps to 0, so check
  // for this value before doing arithmetic with it.
  uint64_t CacheDriveMinimumFreeSpaceBytes = std::numeric_limits<uint64_t>::max();
};

struct LvmSnapshotsConfiguration {
  bool UseLvmSnapshots = false;
};

// Null by default; the plan's own simultaneous backups are given 2 where the record is a member.
struct SimultaneousBackupsConfiguration {
  // Optional so that an unset number is not confused with 0. Test IsNull before calling Get.
  Core::Optional<uint32_t> SimultaneousBackupsNumber;
};

// Has a complete email record of its own, retry defaults included, and takes nothing from
// NotificationConfiguration. IsEnabled, SaveToFile and Email.CommonNotify.Notify are separate
// flags, all false by default.
struct DisasterRecoveryPlanConfiguration {
  bool IsEnabled = false;
  EmailNotifyConfiguration Email;
  bool SaveToFile = false;
  Common::String DrpFilePath;
  AccessManagement::Logon FileLocationCredentials;
};

struct BackupCatalogingConfiguration {
  bool IsEnabled = false;
};

// DiskBackupConfiguration holds this as an optional that starts null, so the true default of
// AddRunningProcessesSnapshot appears once a record has been put there.
struct ForensicConfiguration {
  uint32_t DumpType = 0;
  bool AddRunningProcessesSnapshot = true;
};

struct OneClickRecoveryConfiguration {
  bool Enabled = false;
  // The member takes the name of its type, so within this record the type has to be written with
  // its namespace.
  Core::Optional<Common::Credentials> Credentials;
};

// The location is described by several fields that are set one by one; the record does not check
// that the kind and the strings agree. They also stay filled when IsEnabled is turned off.
struct RebootSysinfoConfiguration {
  bool IsEnabled = false;
  uint32_t LocationKind = 0;
  Common::String LocationUri;
  Common::String LocationStrid;
  Common::String RelativePath;
  AccessManagement::Logon LocationCredentials;
};

struct DiskBackupConfiguration {
  bool SectorBySector = false;
  bool CacheFSMeta = false;
  // These are std::string, as are the tape device fields, the preset ids and the multiplexing
  // token, while paths and masks are Common::String. A u"..." literal does not convert to
  // std::string.
  std::vector<std::string> ApplicationsToProtect;
  bool Express = true;
  Core::Optional<ForensicConfiguration> ForensicData;
  OneClickRecoveryConfiguration OneClickRecovery;
  RebootSysinfoConfiguration RebootSysinfo;
};

struct VMSnapshotConfiguration {
  // By position: SilentMode false, ReattemptOnError true, ReattemptTimeFrame {2, 5},
  // ReattemptsCount 3, IgnoreErrors true. That is a tenth of the 30 reattempts which the email and
  // backup defaults allow.
  ErrorConfiguration RetryConfiguration{false, true, {2, 5}, 3, true};
  bool Quiesce = true;
  uint32_t ConsistencyPolicy = 2;
};

struct VMBackupConfiguration {
  VMSnapshotConfiguration Snapshot;
  bool WithHWSnapshot = false;
  uint32_t MaxNumberOfSnapshots = 3;
  // The name as spelled is also the option's key in the field table. Renaming the member and its
  // row would change the key, and plans already written would no longer match it.
  uint32_t UnsupportedDiskBehavour = 0;
};

struct OzmiBackupConfiguration {
  bool MsSqlTruncateLogs = true;
};

// Wrapped once more by AlertsConfiguration, so the full path is Alerts.NoBackupForXDays.Days,
// which reads 5 even while Enabled is false.
struct NoBackupForXDaysAlert {
  bool Enabled = false;
  uint32_t Days = 5;
};

struct AlertsConfiguration {
  NoBackupForXDaysAlert NoBackupForXDays;
};

struct TapeDevice {
  std::string ID;
  std::string Name;
};

struct MultistreamingOptions {
  uint64_t SegmentSize = 8388608;
  // Twice the default segment: 16777216 = 2 * 8388608. The two are set separately, so raising
  // SegmentSize does not raise this with it.
  uint64_t MemoryCacheSize = 16777216;
};

struct MultiplexingOptions {
  uint16_t StreamsPerDrive = 2;
  std::string Token;
};

struct TapeBackupConfiguration {
  Common::String TapeSet;
  bool OverwriteDataOnTape = false;
  bool PreserveTapesPosition = true;
  std::vector<TapeDevice> Devices;
  // Null by default, like Multiplexing; the inner defaults appear when a default-built record is
  // put in. Also separate from the plan's own MultiStreamingCount, which nothing here ties to it.
  Core::Optional<MultistreamingOptions> Multistreaming;
  Core::Optional<MultiplexingOptions> Multiplexing;
};

struct SchedulingConfiguration {
  uint32_t Type = 2;
  // Present whatever Type holds, so a filled period does not by itself tell which type of
  // scheduling was chosen.
  Common::TimePeriod DistributedByTimeConfiguration{2, 30};
};

// The plan carries this record beside TaskExecutionWindowConfigurationEx, and nothing here
// converts one into the other. This one gives a start and an interval, whereas the timetable items
// give a start and an end.
struct TaskExecutionWindowConfiguration {
  uint32_t Mode = 0;
  ScheduleManagement::TimeOfDay StartTime;
  uint32_t IntervalInSeconds = 0;
};

struct TaskExecutionWindowPreset {
  std::string PresetId;
  PriorityConfiguration CpuPriority{3};
  SpeedConfiguration Speed;
};

struct TaskExecutionWindowTimetableItem {
  // Starts at 0 whereas WeeklyBackupDay starts at 1, so do not assume that the two number the days
  // alike.
  uint32_t DayOfWeek = 0;
  ScheduleManagement::TimeOfDay StartTime;
  ScheduleManagement::TimeOfDay EndTime;
  // Has the name and type of the id in TaskExecutionWindowPreset. The records do not check that
  // such a preset exists or that ids are unique, so a lookup must cope with none or several.
  std::string PresetId;
};

// Also the execution window of a stage's staging.
struct TaskExecutionWindowConfigurationEx {
  // Independent of the lists: turning it off leaves Presets and Timetable filled, and equality
  // still compares them.
  bool Enabled = false;
  std::vector<TaskExecutionWindowPreset> Presets;
  std::vector<TaskExecutionWindowTimetableItem> Timetable;
};

// The plan holds this as an optional, so null differs from a record whose lists are empty. Files
// is separate from the plan's Exclusions, although both have the same type.
struct CdpConfiguration {
  std::vector<Common::String> Processes;
  ExclusionsInfo Files;
};

// A default here is what a plan gets for an option it does not carry, so changing one changes the
// meaning of plans already written. A new option needs a member and a row at the same position in
// its table; without the row it would be left out of writing, reading, equality and the printout.
struct BackupConfiguration {
  EventTraceConfiguration EventTrace;
  NotificationConfiguration Notification;
  ArchiveProtectionConfiguration ArchiveProtection;
  PrePostCommandConfiguration PrePostCommands;
  PrePostCommandConfiguration PrePostDataCommands;
  FileLevelBackupSnapshotConfiguration FileLevelBackupSnapshot;
  VolumeConfiguration Volumes;
  CompressionLevelConfiguration CompressionLevel;
  PriorityConfiguration BackupPriority{2};
  SpeedConfiguration DiskSpeed;
  SpeedConfiguration NetworkSpeed;
  IncrementalBackupConfiguration IncrementalBackup;
  ArchiveSplittingConfiguration ArchiveSplitting;
  ArchiveFileSecurityConfiguration FilesSecurity;
  MediaComponentsConfiguration MediaConfiguration;
  BackupErrorConfiguration ErrorHandling;
  IntermediateLocationConfiguration IntermediateLocation;
  SchedulerTaskStartConditions TaskStartConditions;
  SchedulerTaskFailureHandling TaskFailureHandling;
  ExclusionsInfo Exclusions;
  AdditionalBackupConfiguration Additional;
  SnapshotStorageConfiguration SnapshotStorage;
  LvmSnapshotsConfiguration LvmSnapshots;
  // Holds a filled optional, so Get gives 2 on a default-built plan.
  // CentralizedSimultaneousBackups has the same type but no initialiser and stays null.
  SimultaneousBackupsConfiguration SimultaneousBackups{Core::Optional<uint32_t>(2)};
  DisasterRecoveryPlanConfiguration DisasterRecoveryPlan;
  BackupCatalogingConfiguration BackupCataloging;
  DiskBackupConfiguration DiskBackup;
  SimultaneousBackupsConfiguration CentralizedSimultaneousBackups;
  VMBackupConfiguration VMBackup;
  OzmiBackupConfiguration OzmiBackup;
  AlertsConfiguration Alerts;
  uint32_t ArchiveFormat = 2;
  TapeBackupConfiguration Tapes;
  SchedulingConfiguration Scheduling;
  bool Notarized = false;
  TaskExecutionWindowConfiguration TaskExecutionWindow;
  TaskExecutionWindowConfigurationEx TaskExecutionWindowEx;
  Core::Optional<CdpConfiguration> Cdp;
  // Null by default, which lets a reader tell an unset count from a count of 0.
  Core::Optional<uint32_t> MultiStreamingCount;
};

// Deep, member by member.
template <Serialization::Described T>
bool operator==(const T& a, const T& b) {
  // Being in the records' namespace, this is found by argument-dependent lookup, also when a
  // std::vector of records such as Presets is compared with ==. Both sides must be of the same
  // record type. C++20 derives != from it.
  return Serialization::MembersEqual(a, b);
}

// {Member: value, ...}, every member ending in "Password" as "***".
template <Serialization::Described T>
void PrintTo(const T& value, std::ostream* out) {
  // `out` is dereferenced unchecked and must not be null. The name and the stream pointer match
  // the hook that GoogleTest looks up to print a value.
  Serialization::PrintMembers(value, *out);
}

}  // namespace ConfigurationManagement

// The field table of every record above: every member in declaration order, each under its
// name. The same rows make the record's equality, its printout and its wire form (module 57).
#define CONFIGURATION_TABLE(Type, ...)                             \
  template <>                                                      \
  struct Serialization::Table<ConfigurationManagement::Type> {     \
    using T = ConfigurationManagement::Type;                       \
    static constexpr uint64_t kModule = 57;                        \
    static constexpr bool kDescribes = true;                       \
    static constexpr auto kFields = std::make_tuple(__VA_ARGS__);  \
  }

// The tables stand outside ConfigurationManagement because a specialisation of
// Serialization::Table must be declared in a namespace enclosing that template. They follow the
// structs because member pointers need the complete record. Inside the macro T is the record, so a
// row spells its member as &T::Name. The macro leaves out the final semicolon, which each use
// supplies.
CONFIGURATION_TABLE(TraceConfiguration, Field("TraceState", &T::TraceState), Field("TraceLevel", &T::TraceLevel),
                    Field("IsGlobalConfigurationUsed", &T::IsGlobalConfigurationUsed));
CONFIGURATION_TABLE(SnmpTraceConfiguration, Field("CommonTrace", &T::CommonTrace), Field("Address", &T::Address),
                    Field("Community", &T::Community));
CONFIGURATION_TABLE(EventTraceConfiguration, Field("WindowsEventLog", &T::WindowsEventLog),
                    Field("Snmp", &T::Snmp));
CONFIGURATION_TABLE(CommonNotifyConfiguration, Field("Notify", &T::Notify), Field("Commands", &T::Commands),
                    Field("Target", &T::Target), Field("CumulativeReport", &T::CumulativeReport),
                    Field("CumulativeReportTimeout", &T::CumulativeReportTimeout));
// Rows bind by member pointer, so they still compile when the struct is reordered. Keep the two in
// step by hand, since the options are written in this order.
CONFIGURATION_TABLE(ErrorConfiguration, Field("SilentMode", &T::SilentMode),
                    Field("ReattemptOnError", &T::ReattemptOnError),
                    Field("ReattemptTimeFrame", &T::ReattemptTimeFrame),
                    Field("ReattemptsCount", &T::ReattemptsCount), Field("IgnoreErrors", &T::IgnoreErrors));
// Fourteen rows for fourteen members. The nested CommonNotify and RetryConfiguration have their
// own tables above.
CONFIGURATION_TABLE(EmailNotifyConfiguration, Field("CommonNotify", &T::CommonNotify), Field("From", &T::From),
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
CONFIGURATION_TABLE(NotificationConfiguration, Field("Winpopup", &T::Winpopup), Field("Email", &T::Email));
// The printout masks by the ending of the name, so the bool UsePassword shows as "***" too.
CONFIGURATION_TABLE(ArchiveProtectionConfiguration, Field("UsePassword", &T::UsePassword),
                    Field("Algorithm", &T::Algorithm), Field("PasswordUrl", &T::PasswordUrl),
                    Field("PreviousPasswordUrl", &T::PreviousPasswordUrl),
                    Field("CentralizedPasswordID", &T::CentralizedPasswordID));
CONFIGURATION_TABLE(CommandConfiguration, Field("Command", &T::Command),
                    Field("CommandArguments", &T::CommandArguments),
                    Field("WorkingDirectory", &T::WorkingDirectory),
                    Field("WaitCommandComplete", &T::WaitCommandComplete),
                    Field("ContinueOnCommandError", &T::ContinueOnCommandError));
CONFIGURATION_TABLE(PrePostCommandConfiguration, Field("PreCommands", &T::PreCommands),
                    Field("UseDefaultCommands", &T::UseDefaultCommands), Field("PostCommands", &T::PostCommands),
                    Field("UsePreCommands", &T::UsePreCommands), Field("UsePostCommands", &T::UsePostCommands));
CONFIGURATION_TABLE(FileLevelBackupSnapshotConfiguration, Field("Mode", &T::Mode));
CONFIGURATION_TABLE(VolumeConfiguration, Field("UseMultiVolumeSnapshot", &T::UseMultiVolumeSnapshot),
                    Field("UseVolumeShadowService", &T::UseVolumeShadowService),
                    Field("UseNativeVssProvider", &T::UseNativeVssProvider),
                    Field("UseVssFlags", &T::UseVssFlags), Field("ForceVssFullBackup", &T::ForceVssFullBackup),
                    Field("ForceDisableImplicitExclusions", &T::ForceDisableImplicitExclusions),
                    Field("UseAllVssWritersExceptDisabled", &T::UseAllVssWritersExceptDisabled));
CONFIGURATION_TABLE(CompressionLevelConfiguration, Field("Level", &T::Level));
CONFIGURATION_TABLE(PriorityConfiguration, Field("Priority", &T::Priority));
CONFIGURATION_TABLE(SpeedConfiguration, Field("Mode", &T::Mode), Field("Value", &T::Value));
CONFIGURATION_TABLE(IncrementalBackupConfiguration, Field("FastBackup", &T::FastBackup),
                    Field("CbtUsage", &T::CbtUsage));
CONFIGURATION_TABLE(ArchiveSplittingConfiguration, Field("SplitSize", &T::SplitSize));
CONFIGURATION_TABLE(FileSecurityConfiguration, Field("PreserveSecuritySettings", &T::PreserveSecuritySettings));
CONFIGURATION_TABLE(ArchiveFileSecurityConfiguration,
                    Field("CommonSecurityConfiguration", &T::CommonSecurityConfiguration),
                    Field("StoreAsDecrypted", &T::StoreAsDecrypted));
CONFIGURATION_TABLE(MediaComponentsConfiguration, Field("Components", &T::Components));
CONFIGURATION_TABLE(BackupErrorConfiguration, Field("CommonErrorHandling", &T::CommonErrorHandling),
                    Field("IgnoreBadSectors", &T::IgnoreBadSectors));
CONFIGURATION_TABLE(IntermediateLocationConfiguration, Field("UseDualDestination", &T::UseDualDestination),
                    Field("Path", &T::Path), Field("DeleteWhen", &T::DeleteWhen),
                    Field("LocationCredentials", &T::LocationCredentials),
                    Field("DualDestinationType", &T::DualDestinationType));
CONFIGURATION_TABLE(SchedulerTaskStartConditions, Field("WaitUntilMet", &T::WaitUntilMet),
                    Field("RunAnyway", &T::RunAnyway), Field("RunAnywayAfterPeriod", &T::RunAnywayAfterPeriod));
CONFIGURATION_TABLE(SchedulerTaskFailureHandling, Field("ContinueExecuting", &T::ContinueExecuting),
                    Field("RetryFailedTask", &T::RetryFailedTask), Field("RetryAttempts", &T::RetryAttempts),
                    Field("PeriodBetweenRetryAttempts", &T::PeriodBetweenRetryAttempts));
// One table covers both uses of the record, so a row added here appears under Exclusions and under
// Cdp.Files.
CONFIGURATION_TABLE(ExclusionsInfo, Field("ExcludeHidden", &T::ExcludeHidden),
                    Field("ExcludeSystem", &T::ExcludeSystem), Field("ExclusionMasks", &T::ExclusionMasks),
                    Field("InclusionMasks", &T::InclusionMasks));
CONFIGURATION_TABLE(FtpConnectionConfiguration, Field("ConnectionMode", &T::ConnectionMode),
                    Field("ServerCommandPort", &T::ServerCommandPort));
CONFIGURATION_TABLE(EjectingRules, Field("EjectMediaIfSuccessfull", &T::EjectMediaIfSuccessfull),
                    Field("EjectFullMedia", &T::EjectFullMedia));
// Sixteen of the twenty rows are bools, so a row with the wrong member pointer would still compile
// and put a value under another option's key. Check that the string and the pointer in each row
// agree.
CONFIGURATION_TABLE(AdditionalBackupConfiguration, Field("OverwriteDataOnTape", &T::OverwriteDataOnTape),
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
                    Field("WeeklyBackupDay", &T::WeeklyBackupDay),
                    Field("BackupConsolidation", &T::BackupConsolidation),
                    Field("BackupValidation", &T::BackupValidation),
                    Field("InheritArchiveSecurity", &T::InheritArchiveSecurity));
CONFIGURATION_TABLE(SnapshotStorageConfiguration, Field("StoragePath", &T::StoragePath),
                    Field("AbsoluteSize", &T::AbsoluteSize), Field("RelativeSize", &T::RelativeSize),
                    Field("CacheDriveMinimumFreeSpaceBytes", &T::CacheDriveMinimumFreeSpaceBytes));
CONFIGURATION_TABLE(LvmSnapshotsConfiguration, Field("UseLvmSnapshots", &T::UseLvmSnapshots));
// The table names fields and not defaults, so one table fits both holders; the 2 and the null come
// from the member declarations in BackupConfiguration.
CONFIGURATION_TABLE(SimultaneousBackupsConfiguration,
                    Field("SimultaneousBackupsNumber", &T::SimultaneousBackupsNumber));
CONFIGURATION_TABLE(DisasterRecoveryPlanConfiguration, Field("IsEnabled", &T::IsEnabled),
                    Field("Email", &T::Email), Field("SaveToFile", &T::SaveToFile),
                    Field("DrpFilePath", &T::DrpFilePath),
                    Field("FileLocationCredentials", &T::FileLocationCredentials));
CONFIGURATION_TABLE(BackupCatalogingConfiguration, Field("IsEnabled", &T::IsEnabled));
CONFIGURATION_TABLE(ForensicConfiguration, Field("DumpType", &T::DumpType),
                    Field("AddRunningProcessesSnapshot", &T::AddRunningProcessesSnapshot));
// &T::Credentials is the record's member, not the type Common::Credentials, because the lookup
// starts in T.
CONFIGURATION_TABLE(OneClickRecoveryConfiguration, Field("Enabled", &T::Enabled),
                    Field("Credentials", &T::Credentials));
CONFIGURATION_TABLE(RebootSysinfoConfiguration, Field("IsEnabled", &T::IsEnabled),
                    Field("LocationKind", &T::LocationKind), Field("LocationUri", &T::LocationUri),
                    Field("LocationStrid", &T::LocationStrid), Field("RelativePath", &T::RelativePath),
                    Field("LocationCredentials", &T::LocationCredentials));
CONFIGURATION_TABLE(DiskBackupConfiguration, Field("SectorBySector", &T::SectorBySector),
                    Field("CacheFSMeta", &T::CacheFSMeta),
                    Field("ApplicationsToProtect", &T::ApplicationsToProtect), Field("Express", &T::Express),
                    Field("ForensicData", &T::ForensicData), Field("OneClickRecovery", &T::OneClickRecovery),
                    Field("RebootSysinfo", &T::RebootSysinfo));
CONFIGURATION_TABLE(VMSnapshotConfiguration, Field("RetryConfiguration", &T::RetryConfiguration),
                    Field("Quiesce", &T::Quiesce), Field("ConsistencyPolicy", &T::ConsistencyPolicy));
CONFIGURATION_TABLE(VMBackupConfiguration, Field("Snapshot", &T::Snapshot),
                    Field("WithHWSnapshot", &T::WithHWSnapshot),
                    Field("MaxNumberOfSnapshots", &T::MaxNumberOfSnapshots),
                    Field("UnsupportedDiskBehavour", &T::UnsupportedDiskBehavour));
CONFIGURATION_TABLE(OzmiBackupConfiguration, Field("MsSqlTruncateLogs", &T::MsSqlTruncateLogs));
CONFIGURATION_TABLE(NoBackupForXDaysAlert, Field("Enabled", &T::Enabled), Field("Days", &T::Days));
CONFIGURATION_TABLE(AlertsConfiguration, Field("NoBackupForXDays", &T::NoBackupForXDays));
CONFIGURATION_TABLE(TapeDevice, Field("ID", &T::ID), Field("Name", &T::Name));
CONFIGURATION_TABLE(MultistreamingOptions, Field("SegmentSize", &T::SegmentSize),
                    Field("MemoryCacheSize", &T::MemoryCacheSize));
CONFIGURATION_TABLE(MultiplexingOptions, Field("StreamsPerDrive", &T::StreamsPerDrive),
                    Field("Token", &T::Token));
// The tables of TapeDevice, MultistreamingOptions and MultiplexingOptions come before this one.
// Keep nested records first: an explicit specialisation has to be declared before a use that would
// instantiate it.
CONFIGURATION_TABLE(TapeBackupConfiguration, Field("TapeSet", &T::TapeSet),
                    Field("OverwriteDataOnTape", &T::OverwriteDataOnTape),
                    Field("PreserveTapesPosition", &T::PreserveTapesPosition), Field("Devices", &T::Devices),
                    Field("Multistreaming", &T::Multistreaming), Field("Multiplexing", &T::Multiplexing));
CONFIGURATION_TABLE(SchedulingConfiguration, Field("Type", &T::Type),
                    Field("DistributedByTimeConfiguration", &T::DistributedByTimeConfiguration));
CONFIGURATION_TABLE(TaskExecutionWindowConfiguration, Field("Mode", &T::Mode), Field("StartTime", &T::StartTime),
                    Field("IntervalInSeconds", &T::IntervalInSeconds));
CONFIGURATION_TABLE(TaskExecutionWindowPreset, Field("PresetId", &T::PresetId),
                    Field("CpuPriority", &T::CpuPriority), Field("Speed", &T::Speed));
CONFIGURATION_TABLE(TaskExecutionWindowTimetableItem, Field("DayOfWeek", &T::DayOfWeek),
                    Field("StartTime", &T::StartTime), Field("EndTime", &T::EndTime),
                    Field("PresetId", &T::PresetId));
// Presets and Timetable are rows for whole vectors; their elements are described by the two tables
// above.
CONFIGURATION_TABLE(TaskExecutionWindowConfigurationEx, Field("Enabled", &T::Enabled),
                    Field("Presets", &T::Presets), Field("Timetable", &T::Timetable));
CONFIGURATION_TABLE(CdpConfiguration, Field("Processes", &T::Processes), Field("Files", &T::Files));
// Thirty-nine rows, one for each member of the plan and in the same order. The rows for Cdp and
// MultiStreamingCount point at the optional itself, so code walking the table can see that it is
// null.
CONFIGURATION_TABLE(BackupConfiguration, Field("EventTrace", &T::EventTrace),
                    Field("Notification", &T::Notification), Field("ArchiveProtection", &T::ArchiveProtection),
                    Field("PrePostCommands", &T::PrePostCommands),
                    Field("PrePostDataCommands", &T::PrePostDataCommands),
                    Field("FileLevelBackupSnapshot", &T::FileLevelBackupSnapshot), Field("Volumes", &T::Volumes),
                    Field("CompressionLevel", &T::CompressionLevel), Field("BackupPriority", &T::BackupPriority),
                    Field("DiskSpeed", &T::DiskSpeed), Field("NetworkSpeed", &T::NetworkSpeed),
                    Field("IncrementalBackup", &T::IncrementalBackup),
                    Field("ArchiveSplitting", &T::ArchiveSplitting), Field("FilesSecurity", &T::FilesSecurity),
                    Field("MediaConfiguration", &T::MediaConfiguration), Field("ErrorHandling", &T::ErrorHandling),
                    Field("IntermediateLocation", &T::IntermediateLocation),
                    Field("TaskStartConditions", &T::TaskStartConditions),
                    Field("TaskFailureHandling", &T::TaskFailureHandling), Field("Exclusions", &T::Exclusions),
                    Field("Additional", &T::Additional), Field("SnapshotStorage", &T::SnapshotStorage),
                    Field("LvmSnapshots", &T::LvmSnapshots), Field("SimultaneousBackups", &T::SimultaneousBackups),
                    Field("DisasterRecoveryPlan", &T::DisasterRecoveryPlan),
                    Field("BackupCataloging", &T::BackupCataloging), Field("DiskBackup", &T::DiskBackup),
                    Field("CentralizedSimultaneousBackups", &T::CentralizedSimultaneousBackups),
                    Field("VMBackup", &T::VMBackup), Field("OzmiBackup", &T::OzmiBackup),
                    Field("Alerts", &T::Alerts), Field("ArchiveFormat", &T::ArchiveFormat), Field("Tapes", &T::Tapes),
                    Field("Scheduling", &T::Scheduling), Field("Notarized", &T::Notarized),
                    Field("TaskExecutionWindow", &T::TaskExecutionWindow),
                    Field("TaskExecutionWindowEx", &T::TaskExecutionWindowEx), Field("Cdp", &T::Cdp),
                    Field("MultiStreamingCount", &T::MultiStreamingCount));

#undef CONFIGURATION_TABLE
