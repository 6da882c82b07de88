// The backup plan: the argument of the backup command and the backup workflow, a tree of plain
// value records.
//
//   Vesk::Dto::BackupPlan plan;
//   plan.Route.Stages.emplace_back().LocationUri = u"file:///backups";
//   Vesk::Dto::BackupPlan copy = plan;  // texts and lists copied, shared members shared
//
// Members are declared in the order the plan is written, each named as its key; each record's
// field table lists them for the writers, the readers, equality and the printout. A shared
// member (an item, an option unit, a schedule's alarms and conditions) is shared with every
// copy; the units are read-only. A stage's post action is a data object whose copies share
// its unit tree. Records compare deeply (units by content, alarms and conditions by class and
// fields, items by their key, names, parents and attributes) and print with every member ending
// in "Password" as "***". A plan is used by one thread at a time; shared members only have
// atomic reference counts.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/backup/archive/time_period.h"
#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/generated/scripts_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/managers/access/logon.h"
#include "enterprise/managers/vesk/backupers/backup_command/stage_post_action.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/serialize/optional.h"
#include "enterprise/serialize/record_members.h"

namespace Vesk::Dto {

// A read-only unit shared by every copy of its record; null when absent.
using SharedUnit = std::shared_ptr<const Lyx::View::Unit>;

struct BackupSource {
  std::shared_ptr<const Qeb::Item> Item;
  SharedUnit Options;
};

struct BackupSet {
  std::vector<BackupSource> Inclusions;
  std::vector<std::shared_ptr<const Qeb::Item>> Exclusions;
};

struct StagingRules {
  bool BeforeBackup = false;
  bool AfterBackup = false;
  bool OnSchedule = false;
  ScheduleManagement::Schedule RetentionSchedule;
  Common::TimePeriod DeleteOlderBackupsTimePeriod{4, 0};
  Common::TimePeriod DeleteYoungerBackupsTimePeriod{4, 0};
  uint64_t BackupUpperLimitSize = 0;
  uint32_t BackupCountUpperLimit = 0;
  bool ConsolidateBackup = false;
  uint32_t StagingOperationType = 0;
  Core::Optional<uint32_t> BackupSetIndex;
};

struct StagingConfiguration {
  std::list<StagingRules> StagingRulesSet;
  Core::Optional<ScheduleManagement::TimeIntervalCondition> MaintenanceWindow;
  bool CleanUpIfNoSpace = false;
  ConfigurationManagement::TaskExecutionWindowConfigurationEx TaskExecutionWindow;
};

struct Stage {
  Common::String LocationUri;
  uint32_t LocationUriType = 0;
  Common::String ArchiveName;
  Common::String ArchiveDisplayName;
  Common::String ArchiveComments;
  Common::String SliceComments;
  AccessManagement::Logon LocationCredentials;
  bool UseProtectionPlanCredentials = true;
  StagingConfiguration Configuration;
  uint32_t DestinationKind = 0;
  Core::Optional<PolicyManagement::ArchiveValidationInfo> ValidationOptions;
  // No unit when the stage has no post action.
  Action PostAction;
  Core::Optional<Core::Scripts::Dto::Script> LocationScript;
  Common::String VaultID;
  Core::Optional<uint32_t> MultiStreamingCount;
};

struct DataRoute {
  std::list<Stage> Stages;
  Core::Optional<ScheduleManagement::TimeIntervalCondition> MaintenanceWindow;
  SharedUnit ArchiveSlicing;
};

struct CommonProtectionParameters {
  bool UseCurrentUserCredentials = false;
  AccessManagement::Logon Account;
  bool BackupToFile = false;
  Common::String ArchiveOwnerName;
};

struct ProtectionOptions {
  CommonProtectionParameters CommonParameters;
  // The unit of a specific protection parameters data object.
  SharedUnit SpecificParameters;
  ConfigurationManagement::BackupConfiguration BackupOptions;
  PolicyManagement::ConversionToVMInfo ConversionToVM;
};

struct BackupScheme {
  uint32_t Type = 0;
  SharedUnit Parameters;
};

struct BackupPlan {
  Common::Guid ID;
  BackupSet Target;
  DataRoute Route;
  ProtectionOptions Options;
  Common::String Frame;
  uint32_t Type = 0;
  uint32_t DataType = 0;
  Common::String BackupComment;
  uint32_t SetLevel = 0;
  Common::String Name;
  Common::String UserDefinedLabel;
  uint32_t Origin = 0;
  BackupScheme Scheme;
  Common::Guid OwnerID;
  Common::Guid CentralizedProtectionPlan;
};

// Deep, member by member.
template <Serialization::Described T>
bool operator==(const T& a, const T& b) {
  return Serialization::MembersEqual(a, b);
}

// {Member: value, ...}, every member ending in "Password" as "***".
template <Serialization::Described T>
void PrintTo(const T& value, std::ostream* out) {
  Serialization::PrintMembers(value, *out);
}

}  // namespace Vesk::Dto

