// Tests of the data route and its stages as field tables: their trees and flag words, the
// stage's field traits, what the route reader keeps, replaces and appends, and the group's
// type records.
#include "enterprise/generated/backup_plan_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/generated/is_records.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

using namespace Vesk::Dto;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

// The tree `value` writes with `flags` in force (1 inside a plan's route).
template <typename T>
std::string Written(const T& value, uint64_t flags = 1, bool container_aware = false) {
  TreeSerializer s(container_aware);
  s.SetFlags(flags);
  s << value;
  EXPECT_EQ(s.Depth(), 0);
  EXPECT_EQ(s.GetFlags(), flags);
  return s.Tree();
}

template <typename T>
T ReadOver(T target, const std::string& tree) {
  TreeDeserializer d(tree);
  d >> target;
  return target;
}

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

constexpr char kDefaultSchedule[] =
    "{Alarms{list{}} Conditions{list{}} MaxDelayPeriod:i64=-1 RetryPeriod:i64=0 MaxRetries:u32=0 "
    "WaitActionType:u32=2 Unique:bool=0 PreventFromSleeping:bool=1 Type:u32=0}";

constexpr char kDefaultConfigurationBody[] =
    "{StagingRulesSet{list{}} MaintenanceWindow{optional_type{is_null:bool=1}} CleanUpIfNoSpace:bool=0 "
    "TaskExecutionWindow^57<ConfigurationManagement::TaskExecutionWindowConfigurationEx>{Enabled:bool=0 "
    "Presets{vector{}} Timetable{vector{}}}}";

// A default stage's fields with module 1 in force.
const std::string kDefaultStage =
    std::string(
        "LocationUri[CDPAffecting,TemplateInstantiation,TemplateProhibitedExclusions]:text= LocationUriType:u32=0 "
        "ArchiveName[TemplateInstantiation,CDPAffecting]:text= ArchiveDisplayName[TemplateInstantiation]:text= "
        "ArchiveComments:text= SliceComments:text= "
        "LocationCredentials<AccessManagement::Logon>{UserName:text= Password:text=} "
        "UseProtectionPlanCredentials:bool=1 Configuration<Vesk::Dto::StagingConfiguration>[TaskAffecting]") +
    kDefaultConfigurationBody +
    " DestinationKind:u32=0 ValidationOptions[TaskAffecting]{optional_type{is_null:bool=1}} "
    "PostAction{is_empty:bool=1} LocationScript[TemplateSource]{optional_type{is_null:bool=1}} VaultID:text= "
    "MultiStreamingCount{optional_type{is_null:bool=1}}";

ScheduleManagement::TimeIntervalCondition NightWindow() {
  ScheduleManagement::TimeIntervalCondition window;
  window.StartTime = {0, 30, 1};
  window.IntervalInSeconds = 3600;
  window.UtcBasedSettings = true;
  window.DaysDisabled = 0x41;
  return window;
}

constexpr char kNightWindowBody[] =
    "{StartTime<ScheduleManagement::TimeOfDay>{Second:u8=0 Minute:u8=30 Hour:u8=1} IntervalInSeconds:u32=3600 "
    "UtcBasedSettings:bool=1 DaysDisabled:u8=65 IsInvertedInterval:bool=0}";

// Every field set, the three optionals present.
Stage FilledStage() {
  Stage stage;
  stage.LocationUri = u"smb://nas/backups";
  stage.LocationUriType = 2;
  stage.ArchiveName = u"[Machine]-[Plan]";
  stage.ArchiveDisplayName = u"Nightly";
  stage.ArchiveComments = u"kept";
  stage.SliceComments = u"slice";
  stage.LocationCredentials = {u"backup", u"secret"};
  stage.UseProtectionPlanCredentials = false;
  stage.Configuration.CleanUpIfNoSpace = true;
  stage.DestinationKind = 4;
  PolicyManagement::ArchiveValidationInfo validation;
  validation.AfterFullBackup = true;
  validation.ValidationScope = 3;
  validation.AfterBackups = {{1, 2}};
  stage.ValidationOptions.Set(validation);
  stage.LocationScript.Set(Core::Scripts::Dto::Script{"mount", u"/opt/mount.sh"});
  stage.VaultID = u"vault-7";
  stage.MultiStreamingCount.Set(4);
  return stage;
}

