// Tests of the backup plan, its data route and its stages as field tables: their trees and flag
// words, the stage's field traits, what the readers keep, replace and append, the plan's
// literal argument trees, and the group's type records.
#include "enterprise/generated/backup_plan_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/generated/is_records.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/fuzz_inputs.h"

namespace {

using namespace Vesk::Dto;
using SerializeTest::ReadOver;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

// The tree `value` writes with `flags` in force (1 inside a plan's route).
template <typename T>
std::string Written(const T& value, uint64_t flags = 1, bool container_aware = false) {
  return SerializeTest::WrittenTree(value, flags, container_aware);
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

// The text of a literal tree file: lines trimmed and joined by one blank except after "{" and
// before "}". A line "@body PATH" stands for the lines of PATH between its first and its last,
// the fields of the one object that file holds; bodies are not expanded further.
std::vector<std::string> TrimmedLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    lines.push_back(line.substr(first, line.find_last_not_of(' ') + 1 - first));
  }
  return lines;
}

std::string LiteralTree(const char* path) {
  const std::filesystem::path root = TestSupport::FindSourceRoot("tests/data/backup_plan");
  std::vector<std::string> lines;
  for (const std::string& line : TrimmedLines(root / path)) {
    constexpr std::string_view kBody = "@body ";
    if (line.rfind(kBody, 0) != 0) {
      lines.push_back(line);
      continue;
    }
    const std::vector<std::string> body = TrimmedLines(root / line.substr(kBody.size()));
    EXPECT_GE(body.size(), 2u) << line;
    if (body.size() >= 2) lines.insert(lines.end(), body.begin() + 1, body.end() - 1);
  }
  std::string tree;
  for (const std::string& line : lines) {
    if (!tree.empty() && tree.back() != '{' && line[0] != '}') tree += ' ';
    tree += line;
  }
  return tree;
}

// As a plan travels alone: "Root" with module 1 and the plan's record, the word staying 0.
std::string WrittenUnderRoot(const BackupPlan& plan) {
  TreeSerializer s;
  {
    const Serialization::Key root("Root", 1, Serialization::GetMetaInfo<BackupPlan>(), Serialization::EmptyMetaInfo(),
                                  false);
    Serialization::ObjectScope object(s, root);
    s << plan;
  }
  EXPECT_EQ(s.Depth(), 0);
  EXPECT_EQ(s.GetFlags(), 0u);
  return s.Tree();
}

BackupPlan ReadUnderRoot(BackupPlan plan, const std::string& tree) {
  TreeDeserializer d(tree);
  Serialization::Codec<BackupPlan>::Read(d, Serialization::Key("Root", false), plan);
  return plan;
}

Common::Guid GuidOf(const char* text) {
  Common::Guid guid;
  EXPECT_TRUE(guid.Parse(text)) << text;
  return guid;
}

std::shared_ptr<const Vesk::Qeb::Item> MakeItem(const char16_t* id, const char* type, const char16_t* name,
                                                const char16_t* parent, const char* parent_type) {
  return std::make_shared<Vesk::Qeb::ReadOnlyItem>(Vesk::Qeb::ItemKey(id, type), id,
                                                   std::vector<Vesk::Qeb::ItemKey>{Vesk::Qeb::ItemKey(parent, parent_type)},
                                                   name, nullptr);
}