// Units by content, printed masked; null equals only null.
template <>
struct Serialization::MemberValue<Vesk::Dto::SharedUnit> {
  static bool Equal(const Vesk::Dto::SharedUnit& a, const Vesk::Dto::SharedUnit& b);
  static void Print(const Vesk::Dto::SharedUnit& value, std::ostream& out);
};

// Item keys by their own operator==, printed as {type "local ID"}.
template <>
struct Serialization::MemberValue<Vesk::Qeb::ItemKey> {
  static bool Equal(const Vesk::Qeb::ItemKey& a, const Vesk::Qeb::ItemKey& b) { return a == b; }
  static void Print(const Vesk::Qeb::ItemKey& value, std::ostream& out);
};

// Items by key, path element, displayed name, parents and attributes, printed as their key and
// path element.
template <>
struct Serialization::MemberValue<std::shared_ptr<const Vesk::Qeb::Item>> {
  static bool Equal(const std::shared_ptr<const Vesk::Qeb::Item>& a, const std::shared_ptr<const Vesk::Qeb::Item>& b);
  static void Print(const std::shared_ptr<const Vesk::Qeb::Item>& value, std::ostream& out);
};

// The post actions' units by content; two actions without a unit are equal.
template <>
struct Serialization::MemberValue<Vesk::Dto::Action> {
  static bool Equal(const Vesk::Dto::Action& a, const Vesk::Dto::Action& b);
  static void Print(const Vesk::Dto::Action& value, std::ostream& out);
};

// Alarms and conditions by class and fields, printed as their class's flag.
template <>
struct Serialization::MemberValue<std::shared_ptr<ScheduleManagement::Alarm>> {
  static bool Equal(const std::shared_ptr<ScheduleManagement::Alarm>& a,
                    const std::shared_ptr<ScheduleManagement::Alarm>& b) {
    return ScheduleManagement::SameAlarm(a, b);
  }
  static void Print(const std::shared_ptr<ScheduleManagement::Alarm>& value, std::ostream& out);
};
template <>
struct Serialization::MemberValue<std::shared_ptr<ScheduleManagement::Condition>> {
  static bool Equal(const std::shared_ptr<ScheduleManagement::Condition>& a,
                    const std::shared_ptr<ScheduleManagement::Condition>& b) {
    return ScheduleManagement::SameCondition(a, b);
  }
  static void Print(const std::shared_ptr<ScheduleManagement::Condition>& value, std::ostream& out);
};

// The field table of every record above: every member in declaration order, each under its
// name. The same rows make the record's equality, its printout and its wire form (module 1).
#define PLAN_TABLE(Type, ...)                                      \
  template <>                                                      \
  struct Serialization::Table<Vesk::Dto::Type> {                   \
    using T = Vesk::Dto::Type;                                     \
    static constexpr uint64_t kModule = 1;                         \
    static constexpr bool kDescribes = true;                       \
    static constexpr auto kFields = std::make_tuple(__VA_ARGS__);  \
  }
// A table whose record's keys carry field traits.
#define PLAN_TABLE_WITH_TRAITS(Type, ...)                          \
  template <>                                                      \
  struct Serialization::Table<Vesk::Dto::Type> {                   \
    using T = Vesk::Dto::Type;                                     \
    static constexpr uint64_t kModule = 1;                         \
    static constexpr bool kDescribes = true;                       \
    static constexpr auto kFields = std::make_tuple(__VA_ARGS__);  \
    static const FieldMetaInfoMap& FieldTraits();                  \
  }

