// Tests of the disk restore options' writers: their checked fields, the file operations, the
// action's names, and the unit's type records and field-trait maps.
#include "enterprise/generated/disk_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error_record.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/generated/is_records.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using namespace DiskManagement;
using SerializeTest::TreeSerializer;

template <typename T>
std::string Written(const T& value, uint64_t flags = 0, bool container_aware = false) {
  return SerializeTest::WrittenTree(value, flags, container_aware);
}

constexpr const char* kOptionNames[] = {
    "PreCmd",         "PostCmd",         "PreSnapshotCmd",
    "PostSnapshotCmd", "UseActiveRestore", "ValidateBefore",
    "ValidateAfter",  "CheckFS",         "ChangeSid",
    "RebootAfterOperation", "Priority",  "RunBareMetalRestore",
    "FtpConfiguration", "IncrementalRestorePreviousSliceGuid", "DiskRestore",
    "LoadAllSlices",  "FileOperations",  "FixBootability",
    "MakeDisksOnline", "UseIncrementalRestore", "MaxWriteThreadCount",
    "MultiStreamingCount"};

// The tree of options with nothing set, where `name` has `set` in place of its empty wrapper.
std::string OptionsTree(const std::string& name = "", const std::string& set = "") {
  std::string tree;
  for (const char* option : kOptionNames) {
    if (!tree.empty()) tree += ' ';
    tree += std::string(option) + "{checked_type{is_init:bool=" +
            (option == name ? "1 " + set : std::string("0")) + "}}";
  }
  return tree;
}

TEST(RestoreBackupOptions, NothingSetGivesTwentyTwoEmptyWrappers) {
  ASSERT_EQ(std::size(kOptionNames), 22u);
  EXPECT_EQ(Written(RestoreBackupOptions{}),
            "PreCmd{checked_type{is_init:bool=0}} PostCmd{checked_type{is_init:bool=0}} "
            "PreSnapshotCmd{checked_type{is_init:bool=0}} PostSnapshotCmd{checked_type{is_init:bool=0}} "
            "UseActiveRestore{checked_type{is_init:bool=0}} ValidateBefore{checked_type{is_init:bool=0}} "
            "ValidateAfter{checked_type{is_init:bool=0}} CheckFS{checked_type{is_init:bool=0}} "
            "ChangeSid{checked_type{is_init:bool=0}} RebootAfterOperation{checked_type{is_init:bool=0}} "
            "Priority{checked_type{is_init:bool=0}} RunBareMetalRestore{checked_type{is_init:bool=0}} "
            "FtpConfiguration{checked_type{is_init:bool=0}} "
            "IncrementalRestorePreviousSliceGuid{checked_type{is_init:bool=0}} "
            "DiskRestore{checked_type{is_init:bool=0}} LoadAllSlices{checked_type{is_init:bool=0}} "
            "FileOperations{checked_type{is_init:bool=0}} FixBootability{checked_type{is_init:bool=0}} "
            "MakeDisksOnline{checked_type{is_init:bool=0}} UseIncrementalRestore{checked_type{is_init:bool=0}} "
            "MaxWriteThreadCount{checked_type{is_init:bool=0}} MultiStreamingCount{checked_type{is_init:bool=0}}");
  // With module 56 in force the wrappers look the same.
  EXPECT_EQ(Written(RestoreBackupOptions{}, 56), OptionsTree());
}