// FilledStage's fields; the logon, the configuration and the script's "value" request 1,
// the validation's "value" 11 and its schedule 7, each ^N where that changes the word.
std::string FilledStageTree(uint64_t flags) {
  const std::string one = flags == 1 ? "" : "^1";
  return "LocationUri[CDPAffecting,TemplateInstantiation,TemplateProhibitedExclusions]:text=smb://nas/backups "
         "LocationUriType:u32=2 ArchiveName[TemplateInstantiation,CDPAffecting]:text=[Machine]-[Plan] "
         "ArchiveDisplayName[TemplateInstantiation]:text=Nightly ArchiveComments:text=kept SliceComments:text=slice "
         "LocationCredentials" + one + "<AccessManagement::Logon>{UserName:text=backup Password:text=secret} "
         "UseProtectionPlanCredentials:bool=0 Configuration" + one + "<Vesk::Dto::StagingConfiguration>[TaskAffecting]"
         "{StagingRulesSet{list{}} MaintenanceWindow{optional_type{is_null:bool=1}} CleanUpIfNoSpace:bool=1 "
         "TaskExecutionWindow^57<ConfigurationManagement::TaskExecutionWindowConfigurationEx>{Enabled:bool=0 "
         "Presets{vector{}} Timetable{vector{}}}} DestinationKind:u32=4 "
         "ValidationOptions[TaskAffecting]{optional_type{is_null:bool=0 value^11<PolicyManagement::ArchiveValidationInfo>"
         "{AfterFullBackup:bool=1 AfterIncrementalBackup:bool=0 AfterDifferentialBackup:bool=0 "
         "AfterTransactionLogsBackup:bool=0 AfterApplyingRetentionRules:bool=0 OnSchedule:bool=0 "
         "ValidationSchedule^7<ScheduleManagement::Schedule>" + std::string(kDefaultSchedule) +
         " ValidationScope:u32=3 AfterBackups{vector{item<PolicyManagement::BackupKind>{Type:u32=1 Format:u32=2}}}}}} "
         "PostAction{is_empty:bool=1} LocationScript[TemplateSource]{optional_type{is_null:bool=0 value" + one +
         "<Core::Scripts::Dto::Script>{Body:narrow=mount FilePath:text=/opt/mount.sh}}} VaultID:text=vault-7 "
         "MultiStreamingCount{optional_type{is_null:bool=0 value:u32=4}}";
}

TEST(BackupPlanGroup, TypeRecordsAreBuiltInTheirOrder) {
  const char* const expected[] = {"Stage",      "DataRoute",  "ProtectionPlan",
                                  "BackupPlan", "BackupKind", "ItemsBackupRestriction"};
  const auto records = PlanTypeRecords();
  ExpectIsRecords(records, "Vesk::Dto::", expected);
  EXPECT_EQ(Serialization::GetMetaInfo<Stage>().get(), records[0].get());
  EXPECT_EQ(Serialization::GetMetaInfo<DataRoute>().get(), records[1].get());
}

struct TraitRow {
  const char* name;
  const char* kind;
  const char* value;
};

void ExpectTraits(const Serialization::FieldMetaInfoMap& map, const char* field, std::initializer_list<TraitRow> rows) {
  SCOPED_TRACE(field);
  const Serialization::MetaInfo& traits = map.Find(field);
  ASSERT_NE(traits, nullptr);
  ASSERT_EQ(traits->size(), rows.size());
  size_t i = 0;
  for (const TraitRow& row : rows) {
    EXPECT_STREQ(traits->at(i).Name, row.name);
    EXPECT_STREQ(traits->at(i).ValueKind, row.kind);
    EXPECT_STREQ(traits->at(i).Value, row.value);
    ++i;
  }
}

