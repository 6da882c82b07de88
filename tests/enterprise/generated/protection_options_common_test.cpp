// Tests of a plan's protection options and their common parameters as field tables: the tree
// under a plan's "Options", the object-model unit, and what the readers keep when a field fails.
#include "enterprise/generated/protection_options_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_path.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/fuzz_inputs.h"

namespace {

using namespace Vesk::Dto;
using SerializeTest::ReadOver;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;
using SerializeTest::UnitPtr;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

// As a plan writes its options: "Root" (module 1, the flag word left at 0), then "Options" in a
// module scope of 1.
template <typename Write>
void UnderRootOptions(Serialization::Serializer& s, Write write) {
  Serialization::ObjectScope root(s, Serialization::Key("Root", 1, Serialization::EmptyMetaInfo(),
                                                        Serialization::EmptyMetaInfo(), false));
  Serialization::FlagsScope flags(s, 1);
  const Serialization::Key key("Options", flags.Flags(), Serialization::GetMetaInfo<ProtectionOptions>(),
                               Serialization::EmptyMetaInfo(), false);
  Serialization::ObjectScope object(s, key);
  write(s);
}

std::string WrittenUnderOptions(const ProtectionOptions& options) {
  TreeSerializer s;
  UnderRootOptions(s, [&](Serialization::Serializer& serializer) { serializer << options; });
  EXPECT_EQ(s.Depth(), 0);
  EXPECT_EQ(s.GetFlags(), 0u);
  return s.Tree();
}

template <typename T>
std::string Written(const T& value, uint64_t flags) {
  return SerializeTest::WrittenTree(value, flags);
}


// The literal tree of a file in the source tree: lines trimmed and joined, no blank after an
// opening or before a closing brace.
std::string LiteralTree(const char* path) {
  const std::filesystem::path root = TestSupport::FindSourceRoot("tests/data/backup_configuration");
  std::ifstream in(root / path);
  std::string tree;
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line = line.substr(first, line.find_last_not_of(' ') + 1 - first);
    if (!tree.empty() && tree.back() != '{' && line[0] != '}') tree += ' ';
    tree += line;
  }
  return tree;
}

// `tree` with the content of the item key's object (its unit's byte form) cut to "...".
std::string WithoutItemKeyBytes(std::string tree) {
  const std::string head = "VirtualServerHostKey^1<Vesk::Qeb::ItemKey,>{";
  const size_t start = tree.find(head);
  if (start == std::string::npos) return tree;
  const size_t end = tree.find("} InfrastructureType:", start);
  if (end == std::string::npos) return tree;
  return tree.replace(start + head.size(), end - start - head.size(), "...");
}

// Default conversion settings as a plan's "Options" hold them: the word goes from 1 to 11.
constexpr char kDefaultConversion[] =
    "ConversionToVM^11<PolicyManagement::ConversionToVMInfo>{Schedule<PolicyManagement::StartupEvents>{"
    "AfterFullBackup:bool=0 AfterIncrementalBackup:bool=0 AfterDifferentialBackup:bool=0 "
    "AfterTransactionLogsBackup:bool=0 AfterApplyingRetentionRules:bool=0 OnSchedule:bool=0 "
    "Schedule^7<ScheduleManagement::Schedule>{Alarms{list{}} Conditions{list{}} MaxDelayPeriod:i64=-1 "
    "RetryPeriod:i64=0 MaxRetries:u32=0 WaitActionType:u32=2 Unique:bool=0 PreventFromSleeping:bool=1 Type:u32=0} "
    "AfterBackups{vector{}}} TargetHost:text= TargetHostAccount^1<AccessManagement::Logon>{UserName:text= "
    "Password:text=} VirtualServerType:u16=0 VirtualServerStorage:text= "
    "VirtualMachineName[TemplateInstantiation]:text= "
    "CpuCount{optional_type{is_null:bool=1}} MemorySize{optional_type{is_null:bool=1}} "
    "VCenterFolder{optional_type{is_null:bool=1}} VirtualServerStorageCreds{optional_type{is_null:bool=1}} "
    "TargetHostCertificate{optional_type{is_null:bool=1}} VirtualServerHost{optional_type{is_null:bool=1}} "
    "Enabled:bool=0 ResourcePoolID{optional_type{is_null:bool=1}} DisplayedName{optional_type{is_null:bool=1}} "
    "ExactMemorySize:bool=0 DiskAllocationType:u16=0 NetworkAdapters{vector{}} AgentIDs{list{}} "
    "VirtualServerHostKey^1<Vesk::Qeb::ItemKey,>{...} InfrastructureType:text= UseBackupAgent:bool=0 "
    "VirtualServerStorageType:u32=0 ProjectID{optional_type{is_null:bool=1}} FlavorID{optional_type{is_null:bool=1}} "
    "DiskStoragePolicyID{optional_type{is_null:bool=1}} DiskStoragePolicyName{optional_type{is_null:bool=1}}}";