TEST(RestoreBackupOptions, ASetFieldWritesItsValueInItsForm) {
  Common::Guid slice;
  ASSERT_TRUE(slice.Parse("0000000B-0000-0000-0000-0000000000FF"));
  struct Case {
    const char* name;
    RestoreBackupOptions options;
    uint64_t flags;
    const char* value;
  };
  std::vector<Case> cases;
  {
    RestoreBackupOptions o;
    o.MaxWriteThreadCount = Core::Checked<uint16_t>(4);
    cases.push_back({"MaxWriteThreadCount", o, 0, "value:u16=4"});
  }
  {
    RestoreBackupOptions o;
    o.MultiStreamingCount = Core::Checked<uint32_t>(0);
    cases.push_back({"MultiStreamingCount", o, 0, "value:u32=0"});
  }
  {
    RestoreBackupOptions o;
    o.CheckFS = Core::Checked<bool>(false);
    cases.push_back({"CheckFS", o, 0, "value:bool=0"});
  }
  {
    RestoreBackupOptions o;
    o.IncrementalRestorePreviousSliceGuid = Core::Checked<Common::Guid>(slice);
    cases.push_back({"IncrementalRestorePreviousSliceGuid", o, 0, "value:guid=0000000B-0000-0000-0000-0000000000FF"});
  }
  {
    RestoreBackupOptions o;
    o.PostSnapshotCmd = Core::Checked<ConfigurationManagement::CommandConfiguration>({u"sync", u"-f", u"/", false, true});
    cases.push_back({"PostSnapshotCmd", o, 0,
                     "value^57<ConfigurationManagement::CommandConfiguration>{Command:text=sync CommandArguments:text=-f "
                     "WorkingDirectory:text=/ WaitCommandComplete:bool=0 ContinueOnCommandError:bool=1}"});
    cases.push_back({"PostSnapshotCmd", o, 57,
                     "value<ConfigurationManagement::CommandConfiguration>{Command:text=sync CommandArguments:text=-f "
                     "WorkingDirectory:text=/ WaitCommandComplete:bool=0 ContinueOnCommandError:bool=1}"});
  }
  {
    RestoreBackupOptions o;
    o.Priority = Core::Checked<ConfigurationManagement::PriorityConfiguration>({2});
    cases.push_back({"Priority", o, 56, "value^57<ConfigurationManagement::PriorityConfiguration>{Priority:u32=2}"});
  }
  {
    RestoreBackupOptions o;
    o.FtpConfiguration = Core::Checked<ConfigurationManagement::FtpConnectionConfiguration>(ConfigurationManagement::FtpConnectionConfiguration{});
    cases.push_back({"FtpConfiguration", o, 0,
                     "value^57<ConfigurationManagement::FtpConnectionConfiguration>{ConnectionMode:u32=0 "
                     "ServerCommandPort:u32=21}"});
  }
  {
    RestoreBackupOptions o;
    o.DiskRestore = Core::Checked<ConfigurationManagement::DiskRestoreConfiguration>({true});
    cases.push_back({"DiskRestore", o, 0,
                     "value^57<ConfigurationManagement::DiskRestoreConfiguration>{EnableResizeFromTapes:bool=1}"});
  }
  {
    RestoreBackupOptions o;
    o.FileOperations = Core::Checked<InstallFilesOptions>({{{u"a", FileDelete, {}}, {u"/etc/b", FileCreate, {0x0a, 0xff}}}});
    cases.push_back({"FileOperations", o, 0,
                     "value^56<DiskManagement::InstallFilesOptions>{FileOperations{vector{"
                     "item<DiskManagement::FileOperation>{Filename:text=a Action{FileOperationType:narrow=FileDelete} "
                     "Content:blob=} "
                     "item<DiskManagement::FileOperation>{Filename:text=/etc/b Action{FileOperationType:narrow=FileCreate} "
                     "Content:blob=0aff}}}}"});
    cases.push_back({"FileOperations", o, 1,
                     "value^56<DiskManagement::InstallFilesOptions>{FileOperations{vector{"
                     "item<DiskManagement::FileOperation>{Filename:text=a Action{FileOperationType:narrow=FileDelete} "
                     "Content:blob=} "
                     "item<DiskManagement::FileOperation>{Filename:text=/etc/b Action{FileOperationType:narrow=FileCreate} "
                     "Content:blob=0aff}}}}"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " under " + std::to_string(c.flags));
    EXPECT_EQ(Written(c.options, c.flags), OptionsTree(c.name, c.value));
  }
}

TEST(RestoreBackupOptions, FileOperationsGoWholeToAContainerAwareSerializer) {
  const InstallFilesOptions files{{{u"a", FileDelete, {}}, {u"b", FileCreate, {0x01}}}};
  EXPECT_EQ(Written(files, 56, true),
            "FileOperations:vector{item{Filename:text=a Action{FileOperationType:narrow=FileDelete} Content:blob=} "
            "item{Filename:text=b Action{FileOperationType:narrow=FileCreate} Content:blob=01}}");
  EXPECT_EQ(Written(InstallFilesOptions{}, 56), "FileOperations{vector{}}");
  EXPECT_EQ(Written(InstallFilesOptions{}, 0, true), "FileOperations:vector{}");
}

TEST(RestoreBackupOptions, ActionsAreWrittenByNameAndUnknownOnesAsTracedNumbers) {
  struct Case {
    uint32_t value;
    const char* tree;
    size_t traced;
  };
  const Case cases[] = {
      {1, "FileOperationType:narrow=FileCreate", 0},
      {2, "FileOperationType:narrow=FileDelete", 0},
      {3, "FileOperationType:narrow=3", 1},
      {0, "FileOperationType:narrow=0", 1},
      {0xffffffffu, "FileOperationType:narrow=-1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TestSupport::TraceRecorder traces;
    EXPECT_EQ(Written(static_cast<FileOperationType>(c.value)), c.tree);
    const std::vector<TestSupport::TracedError> errors = traces.Errors();
    ASSERT_EQ(errors.size(), c.traced);
    if (c.traced == 0) continue;
    EXPECT_EQ(errors[0].level, 3u);
    EXPECT_THAT(errors[0].error, TestSupport::HasCode(0x9c0008u));
    EXPECT_THAT(errors[0].error, TestSupport::TextIs(std::string("Invalid enum value: ") + (c.value == 3 ? "3" : c.value == 0 ? "0" : "-1")));
    const Common::ErrorRecord* head = errors[0].error.GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->file, "disk_common");
    EXPECT_STREQ(head->function, "operator<<");
    EXPECT_EQ(head->line, 104u);
  }
  TestSupport::TraceRecorder traces;
  EXPECT_EQ(Written(FileOperation{u"x", static_cast<FileOperationType>(3), {}}, 56),
            "Filename:text=x Action{FileOperationType:narrow=3} Content:blob=");
  EXPECT_EQ(traces.Errors().size(), 1u);
}

// The form the disk-restore activity details take their default from: "Root" with Flags 56.
TEST(RestoreBackupOptions, DefaultsUnderRootOverTheObjectModel) {
  using namespace SerializeTest;
  const auto unset = [] { return With(With(Nil(), "IsOptional", Str(u"checked_type")), "is_init", Bool(false)); };
  const auto root = [&](UnitPtr file_operations) {
    UnitPtr unit = Factory().CreateComposite();
    for (const char* option : kOptionNames) {
      UnitPtr member = std::string(option) == "FileOperations" && file_operations ? std::move(file_operations) : unset();
      Lyx::Detail::AsComposite(*unit)->Set(Factory().CreateProperty(Lyx::StaticName::Owning(option), std::move(member)));
    }
    return With(With(std::move(unit), "Is", Str(u"DiskManagement::RestoreBackupOptions")), "Version", QWord(56));
  };
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  const UnitPtr defaults = Lyx::Serialization::SerializeToUnit(RestoreBackupOptions{}, factory);
  const UnitPtr expected_defaults = root(nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*defaults, *expected_defaults))
      << Printed(defaults.get()) << Printed(expected_defaults.get());

  RestoreBackupOptions one;
  one.FileOperations = Core::Checked<InstallFilesOptions>({{{u"a", FileDelete, {}}}});
  UnitPtr item = With(Composite({{"Filename", Str(u"a")},
                                 {"Action", Composite({{"FileOperationType", Str(u"FileDelete")}})},
                                 {"Content", Blob({})}}),
                      "Is", Str(u"DiskManagement::FileOperation"));
  UnitPtr value = With(
      With(Composite({{"FileOperations", With(Array({{std::move(item)}}), "IsContainer", Str(u"vector"))}}),
           "Is", Str(u"DiskManagement::InstallFilesOptions")),
      "Version", QWord(56));
  const UnitPtr written = Lyx::Serialization::SerializeToUnit(one, factory);
  const UnitPtr expected =
      root(With(With(std::move(value), "IsOptional", Str(u"checked_type")), "is_init", Bool(true)));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*written, *expected)) << Printed(written.get()) << Printed(expected.get());
}