// What tests/data/backup_plan/filled_plan.tree holds.
BackupPlan FilledPlan() {
  using namespace SerializeTest;
  BackupPlan plan;
  plan.ID = GuidOf("8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  plan.Target.Inclusions = {{MakeItem(u"C:", "volume", u"System", u"disk0", "disk"), SharedUnit(DWord(3))}, {}};
  plan.Target.Exclusions = {MakeItem(u"C:/tmp", "folder", u"tmp", u"C:", "volume"), nullptr};

  Stage first = FilledStage();
  StagingRules rule;
  rule.AfterBackup = true;
  rule.OnSchedule = true;
  auto daily = std::make_shared<ScheduleManagement::StartupAlarm>();
  daily->OnceADayFlag = true;
  rule.RetentionSchedule.Alarms = {daily, std::make_shared<ScheduleManagement::StartupAlarm>()};
  rule.RetentionSchedule.MaxRetries = 3;
  rule.DeleteOlderBackupsTimePeriod = {2, 30};
  rule.BackupCountUpperLimit = 10;
  first.Configuration.StagingRulesSet = {rule};
  first.PostAction = Action(Lyx::PlainObjectData(ConversionActionUnit(), Factory()));
  Stage second;
  second.LocationUri = u"file:///backups/second";
  second.MultiStreamingCount.Set(0);
  plan.Route.Stages = {first, second};
  plan.Route.MaintenanceWindow.Set(NightWindow());
  plan.Route.ArchiveSlicing = SharedUnit(Composite({{"SliceSize", QWord(1u << 30)}}));

  ProtectionOptions& options = plan.Options;
  options.CommonParameters = {true, {u"admin", u"pw-admin"}, true, u"owner"};
  options.SpecificParameters = SharedUnit(Composite({{"Mode", DWord(2)}}));
  options.BackupOptions.CompressionLevel.Level = 3;
  options.BackupOptions.ArchiveFormat = 3;
  options.BackupOptions.Notarized = true;
  options.BackupOptions.MultiStreamingCount.Set(4);
  options.ConversionToVM.Schedule.AfterFullBackup = true;
  options.ConversionToVM.TargetHost = u"esx1";
  options.ConversionToVM.VirtualMachineName = u"replica";
  options.ConversionToVM.CpuCount.Set(2);
  options.ConversionToVM.Enabled = true;

  plan.Frame = u"daily";
  plan.Type = 1;
  plan.DataType = 2;
  plan.BackupComment = u"weekly";
  plan.SetLevel = 3;
  plan.Name = u"Nightly";
  plan.UserDefinedLabel = u"label";
  plan.Origin = 4;
  plan.Scheme = {4, SharedUnit(Composite({{"Level", DWord(3)}}))};
  plan.OwnerID = GuidOf("1F2E3D4C-0000-4000-8000-00000000000A");
  plan.CentralizedProtectionPlan = GuidOf("0000000B-0000-0000-0000-0000000000FF");
  return plan;
}

TEST(BackupPlan, TheArgumentTreeIsReadIntoEveryFieldAndWrittenBackExactly) {
  const std::string tree = LiteralTree("tests/data/backup_plan/filled_plan.tree");
  ASSERT_FALSE(tree.empty());
  const BackupPlan read = ReadUnderRoot(BackupPlan{}, tree);
  EXPECT_EQ(read, FilledPlan());
  ASSERT_EQ(read.Route.Stages.size(), 2u);
  EXPECT_EQ(read.Route.Stages.front().Configuration.StagingRulesSet.front().RetentionSchedule.Alarms.size(), 2u);
  EXPECT_TRUE(read.Route.Stages.front().PostAction.HasBranch());
  EXPECT_EQ(WrittenUnderRoot(read), tree);
  EXPECT_EQ(WrittenUnderRoot(FilledPlan()), tree);
}

// Every field is read over a filled plan: the stages are replaced, the optionals and units
// emptied, the vectors cleared.
TEST(BackupPlan, ADefaultPlanIsTheDefaultTreeAndReadsBackOverAFilledOne) {
  const std::string tree = LiteralTree("tests/data/backup_plan/default_plan.tree");
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(WrittenUnderRoot(BackupPlan{}), tree);
  EXPECT_EQ(ReadUnderRoot(FilledPlan(), tree), BackupPlan{});
}

// Under "Root" the word is 0: the four nested fields switch it to 1, the backup options to 57
// and the conversion settings to 11; scalars carry nothing.
TEST(BackupPlan, OverTheObjectModelTheUnitsCarryTheirVersions) {
  const SerializeTest::UnitPtr unit = Lyx::Serialization::SerializeToUnit(FilledPlan(), Factory());
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*unit, "Is", Common::String(u"Vesk::Dto::BackupPlan")));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*unit, "Version", *SerializeTest::QWord(1)));
  const auto& field = [](const Lyx::View::Unit& owner, const char* name) -> const Lyx::View::Unit& {
    return Lyx::Util::GetProperty(owner, Lyx::StaticName::Borrowing(name)).GetValue();
  };
  const struct {
    const char* name;
    const char16_t* is;
  } nested[] = {{"Target", u"Vesk::Dto::BackupSet"},
                {"Route", u"Vesk::Dto::DataRoute"},
                {"Options", u"Vesk::Dto::ProtectionOptions"},
                {"Scheme", u"Vesk::Dto::BackupScheme"}};
  for (const auto& n : nested) {
    SCOPED_TRACE(n.name);
    EXPECT_TRUE(Lyx::Util::HasTraitWithValue(field(*unit, n.name), "Version", *SerializeTest::QWord(1)));
    EXPECT_TRUE(Lyx::Util::HasTraitWithValue(field(*unit, n.name), "Is", Common::String(n.is)));
  }
  for (const char* scalar : {"ID", "Frame", "Type", "DataType", "BackupComment", "SetLevel", "Name",
                             "UserDefinedLabel", "Origin", "OwnerID", "CentralizedProtectionPlan"}) {
    EXPECT_FALSE(Lyx::Util::HasTraits(field(*unit, scalar))) << scalar;
  }
  const Lyx::View::Unit& options = field(*unit, "Options");
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(field(options, "BackupOptions"), "Version", *SerializeTest::QWord(57)));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(field(options, "BackupOptions"), "TaskAffecting", *SerializeTest::Nil()));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(field(options, "ConversionToVM"), "Version", *SerializeTest::QWord(11)));

  BackupPlan read;
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_EQ(read, FilledPlan());
}