CommonProtectionParameters FilledCommon() {
  CommonProtectionParameters common;
  common.UseCurrentUserCredentials = true;
  common.Account = {u"backup", u"pw"};
  common.ArchiveOwnerName = u"Ann";
  return common;
}

SharedUnit SpecificUnit() {
  using namespace SerializeTest;
  return SharedUnit(Composite({{"BackupType", DWord(2)}, {"Cdp", Bool(true)}, {"Name", Str(u"disks")}}));
}

ProtectionOptions FilledOptions() {
  ProtectionOptions options;
  options.CommonParameters = FilledCommon();
  options.CommonParameters.BackupToFile = true;
  options.SpecificParameters = SpecificUnit();
  options.BackupOptions.ArchiveFormat = 3;
  options.BackupOptions.Notarized = true;
  options.BackupOptions.CompressionLevel.Level = 9;
  options.BackupOptions.Exclusions.ExclusionMasks = {u"*.tmp", u"/proc"};
  options.BackupOptions.TaskExecutionWindowEx.Enabled = true;
  options.BackupOptions.TaskExecutionWindowEx.Presets = {{"night", {1}, {1, 20}}};
  options.BackupOptions.MultiStreamingCount.Set(4);
  options.ConversionToVM.Enabled = true;
  options.ConversionToVM.TargetHost = u"esx1";
  options.ConversionToVM.TargetHostAccount = {u"root", u"pw-host"};
  options.ConversionToVM.CpuCount.Set(2);
  return options;
}

TEST(ProtectionOptions, TypeRecordsAndFieldTraits) {
  const std::pair<const Serialization::MetaInfo*, const char*> records[] = {
      {&Serialization::GetMetaInfo<ProtectionOptions>(), "Vesk::Dto::ProtectionOptions"},
      {&Serialization::GetMetaInfo<CommonProtectionParameters>(), "Vesk::Dto::CommonProtectionParameters"},
  };
  for (const auto& [record, name] : records) {
    SCOPED_TRACE(name);
    ASSERT_NE(*record, nullptr);
    ASSERT_EQ((*record)->size(), 1u);
    EXPECT_STREQ((*record)->at(0).Name, "Is");
    EXPECT_STREQ((*record)->at(0).ValueKind, "StringValue");
    EXPECT_STREQ((*record)->at(0).Value, name);
  }

  struct TraitCase {
    const Serialization::FieldMetaInfoMap* traits;
    const char* field;
    bool task_affecting;
  };
  const Serialization::FieldMetaInfoMap& options = Serialization::Table<ProtectionOptions>::FieldTraits();
  const Serialization::FieldMetaInfoMap& common = Serialization::Table<CommonProtectionParameters>::FieldTraits();
  EXPECT_EQ(options.Size(), 1u);
  EXPECT_EQ(common.Size(), 1u);
  const TraitCase cases[] = {
      {&options, "CommonParameters", false},   {&options, "SpecificParameters", false},
      {&options, "BackupOptions", true},       {&options, "ConversionToVM", false},
      {&common, "UseCurrentUserCredentials", false}, {&common, "Account", true},
      {&common, "BackupToFile", false},        {&common, "ArchiveOwnerName", false},
  };
  for (const TraitCase& c : cases) {
    SCOPED_TRACE(c.field);
    const Serialization::MetaInfo& found = c.traits->Find(c.field);
    if (!c.task_affecting) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_STREQ(found->at(0).Name, "TaskAffecting");
    EXPECT_STREQ(found->at(0).ValueKind, "NilValue");
    EXPECT_STREQ(found->at(0).Value, "");
  }
}