TEST(RestoreBackupOptions, TypeRecordsAreBuiltInTheirOrder) {
  const char* const expected[] = {
      "FileSystem",       "Volume",           "SubDisk",
      "Space",            "Disk",             "DiskGroup",
      "Version",          "OperatingSystemVersionInformation", "OperatingSystem",
      "Computer",         "ComputerIdentifier", "View",
      "BackupParameters", "SmartSpace",       "Range",
      "Analysis",         "AlignmentSettings", "Context",
      "Operation",        "CopyDiskOptions",  "DriverStorage",
      "ForcedDriver",     "ApplyDriversOptions", "InstallMacosOptions",
      "FileOperation",    "InstallFilesOptions", "RestoreBackupOptions",
      "BackupObject",     "ObjectSelectionRules", "Checkpoint",
      "DisksAutomapOptions", "VolumesAutomapOptions", "TargetSpace",
      "TargetDisk",       "ConvertDiskOptions", "CopyDiskAnalysis",
      "DiskOperationResult", "ViewOptions"};
  const auto records = TypeRecords();
  ASSERT_EQ(records.size(), 38u);
  ExpectIsRecords(records, "DiskManagement::", expected);
  EXPECT_EQ(Serialization::GetMetaInfo<RestoreBackupOptions>().get(), records[26].get());
  EXPECT_EQ(Serialization::GetMetaInfo<InstallFilesOptions>().get(), records[25].get());
  EXPECT_EQ(Serialization::GetMetaInfo<FileOperation>().get(), records[24].get());
}