PLAN_TABLE(BackupSource, Field("Item", &T::Item), Field("Options", &T::Options));
PLAN_TABLE(BackupSet, Field("Inclusions", &T::Inclusions), Field("Exclusions", &T::Exclusions));
PLAN_TABLE(StagingRules, Field("BeforeBackup", &T::BeforeBackup), Field("AfterBackup", &T::AfterBackup),
           Field("OnSchedule", &T::OnSchedule), Field("RetentionSchedule", &T::RetentionSchedule),
           Field("DeleteOlderBackupsTimePeriod", &T::DeleteOlderBackupsTimePeriod),
           Field("DeleteYoungerBackupsTimePeriod", &T::DeleteYoungerBackupsTimePeriod),
           Field("BackupUpperLimitSize", &T::BackupUpperLimitSize),
           Field("BackupCountUpperLimit", &T::BackupCountUpperLimit), Field("ConsolidateBackup", &T::ConsolidateBackup),
           Field("StagingOperationType", &T::StagingOperationType), Field("BackupSetIndex", &T::BackupSetIndex));
PLAN_TABLE(StagingConfiguration, Field("StagingRulesSet", &T::StagingRulesSet),
           Field("MaintenanceWindow", &T::MaintenanceWindow), Field("CleanUpIfNoSpace", &T::CleanUpIfNoSpace),
           Field("TaskExecutionWindow", &T::TaskExecutionWindow));
// "LocationUri": CDPAffecting, TemplateInstantiation, TemplateProhibitedExclusions "\/:";
// "ArchiveName": TemplateInstantiation, CDPAffecting; "ArchiveDisplayName":
// TemplateInstantiation; "Configuration" and "ValidationOptions": TaskAffecting;
// "LocationScript": TemplateSource "Location Script".
PLAN_TABLE_WITH_TRAITS(Stage, Field("LocationUri", &T::LocationUri), Field("LocationUriType", &T::LocationUriType),
                       Field("ArchiveName", &T::ArchiveName), Field("ArchiveDisplayName", &T::ArchiveDisplayName),
                       Field("ArchiveComments", &T::ArchiveComments), Field("SliceComments", &T::SliceComments),
                       Field("LocationCredentials", &T::LocationCredentials),
                       Field("UseProtectionPlanCredentials", &T::UseProtectionPlanCredentials),
                       Field("Configuration", &T::Configuration), Field("DestinationKind", &T::DestinationKind),
                       Field("ValidationOptions", &T::ValidationOptions), Field("PostAction", &T::PostAction),
                       Field("LocationScript", &T::LocationScript), Field("VaultID", &T::VaultID),
                       Field("MultiStreamingCount", &T::MultiStreamingCount));
// "MaintenanceWindow": TaskAffecting.
PLAN_TABLE_WITH_TRAITS(DataRoute, Field("Stages", &T::Stages), Field("MaintenanceWindow", &T::MaintenanceWindow),
                       Field("ArchiveSlicing", &T::ArchiveSlicing));
// "Account": {"TaskAffecting", nil}.
PLAN_TABLE_WITH_TRAITS(CommonProtectionParameters, Field("UseCurrentUserCredentials", &T::UseCurrentUserCredentials),
                       Field("Account", &T::Account), Field("BackupToFile", &T::BackupToFile),
                       Field("ArchiveOwnerName", &T::ArchiveOwnerName));
// "BackupOptions": {"TaskAffecting", nil}.
PLAN_TABLE_WITH_TRAITS(ProtectionOptions, Field("CommonParameters", &T::CommonParameters),
                       Field("SpecificParameters", &T::SpecificParameters), Field("BackupOptions", &T::BackupOptions),
                       Field("ConversionToVM", &T::ConversionToVM));
PLAN_TABLE(BackupScheme, Field("Type", &T::Type), Field("Parameters", &T::Parameters));
// "Target", "Route", "Options" and "Scheme" request module 1 with their records; the scalars
// request none. No field traits.
PLAN_TABLE(BackupPlan, Field("ID", &T::ID), Field("Target", &T::Target), Field("Route", &T::Route),
           Field("Options", &T::Options), Field("Frame", &T::Frame), Field("Type", &T::Type),
           Field("DataType", &T::DataType), Field("BackupComment", &T::BackupComment), Field("SetLevel", &T::SetLevel),
           Field("Name", &T::Name), Field("UserDefinedLabel", &T::UserDefinedLabel), Field("Origin", &T::Origin),
           Field("Scheme", &T::Scheme), Field("OwnerID", &T::OwnerID),
           Field("CentralizedProtectionPlan", &T::CentralizedProtectionPlan));

#undef PLAN_TABLE_WITH_TRAITS
#undef PLAN_TABLE