TEST(BackupPlanGroup, FieldTraitsHoldTheirKindsAndValuesInOrder) {
  const Serialization::FieldMetaInfoMap& stage = Serialization::Table<Stage>::FieldTraits();
  EXPECT_EQ(stage.Size(), 6u);
  ExpectTraits(stage, "LocationUri",
               {{"CDPAffecting", "NilValue", ""},
                {"TemplateInstantiation", "NilValue", ""},
                {"TemplateProhibitedExclusions", "StringValue", "\\/:"}});
  EXPECT_EQ(std::string(stage.Find("LocationUri")->at(2).Value), std::string({'\\', '/', ':'}));
  ExpectTraits(stage, "ArchiveName", {{"TemplateInstantiation", "NilValue", ""}, {"CDPAffecting", "NilValue", ""}});
  ExpectTraits(stage, "ArchiveDisplayName", {{"TemplateInstantiation", "NilValue", ""}});
  ExpectTraits(stage, "Configuration", {{"TaskAffecting", "NilValue", ""}});
  ExpectTraits(stage, "ValidationOptions", {{"TaskAffecting", "NilValue", ""}});
  ExpectTraits(stage, "LocationScript", {{"TemplateSource", "StringValue", "Location Script"}});
  for (const char* none : {"LocationUriType", "LocationCredentials", "PostAction", "VaultID", "MultiStreamingCount"}) {
    EXPECT_EQ(stage.Find(none), nullptr) << none;
  }

  const Serialization::FieldMetaInfoMap& route = Serialization::Table<DataRoute>::FieldTraits();
  EXPECT_EQ(route.Size(), 1u);
  ExpectTraits(route, "MaintenanceWindow", {{"TaskAffecting", "NilValue", ""}});

  const Serialization::FieldMetaInfoMap& plan = ProtectionPlanFieldTraits();
  EXPECT_EQ(plan.Size(), 4u);
  ExpectTraits(plan, "ID", {{"PrimaryKey", "NilValue", ""}});
  ExpectTraits(plan, "Name", {{"TemplateSource", "StringValue", "Plan Name"}});
  ExpectTraits(plan, "Scheme", {{"TaskAffecting", "NilValue", ""}});
  ExpectTraits(plan, "Enabled", {{"TaskAffecting", "NilValue", ""}});
}