TEST(RestoreBackupOptions, TwoMapsObscureOnlyAPassword) {
  const auto maps = PasswordFieldTraits();
  ASSERT_EQ(maps.size(), 2u);
  for (const Serialization::FieldMetaInfoMap& map : maps) {
    EXPECT_EQ(map.Size(), 1u);
    const Serialization::MetaInfo& password = map.Find("Password");
    ASSERT_NE(password, nullptr);
    ASSERT_EQ(password->size(), 1u);
    EXPECT_STREQ(password->at(0).Name, "Obscured");
    EXPECT_STREQ(password->at(0).ValueKind, "NilValue");
    EXPECT_STREQ(password->at(0).Value, "");
    EXPECT_EQ(map.Find("UserName"), nullptr);
  }
  EXPECT_NE(maps[0].Find("Password").get(), maps[1].Find("Password").get());
}

TEST(RestoreBackupOptions, AWriterFailureLeavesTheObjectsEnded) {
  RestoreBackupOptions options;
  options.PreCmd = Core::Checked<ConfigurationManagement::CommandConfiguration>(ConfigurationManagement::CommandConfiguration{});
  options.FileOperations = Core::Checked<InstallFilesOptions>({{{u"a", FileCreate, {1}}}});
  options.MultiStreamingCount = Core::Checked<uint32_t>(2);
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    TreeSerializer s(false, fail_at);
    try {
      s << options;
      break;
    } catch (const Common::Error& e) {
      EXPECT_EQ(e.GetCode(), SerializeTest::kRecorderFailure);
    }
    EXPECT_EQ(s.Depth(), 0);
    EXPECT_EQ(s.GetFlags(), 0u);
  }
}

}  // namespace