// Under the plan's "Options" the word is 1: the common parameters and the account carry 0,
// "BackupOptions" 57 and "ConversionToVM" 11, each with its type record.
TEST(ProtectionOptions, UnderAPlansOptionsTheTreeIsTheLiteralOne) {
  ProtectionOptions options;
  options.CommonParameters = FilledCommon();
  const std::string backup_options = LiteralTree("tests/data/backup_configuration/default_backup_options.tree");
  const std::string head = "BackupOptions^57<ConfigurationManagement::BackupConfiguration>{";
  ASSERT_EQ(backup_options.rfind(head, 0), 0u);
  const std::string expected =
      "Root^1{Options^1<Vesk::Dto::ProtectionOptions>{"
      "CommonParameters<Vesk::Dto::CommonProtectionParameters>{UseCurrentUserCredentials:bool=1 "
      "Account<AccessManagement::Logon>[TaskAffecting]{UserName:text=backup Password:text=pw} BackupToFile:bool=0 "
      "ArchiveOwnerName:text=Ann} "
      "SpecificParameters{is_empty:bool=1} "
      "BackupOptions^57<ConfigurationManagement::BackupConfiguration>[TaskAffecting]{" +
      backup_options.substr(head.size()) + " " + kDefaultConversion + "}}";
  EXPECT_EQ(WithoutItemKeyBytes(WrittenUnderOptions(options)), expected);
}

// Outside module 1 the common parameters ask for it and the account inside them does not.
TEST(ProtectionOptions, KeysCarryTheModuleOnlyWhereTheWordChanges) {
  EXPECT_EQ(Written(FilledCommon(), 0),
            "UseCurrentUserCredentials:bool=1 Account^1<AccessManagement::Logon>[TaskAffecting]{UserName:text=backup "
            "Password:text=pw} BackupToFile:bool=0 ArchiveOwnerName:text=Ann");
  EXPECT_EQ(Written(FilledCommon(), 57),
            "UseCurrentUserCredentials:bool=1 Account^1<AccessManagement::Logon>[TaskAffecting]{UserName:text=backup "
            "Password:text=pw} BackupToFile:bool=0 ArchiveOwnerName:text=Ann");
  const std::string options = Written(ProtectionOptions{}, 0);
  EXPECT_EQ(options.rfind("CommonParameters^1<Vesk::Dto::CommonProtectionParameters>{UseCurrentUserCredentials:bool=0 "
                          "Account<AccessManagement::Logon>[TaskAffecting]{",
                          0),
            0u)
      << options;
  const std::string at_57 = Written(ProtectionOptions{}, 57);
  EXPECT_NE(at_57.find(" BackupOptions<ConfigurationManagement::BackupConfiguration>[TaskAffecting]{"),
            std::string::npos)
      << at_57.substr(0, 400);
  EXPECT_NE(at_57.find(" ConversionToVM^11<PolicyManagement::ConversionToVMInfo>{"), std::string::npos);
}