TEST(DataRoute, WritersGiveTheirKeysAndFlagWordsInOrder) {
  DataRoute route;
  route.Stages = {FilledStage(), Stage{}};
  route.MaintenanceWindow.Set(NightWindow());
  const std::pair<std::string, std::string> cases[] = {
      {Written(Stage{}), kDefaultStage},
      {Written(FilledStage()), FilledStageTree(1)},
      {Written(FilledStage(), 0), FilledStageTree(0)},
      {Written(DataRoute{}),
       "Stages{list{}} MaintenanceWindow[TaskAffecting]{optional_type{is_null:bool=1}} ArchiveSlicing{is_empty:bool=1}"},
      // Inside a plan's route: "item" carries no module, the window's "value" 7.
      {Written(route),
       "Stages{list{item<Vesk::Dto::Stage>{" + FilledStageTree(1) + "} item<Vesk::Dto::Stage>{" + kDefaultStage +
           "}}} MaintenanceWindow[TaskAffecting]{optional_type{is_null:bool=0 value^7<ScheduleManagement::"
           "TimeIntervalCondition>" + kNightWindowBody + "}} ArchiveSlicing{is_empty:bool=1}"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

TEST(DataRoute, UnderAWordOfZeroEveryStageItemRequestsModuleOne) {
  DataRoute route;
  route.Stages = {Stage{}};
  const std::string written = Written(route, 0);
  const std::string head = "Stages{list{item^1<Vesk::Dto::Stage>{LocationUri[";
  EXPECT_EQ(written.substr(0, head.size()), head);
  EXPECT_NE(written.find("LocationCredentials<AccessManagement::Logon>{"), std::string::npos) << written;
  EXPECT_NE(written.find("ArchiveSlicing{is_empty:bool=1}"), std::string::npos) << written;
}

// The stage list and each nested list and vector go to it whole, once each; its items carry
// neither module nor record, whatever word is in force.
TEST(DataRoute, AContainerAwareSerializerGetsEachContainerOnce) {
  const std::string stage_body =
      "LocationUri[CDPAffecting,TemplateInstantiation,TemplateProhibitedExclusions]:text= LocationUriType:u32=0 "
      "ArchiveName[TemplateInstantiation,CDPAffecting]:text= ArchiveDisplayName[TemplateInstantiation]:text= "
      "ArchiveComments:text= SliceComments:text= LocationCredentials^1<AccessManagement::Logon>{UserName:text= "
      "Password:text=} UseProtectionPlanCredentials:bool=1 "
      "Configuration^1<Vesk::Dto::StagingConfiguration>[TaskAffecting]{StagingRulesSet:list{} "
      "MaintenanceWindow{optional_type{is_null:bool=1}} CleanUpIfNoSpace:bool=0 "
      "TaskExecutionWindow^57<ConfigurationManagement::TaskExecutionWindowConfigurationEx>{Enabled:bool=0 "
      "Presets:vector{} Timetable:vector{}}} DestinationKind:u32=0 "
      "ValidationOptions[TaskAffecting]{optional_type{is_null:bool=1}} PostAction{is_empty:bool=1} "
      "LocationScript[TemplateSource]{optional_type{is_null:bool=1}} VaultID:text= "
      "MultiStreamingCount{optional_type{is_null:bool=1}}";
  DataRoute route;
  route.Stages = {Stage{}, Stage{}};
  EXPECT_EQ(Written(route, 0, true),
            "Stages:list{item{" + stage_body + "} item{" + stage_body +
                "}} MaintenanceWindow[TaskAffecting]{optional_type{is_null:bool=1}} ArchiveSlicing{is_empty:bool=1}");
  EXPECT_EQ(Written(DataRoute{}, 1, true),
            "Stages:list{} MaintenanceWindow[TaskAffecting]{optional_type{is_null:bool=1}} "
            "ArchiveSlicing{is_empty:bool=1}");
}

std::list<Stage> Uris(std::initializer_list<const char16_t*> uris) {
  std::list<Stage> stages;
  for (const char16_t* uri : uris) stages.emplace_back().LocationUri = uri;
  return stages;
}

// The list is emptied once "Stages" and "list" are entered, also when no item follows; a
// failing item ends the list with its default stage appended, and the later fields are read.
TEST(DataRoute, TheStageListIsReplacedOnceItsListNodeIsEntered) {
  DataRoute held;
  held.Stages = Uris({u"old1", u"old2"});
  const std::pair<const char*, std::list<Stage>> cases[] = {
      {"ArchiveSlicing{is_empty:bool=1}", Uris({u"old1", u"old2"})},
      {"Stages{}", Uris({u"old1", u"old2"})},
      {"Stages{vector{item{}}}", Uris({u"old1", u"old2"})},
      {"Stages{list{}}", {}},
      {"Stages{list{item{LocationUri:text=a} item{LocationUri:text=b} item{LocationUri:text=c}}}",
       Uris({u"a", u"b", u"c"})},
      {"Stages{list{item{LocationUri:text=a} item:u32=5 item{LocationUri:text=c}}}", Uris({u"a", u""})},
      {"Stages{list{item:u32=5}}", Uris({u""})},
  };
  for (const auto& [tree, expected] : cases) {
    SCOPED_TRACE(tree);
    const DataRoute read = ReadOver(held, std::string(tree) + " MaintenanceWindow{optional_type{is_null:bool=0 value{"
                                                              "IntervalInSeconds:u32=60}}}");
    EXPECT_EQ(read.Stages, expected);
    EXPECT_FALSE(read.MaintenanceWindow.IsNull);
    EXPECT_EQ(read.MaintenanceWindow.Value.IntervalInSeconds, 60u);
  }
}

// A new stage starts at a default stage's values whatever the list held: a failing
// "UseProtectionPlanCredentials" stays true, a failing "DestinationKind" 0.
TEST(DataRoute, AFailingFieldOfANewStageKeepsTheDefault) {
  DataRoute held;
  held.Stages = {FilledStage()};
  const std::pair<const char*, Stage> cases[] = {
      {"Stages{list{item{UseProtectionPlanCredentials:u32=0 DestinationKind:text=x}}}", Stage{}},
      {"Stages{list{item{UseProtectionPlanCredentials{} DestinationKind{}}}}", Stage{}},
      {"Stages{list{item{VaultID:text=v DestinationKind:u32=9}}}",
       [] {
         Stage stage;
         stage.VaultID = u"v";
         stage.DestinationKind = 9;
         return stage;
       }()},
  };
  for (const auto& [tree, expected] : cases) {
    SCOPED_TRACE(tree);
    const DataRoute read = ReadOver(held, tree);
    ASSERT_EQ(read.Stages.size(), 1u);
    EXPECT_EQ(read.Stages.front(), expected);
    EXPECT_TRUE(read.Stages.front().UseProtectionPlanCredentials);
  }
}

TEST(Stage, OptionalsAreAbsentOnceEnteredUntilTheirValueIsRead) {
  const Stage held = FilledStage();
  struct Case {
    const char* tree;
    bool validation_null;
    uint32_t validation_scope;
    bool script_null;
    bool count_null;
    uint32_t count;
  };
  const Case cases[] = {
      {"VaultID:text=x", false, 3, false, false, 4},
      {"ValidationOptions{} LocationScript{} MultiStreamingCount{}", false, 3, false, false, 4},
      {"ValidationOptions{optional_type{}} LocationScript{optional_type{is_null:bool=0}} "
       "MultiStreamingCount{optional_type{is_null:bool=0 value:text=1}}",
       true, 0, true, true, 0},
      {"ValidationOptions{optional_type{is_null:bool=0 value:u32=1}} "
       "LocationScript{optional_type{is_null:bool=1 value{Body:narrow=x}}} "
       "MultiStreamingCount{optional_type{is_null:bool=0 value:u32=0}}",
       true, 0, true, false, 0},
      {"ValidationOptions{optional_type{is_null:bool=0 value{ValidationScope:u32=5}}} "
       "MultiStreamingCount{optional_type{is_null:bool=1}}",
       false, 5, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    const Stage read = ReadOver(held, c.tree);
    EXPECT_EQ(read.ValidationOptions.IsNull, c.validation_null);
    EXPECT_EQ(read.ValidationOptions.Value.ValidationScope, c.validation_scope);
    EXPECT_EQ(read.LocationScript.IsNull, c.script_null);
    EXPECT_EQ(read.MultiStreamingCount.IsNull, c.count_null);
    EXPECT_EQ(read.MultiStreamingCount.Value, c.count);
  }
  // Absent: only "is_null"; present 0 stays distinct from absent.
  Stage zero;
  zero.MultiStreamingCount.Set(0);
  const std::string written = Written(zero);
  EXPECT_NE(written.find("ValidationOptions[TaskAffecting]{optional_type{is_null:bool=1}} "), std::string::npos);
  EXPECT_NE(written.find("MultiStreamingCount{optional_type{is_null:bool=0 value:u32=0}}"), std::string::npos);
  const Stage read = ReadOver(FilledStage(), written);
  EXPECT_TRUE(read.ValidationOptions.IsNull);
  EXPECT_FALSE(read.MultiStreamingCount.IsNull);
  EXPECT_EQ(read.MultiStreamingCount.Value, 0u);
}

TEST(Stage, AFilledStageReadsBackFromItsTree) {
  EXPECT_EQ(ReadOver(Stage{}, FilledStageTree(1)), FilledStage());
  // Credentials in use and an empty password.
  Stage plain;
  plain.LocationCredentials = {u"me", u""};
  EXPECT_EQ(ReadOver(FilledStage(), Written(plain)), plain);
}

// The unit an action of a derived class declares: its own "Is" after the action's, and fields.
SerializeTest::UnitPtr ConversionActionUnit() {
  using namespace SerializeTest;
  return With(With(Composite({{"TargetHost", Str(u"esx01")}, {"CpuCount", DWord(2)}}), "Is",
                   Str(u"Vesk::Dto::Action")),
              "Is", Str(u"MigrationManagement::Commands::ConversionToVMAction"));
}

TEST(Stage, APostActionTravelsAsItsUnitAndIsReadBackSharingIt) {
  Stage stage = FilledStage();
  stage.PostAction = Action(Lyx::PlainObjectData(ConversionActionUnit(), Factory()));
  const SerializeTest::UnitPtr unit = Lyx::Serialization::SerializeToUnit(stage, Factory());
  const Lyx::View::Property& post = Lyx::Util::GetProperty(*unit, "PostAction");
  EXPECT_TRUE(Lyx::Util::UnitsEqual(post.GetValue(), *ConversionActionUnit()))
      << SerializeTest::Printed(&post.GetValue());

  Stage read;
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_EQ(read, stage);
  ASSERT_TRUE(read.PostAction.HasBranch());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(read.PostAction.Branch(), *ConversionActionUnit()));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(read.PostAction.Branch(), "Is",
                                           Common::String(u"MigrationManagement::Commands::ConversionToVMAction")));
  // Copies share the unit read.
  const Stage copy = read;
  EXPECT_EQ(&copy.PostAction.Branch(), &read.PostAction.Branch());

  // A node that cannot be read as a unit leaves the action as it was.
  const Stage kept = ReadOver(stage, "PostAction{is_empty:bool=0 value:blob=ff}");
  ASSERT_TRUE(kept.PostAction.HasBranch());
  EXPECT_EQ(&kept.PostAction.Branch(), &stage.PostAction.Branch());
  EXPECT_FALSE(ReadOver(stage, "PostAction{is_empty:bool=1}").PostAction.HasBranch());
}

// "Root" with module 1 and the stage's record; under it the word is 0, so the logon, the
// configuration and the script's "value" switch to 1.
TEST(Stage, AloneItTravelsUnderRootWithItsRecordAndTraits) {
  const SerializeTest::UnitPtr unit = Lyx::Serialization::SerializeToUnit(FilledStage(), Factory());
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*unit, "Is", Common::String(u"Vesk::Dto::Stage")));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*unit, "Version", *SerializeTest::QWord(1)));
  const auto& value = [&](const char* name) -> const Lyx::View::Unit& {
    return Lyx::Util::GetProperty(*unit, Lyx::StaticName::Borrowing(name)).GetValue();
  };
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(value("LocationCredentials"), "Version", *SerializeTest::QWord(1)));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(value("Configuration"), "Version", *SerializeTest::QWord(1)));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(value("Configuration"), "TaskAffecting", *SerializeTest::Nil()));
  const Lyx::View::Unit& uri = value("LocationUri");
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(uri, "CDPAffecting", *SerializeTest::Nil()));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(uri, "TemplateInstantiation", *SerializeTest::Nil()));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(uri, "TemplateProhibitedExclusions", Common::String(u"\\/:")));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(value("LocationScript"), "TemplateSource",
                                           Common::String(u"Location Script")));
  EXPECT_FALSE(Lyx::Util::HasTraits(value("VaultID")));

  Stage read;
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_EQ(read, FilledStage());
}