// The reader resets nothing: a field that is missing or fails keeps what the plan held, and
// the fields after it are read.
TEST(BackupPlan, AFieldThatFailsKeepsItsValueAndTheRestIsRead) {
  const BackupPlan held = FilledPlan();
  const struct {
    const char* tree;
    std::function<void(BackupPlan&)> expect;
  } cases[] = {
      {"Root{Route:u32=1 Options{CommonParameters{BackupToFile:bool=0}} Frame:text=f}",
       [](BackupPlan& p) {
         p.Options.CommonParameters.BackupToFile = false;
         p.Frame = u"f";
       }},
      {"Root{Frame:u32=7 Type:u32=9 Origin:u32=8}",
       [](BackupPlan& p) {
         p.Type = 9;
         p.Origin = 8;
       }},
      {"Root{Options{SpecificParameters:u32=1 BackupOptions:u32=1 ConversionToVM{Enabled:bool=0}}}",
       [](BackupPlan& p) { p.Options.ConversionToVM.Enabled = false; }},
      {"Root{Target{Inclusions{vector{item{Item{is_empty:bool=1} Options{is_empty:bool=1}}}}}}",
       [](BackupPlan& p) { p.Target.Inclusions = {BackupSource{}}; }},
      {"Root{Route{Stages{list{}}} Scheme{Type:u32=2}}",
       [](BackupPlan& p) {
         p.Route.Stages.clear();
         p.Scheme.Type = 2;
       }},
      {"Root{}", [](BackupPlan&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    BackupPlan expected = held;
    c.expect(expected);
    const BackupPlan read = ReadUnderRoot(held, c.tree);
    EXPECT_EQ(read, expected);
  }
}

TEST(BackupPlan, WithoutRootTheErrorReachesTheCaller) {
  BackupPlan plan = FilledPlan();
  TreeDeserializer d("Plan{Frame:text=x}");
  EXPECT_THROW(Serialization::Codec<BackupPlan>::Read(d, Serialization::Key("Root", false), plan), Common::Error);
  EXPECT_EQ(plan, FilledPlan());
}

}  // namespace