// What the object-model serializer keeps of the keys: "Version" where the word changes, the
// type records as "Is" and the field traits.
TEST(ProtectionOptions, OverTheObjectModelTheNodesCarryModulesRecordsAndTraits) {
  const ProtectionOptions filled = FilledOptions();
  UnitPtr unit;
  {
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), unit);
    UnderRootOptions(*s, [&](Serialization::Serializer& serializer) { serializer << filled; });
  }
  ASSERT_NE(unit, nullptr);
  struct NodeCase {
    const char16_t* path;
    uint64_t version;  // 0: no "Version" trait
    const char16_t* is;
    bool task_affecting;
  };
  const NodeCase cases[] = {
      {u".Options", 1, u"Vesk::Dto::ProtectionOptions", false},
      {u".Options.CommonParameters", 0, u"Vesk::Dto::CommonProtectionParameters", false},
      {u".Options.CommonParameters.Account", 0, u"AccessManagement::Logon", true},
      {u".Options.SpecificParameters", 0, nullptr, false},
      {u".Options.BackupOptions", 57, u"ConfigurationManagement::BackupConfiguration", true},
      {u".Options.ConversionToVM", 11, u"PolicyManagement::ConversionToVMInfo", false},
  };
  for (const NodeCase& c : cases) {
    SCOPED_TRACE(SerializeTest::Printed(unit.get()));
    const Lyx::View::Unit* node = Lyx::Util::FindUnitByPath(c.path, unit.get());
    ASSERT_NE(node, nullptr) << ConvertToUtf8(c.path);
    if (c.version == 0) {
      EXPECT_FALSE(Lyx::Util::HasTrait(*node, Lyx::StaticName("Version"))) << ConvertToUtf8(c.path);
    } else {
      EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*node, Lyx::StaticName("Version"), *SerializeTest::QWord(c.version)))
          << ConvertToUtf8(c.path);
    }
    if (c.is == nullptr) {
      EXPECT_FALSE(Lyx::Util::HasTrait(*node, Lyx::StaticName("Is"))) << ConvertToUtf8(c.path);
    } else {
      EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*node, Lyx::StaticName("Is"), Common::String(c.is)))
          << ConvertToUtf8(c.path);
    }
    EXPECT_EQ(Lyx::Util::HasTrait(*node, Lyx::StaticName("TaskAffecting")), c.task_affecting) << ConvertToUtf8(c.path);
  }
  // The kind-specific unit is the node itself, as it was given.
  const Lyx::View::Unit* specific = Lyx::Util::FindUnitByPath(u".Options.SpecificParameters", unit.get());
  ASSERT_NE(specific, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*specific, *filled.SpecificParameters)) << SerializeTest::Printed(specific);

  ProtectionOptions read;
  {
    std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(unit.get(), 0, Factory());
    Serialization::DeserializationScope root(*d, Serialization::Key("Root", false));
    Serialization::DeserializationScope options(*d, Serialization::Key("Options", false));
    *d >> read;
  }
  EXPECT_EQ(read, filled);
}

TEST(ProtectionOptions, WrittenAndReadBackTheyAreEqual) {
  const ProtectionOptions filled = FilledOptions();
  ProtectionOptions from_unit;
  Lyx::Serialization::DeserializeFromUnit(*Lyx::Serialization::SerializeToUnit(filled, Factory()), from_unit,
                                          Factory());
  EXPECT_EQ(from_unit, filled);
  ASSERT_NE(from_unit.SpecificParameters, nullptr);
  EXPECT_NE(from_unit.SpecificParameters, filled.SpecificParameters);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*from_unit.SpecificParameters, *filled.SpecificParameters));
  // Outside the object model the unit travels in its byte form.
  EXPECT_EQ(ReadOver(ProtectionOptions{}, Written(filled, 1)), filled);
  // A default record read over a filled one replaces every field, the unit by none.
  ProtectionOptions over_filled = filled;
  Lyx::Serialization::DeserializeFromUnit(*Lyx::Serialization::SerializeToUnit(ProtectionOptions{}, Factory()),
                                          over_filled, Factory());
  EXPECT_EQ(over_filled, ProtectionOptions{});
}