TEST(DataRoute, ThreeStagesAndAnEmptyRouteReadBackEqualOverTheObjectModel) {
  DataRoute three;
  Stage second;
  second.LocationUri = u"file:///second";
  second.ValidationOptions.Set({});
  Stage third = FilledStage();
  third.PostAction = Action(Lyx::PlainObjectData(ConversionActionUnit(), Factory()));
  three.Stages = {FilledStage(), second, third};
  three.MaintenanceWindow.Set(NightWindow());
  three.ArchiveSlicing = SerializeTest::UnitPtr(SerializeTest::Composite({{"SliceSize", SerializeTest::QWord(1u << 30)}}));
  DataRoute read;
  read.Stages = Uris({u"old"});
  Lyx::Serialization::DeserializeFromUnit(*Lyx::Serialization::SerializeToUnit(three, Factory()), read, Factory());
  EXPECT_EQ(read, three);
  ASSERT_EQ(read.Stages.size(), 3u);
  EXPECT_EQ(read.Stages.front().LocationUri, u"smb://nas/backups");
  EXPECT_TRUE(Serialization::MemberValue<Action>::Equal(read.Stages.back().PostAction, third.PostAction));

  DataRoute empty;
  Lyx::Serialization::DeserializeFromUnit(*Lyx::Serialization::SerializeToUnit(DataRoute{}, Factory()), read,
                                          Factory());
  EXPECT_TRUE(read.Stages.empty());
  EXPECT_TRUE(read.MaintenanceWindow.IsNull);
  EXPECT_EQ(read.ArchiveSlicing, nullptr);
  EXPECT_EQ(read, empty);
}

}  // namespace