// Each field is read in its own catch: one that cannot be entered or read keeps what it held
// and the fields after it are still read.
TEST(ProtectionOptions, AFailingFieldKeepsWhatItHeldAndTheRestIsRead) {
  const ProtectionOptions held = FilledOptions();
  const std::string common = "CommonParameters{UseCurrentUserCredentials:bool=0 BackupToFile:bool=0}";
  const std::string conversion = "ConversionToVM{Enabled:bool=0 TargetHost:text=hv2}";
  const std::string specific = "SpecificParameters{is_empty:bool=1}";
  const std::string backup = "BackupOptions{ArchiveFormat:u32=5 Notarized:bool=0}";
  struct Case {
    std::string tree;
    bool common_kept;
    bool specific_kept;
    bool backup_kept;
    bool conversion_kept;
  };
  const Case cases[] = {
      {common + " " + specific + " " + backup + " " + conversion, false, false, false, false},
      // "SpecificParameters" missing, of another kind, or without its unit.
      {common + " " + backup + " " + conversion, false, true, false, false},
      {common + " SpecificParameters:u32=1 " + backup + " " + conversion, false, true, false, false},
      {common + " SpecificParameters{} " + backup + " " + conversion, false, true, false, false},
      {common + " SpecificParameters{is_empty:bool=0 value:blob=ffff} " + backup + " " + conversion, false, true,
       false, false},
      // "BackupOptions" missing or of another kind: "ConversionToVM" is still read.
      {common + " " + specific + " " + conversion, false, false, true, false},
      {common + " " + specific + " BackupOptions:u32=57 " + conversion, false, false, true, false},
      {common + " " + specific + " " + backup, false, false, false, true},
      {"CommonParameters:bool=1 " + specific + " " + backup + " " + conversion, true, false, false, false},
      {"", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    const ProtectionOptions read = ReadOver(held, c.tree);
    if (c.common_kept) {
      EXPECT_EQ(read.CommonParameters, held.CommonParameters);
    } else {
      EXPECT_FALSE(read.CommonParameters.UseCurrentUserCredentials);
      EXPECT_FALSE(read.CommonParameters.BackupToFile);
      // Missing inside the node: kept.
      EXPECT_EQ(read.CommonParameters.Account, held.CommonParameters.Account);
      EXPECT_EQ(read.CommonParameters.ArchiveOwnerName, u"Ann");
    }
    if (c.specific_kept) {
      EXPECT_EQ(read.SpecificParameters, held.SpecificParameters);
    } else {
      EXPECT_EQ(read.SpecificParameters, nullptr);
    }
    if (c.backup_kept) {
      EXPECT_EQ(read.BackupOptions, held.BackupOptions);
    } else {
      EXPECT_EQ(read.BackupOptions.ArchiveFormat, 5u);
      EXPECT_FALSE(read.BackupOptions.Notarized);
      EXPECT_EQ(read.BackupOptions.CompressionLevel.Level, 9u);
    }
    if (c.conversion_kept) {
      EXPECT_EQ(read.ConversionToVM, held.ConversionToVM);
    } else {
      EXPECT_FALSE(read.ConversionToVM.Enabled);
      EXPECT_EQ(read.ConversionToVM.TargetHost, u"hv2");
      EXPECT_EQ(read.ConversionToVM.CpuCount, Core::Optional<uint32_t>(2));
    }
  }
}

// A fresh plan's options whose "BackupOptions" cannot be entered keep the record's defaults.
TEST(ProtectionOptions, ABackupOptionsNodeThatCannotBeEnteredLeavesTheDefaults) {
  const ProtectionOptions read =
      ReadOver(ProtectionOptions{}, "BackupOptions:u32=57 ConversionToVM{Enabled:bool=1 CpuCount{optional_type{"
                                    "is_null:bool=0 value:u32=8}}}");
  EXPECT_EQ(read.BackupOptions, ConfigurationManagement::BackupConfiguration{});
  EXPECT_EQ(read.BackupOptions.ArchiveFormat, 2u);
  EXPECT_EQ(read.BackupOptions.SimultaneousBackups.SimultaneousBackupsNumber, Core::Optional<uint32_t>(2));
  EXPECT_TRUE(read.ConversionToVM.Enabled);
  EXPECT_EQ(read.ConversionToVM.CpuCount, Core::Optional<uint32_t>(8));
}

// The account is read whole or kept; an empty one travels as two empty texts; the two switches
// are read apart.
TEST(CommonProtectionParameters, TheAccountAndTheSwitchesReadBackAsWritten) {
  struct Case {
    bool use_current_user;
    bool to_file;
    AccessManagement::Logon account;
    std::string tree;
  };
  const Case cases[] = {
      {false, false, {}, "UseCurrentUserCredentials:bool=0 Account^1<AccessManagement::Logon>[TaskAffecting]{"
                         "UserName:text= Password:text=} BackupToFile:bool=0 ArchiveOwnerName:text="},
      {true, false, {}, "UseCurrentUserCredentials:bool=1 Account^1<AccessManagement::Logon>[TaskAffecting]{"
                        "UserName:text= Password:text=} BackupToFile:bool=0 ArchiveOwnerName:text="},
      {false, true, {u"u", u""}, "UseCurrentUserCredentials:bool=0 Account^1<AccessManagement::Logon>[TaskAffecting]{"
                                 "UserName:text=u Password:text=} BackupToFile:bool=1 ArchiveOwnerName:text="},
      {true, true, {u"", u"p"}, "UseCurrentUserCredentials:bool=1 Account^1<AccessManagement::Logon>[TaskAffecting]{"
                                "UserName:text= Password:text=p} BackupToFile:bool=1 ArchiveOwnerName:text="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    CommonProtectionParameters written;
    written.UseCurrentUserCredentials = c.use_current_user;
    written.BackupToFile = c.to_file;
    written.Account = c.account;
    EXPECT_EQ(Written(written, 0), c.tree);
    // Read over a record that holds the opposite of each.
    CommonProtectionParameters held = FilledCommon();
    held.UseCurrentUserCredentials = !c.use_current_user;
    held.BackupToFile = !c.to_file;
    held.ArchiveOwnerName = u"old";
    EXPECT_EQ(ReadOver(held, c.tree), written);
    CommonProtectionParameters from_unit = held;
    Lyx::Serialization::DeserializeFromUnit(*Lyx::Serialization::SerializeToUnit(written, Factory()), from_unit,
                                            Factory());
    EXPECT_EQ(from_unit, written);
  }
}

TEST(CommonProtectionParameters, AFailingFieldKeepsItsValueAndTheRestIsRead) {
  const CommonProtectionParameters held = FilledCommon();
  const std::pair<const char*, CommonProtectionParameters> cases[] = {
      // Half an account is no account: both texts are kept.
      {"Account{UserName:text=new} BackupToFile:bool=1", {true, {u"backup", u"pw"}, true, u"Ann"}},
      {"UseCurrentUserCredentials:u32=0 Account:text=x BackupToFile:bool=1 ArchiveOwnerName:text=Bo",
       {true, {u"backup", u"pw"}, true, u"Bo"}},
      {"UseCurrentUserCredentials:bool=0 Account{UserName:text= Password:text=} ArchiveOwnerName:bool=1",
       {false, {}, false, u"Ann"}},
  };
  for (const auto& [tree, expected] : cases) {
    SCOPED_TRACE(tree);
    EXPECT_EQ(ReadOver(held, tree), expected);
  }
}

// Whatever call fails, the objects opened are ended and the word is back where it was.
TEST(ProtectionOptions, AWriterFailureLeavesTheObjectsEnded) {
  const ProtectionOptions filled = FilledOptions();
  SerializeTest::ExpectFailedWritesEndTheirObjects(filled, 1);
}

}  // namespace
