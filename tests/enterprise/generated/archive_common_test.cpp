// Tests of the archive description's, settings' and clean-up rules' writers.
#include "enterprise/generated/archive_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/error_record.h"
#include "enterprise/serialize/key.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using ArchiveManagement::ArchiveInfo;
using ArchiveManagement::ArchiveSettings;
using SerializeTest::TreeSerializer;

Common::Guid GuidOf(const char* text) {
  Common::Guid guid;
  EXPECT_TRUE(Common::ParseGuidOrZero(guid, text));
  return guid;
}

ArchiveInfo Filled() {
  ArchiveInfo info;
  info.ArchiveUri = u"ujep:///a";
  info.Type = 2;
  info.CreationTime = 1700000000;
  info.OwnerID = u"o-id";
  info.OwnerName = u"owner";
  info.MachineID = u"m-id";
  info.MachineName = u"host";
  info.InstanceID = u"i-id";
  info.Size = 100;
  info.DataSize = 90;
  info.SlicesNumber = 3;
  info.Settings.Name = u"arch";
  info.Settings.Description = u"d";
  info.Settings.ProtectedByPassword = true;
  info.Settings.CleanupRules.SliceAge = {2, 7};
  info.Settings.CleanupRules.SkipSliceAge = {1, 3};
  info.Settings.CleanupRules.SlicesCount = 5;
  info.Settings.CleanupRules.ArchiveSize = 1000;
  info.Settings.CleanupRules.BackupSet = 1;
  info.Settings.CleanupRules.AffectOtherBackup = 4;
  info.Settings.CleanupRules.KeepLastSlice = true;
  info.Settings.CleanupRules.SlicesUri = {u"s1", u"s2"};
  info.Settings.IsBackupToFile = true;
  info.Settings.Attributes = {{u"b", u"2"}, {u"a", u"1"}};
  info.Settings.EncryptionAlgorithm = ArchiveEncryptionAlgorithm::ARCHIVE_ENCRYPTION_ALGORITHM_AES256;
  info.Settings.EncryptionAlgorithmEx = 9;
  info.DeduplicatedSize = 80;
  info.LastSliceCreationTime = -5;
  info.OriginalDataSize = 70;
  info.Attributes = {{u"k", u"v"}};
  info.CompressedDataSize = 60;
  info.ForIndexingDataSize = 50;
  info.IsDeleted = true;
  info.MediaIDs = {u"m2", u"m1"};
  info.ClusterID = u"c-id";
  info.ClusterName = u"cl";
  info.ID = GuidOf("8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  info.LocationID = GuidOf("00000000-0000-0000-0000-000000000001");
  info.IsImmutable = true;
  info.LogicalSize = 40;
  return info;
}

TEST(ArchiveInfo, WritesItsFieldsWithTheSettingsThreeObjectsDeep) {
  TreeSerializer s;
  s << Filled();
  EXPECT_EQ(s.Tree(),
            "ArchiveUri:text=ujep:///a Type:u32=2 CreationTime:i64=1700000000 OwnerID:text=o-id OwnerName:text=owner "
            "MachineID:text=m-id MachineName:text=host InstanceID:text=i-id Size:u64=100 DataSize:u64=90 "
            "SlicesNumber:u32=3 "
            "Settings^18<ArchiveManagement::ArchiveSettings>{Name:text=arch Description:text=d "
            "ProtectedByPassword:bool=1 "
            "EncryptionAlgorithm{ArchiveEncryptionAlgorithm:narrow=ARCHIVE_ENCRYPTION_ALGORITHM_AES256} "
            "CleanupRules<ArchiveManagement::DeleteSliceFilter>{"
            "SliceAge^1<Common::TimePeriod>{PeriodType:u32=2 Value:u32=7} "
            "SkipSliceAge^1<Common::TimePeriod>{PeriodType:u32=1 Value:u32=3} SlicesCount:u32=5 "
            "ArchiveSize:u64=1000 BackupSet:u32=1 AffectOtherBackup:u32=4 KeepLastSlice:bool=1 "
            "SlicesUri{vector{item:text=s1 item:text=s2}}} "
            "IsBackupToFile:bool=1 "
            "Attributes{map{item{first:text=a second:text=1} item{first:text=b second:text=2}}} "
            "EncryptionAlgorithmEx:u32=9} "
            "DeduplicatedSize:u64=80 LastSliceCreationTime:i64=-5 OriginalDataSize:u64=70 "
            "Attributes{map{item{first:text=k second:text=v}}} CompressedDataSize:u64=60 ForIndexingDataSize:u64=50 "
            "IsDeleted:bool=1 MediaIDs{vector{item:text=m2 item:text=m1}} ClusterID:text=c-id ClusterName:text=cl "
            "ID:guid=8F01AC13-F59E-4851-9204-DE1FD77E36B4 LocationID:guid=00000000-0000-0000-0000-000000000001 "
            "IsImmutable:bool=1 LogicalSize:u64=40");
  EXPECT_EQ(s.Depth(), 0);
  EXPECT_EQ(s.GetFlags(), 0u);
}

TEST(ArchiveInfo, EmptyContainersAreWrittenAsEmptyObjects) {
  TreeSerializer s;
  s << ArchiveInfo{};
  EXPECT_THAT(s.Tree(), ::testing::HasSubstr(" OriginalDataSize:u64=0 Attributes{map{}} CompressedDataSize:u64=0 "));
  EXPECT_THAT(s.Tree(), ::testing::HasSubstr(" IsDeleted:bool=0 MediaIDs{vector{}} ClusterID:text= "));
  EXPECT_THAT(s.Tree(), ::testing::HasSubstr(" KeepLastSlice:bool=0 SlicesUri{vector{}}} IsBackupToFile:bool=0 "
                                             "Attributes{map{}} EncryptionAlgorithmEx:u32=0}"));
  EXPECT_THAT(s.Tree(), ::testing::StartsWith("ArchiveUri:text= Type:u32=1 "));
}

TEST(ArchiveInfo, AContainerAwareSerializerGetsEachContainerWhole) {
  TreeSerializer s(true);
  s << Filled();
  EXPECT_THAT(s.Tree(), ::testing::HasSubstr(" SlicesUri:vector{item:text=s1 item:text=s2}} "));
  EXPECT_THAT(s.Tree(), ::testing::HasSubstr(" Attributes:map{a:text=1 b:text=2} EncryptionAlgorithmEx:u32=9} "));
  EXPECT_THAT(s.Tree(), ::testing::HasSubstr(" Attributes:map{k:text=v} CompressedDataSize:u64=60 "));
  EXPECT_THAT(s.Tree(), ::testing::HasSubstr(" MediaIDs:vector{item:text=m2 item:text=m1} ClusterID:text=c-id "));
}

TEST(ArchiveInfo, AFailingSerializerLeavesNoObjectOpenAndTheFlagWordBack) {
  TreeSerializer all;
  all << Filled();
  int thrown = 0;
  // A failure of EndObject is traced and dropped by its scope; every other one passes on.
  for (int fail_at = 1; fail_at <= all.Calls(); ++fail_at) {
    SCOPED_TRACE(fail_at);
    TreeSerializer s(false, fail_at);
    try {
      s << Filled();
    } catch (const Common::Error& e) {
      EXPECT_EQ(e.GetCode(), SerializeTest::kRecorderFailure);
      ++thrown;
    }
    EXPECT_EQ(s.Depth(), 0);
    EXPECT_EQ(s.GetFlags(), 0u);
  }
  EXPECT_GT(thrown, 40);
}

TEST(ArchiveSettings, TheAlgorithmIsWrittenByNameFourthAndByNumberLast) {
  ArchiveSettings settings;
  settings.EncryptionAlgorithm = ArchiveEncryptionAlgorithm::ARCHIVE_ENCRYPTION_ALGORITHM_AES192;
  settings.EncryptionAlgorithmEx = 2;
  TreeSerializer s;
  s << settings;
  EXPECT_EQ(s.Tree(),
            "Name:text= Description:text= ProtectedByPassword:bool=0 "
            "EncryptionAlgorithm{ArchiveEncryptionAlgorithm:narrow=ARCHIVE_ENCRYPTION_ALGORITHM_AES192} "
            "CleanupRules^18<ArchiveManagement::DeleteSliceFilter>{"
            "SliceAge^1<Common::TimePeriod>{PeriodType:u32=0 Value:u32=0} "
            "SkipSliceAge^1<Common::TimePeriod>{PeriodType:u32=0 Value:u32=0} SlicesCount:u32=0 ArchiveSize:u64=0 "
            "BackupSet:u32=0 AffectOtherBackup:u32=0 KeepLastSlice:bool=0 SlicesUri{vector{}}} "
            "IsBackupToFile:bool=0 Attributes{map{}} EncryptionAlgorithmEx:u32=2");
}

TEST(ArchiveEncryptionAlgorithm, WritesNamesAndNumbersOfUnknownValues) {
  struct Case {
    uint32_t value;
    const char* name;
  };
  const Case cases[] = {
      {0, "ARCHIVE_ENCRYPTION_ALGORITHM_NONE"},   {1, "ARCHIVE_ENCRYPTION_ALGORITHM_AES128"},
      {2, "ARCHIVE_ENCRYPTION_ALGORITHM_AES192"}, {3, "ARCHIVE_ENCRYPTION_ALGORITHM_AES256"},
      {7, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TestSupport::TraceRecorder traces;
    ArchiveSettings settings;
    settings.EncryptionAlgorithm = static_cast<ArchiveEncryptionAlgorithm>(c.value);
    TreeSerializer s;
    s << settings;
    const std::string name = c.name != nullptr ? c.name : std::to_string(c.value);
    EXPECT_THAT(s.Tree(), ::testing::HasSubstr(" ProtectedByPassword:bool=0 EncryptionAlgorithm{ArchiveEncryptionAlgorithm:narrow=" +
                                               name + "} CleanupRules^18<"));
    EXPECT_THAT(s.Tree(), ::testing::EndsWith(" Attributes{map{}} EncryptionAlgorithmEx:u32=0"));
    const std::vector<TestSupport::TracedError> errors = traces.Errors();
    if (c.name != nullptr) {
      EXPECT_TRUE(errors.empty());
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, 3u);
    EXPECT_THAT(errors[0].error, TestSupport::HasCode(0x9c0008u));
    EXPECT_THAT(errors[0].error, TestSupport::TextIs("Invalid enum value: 7"));
    const Common::ErrorRecord* head = errors[0].error.GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->file, "archive_common");
    EXPECT_STREQ(head->function, "operator<<");
    EXPECT_EQ(head->line, 264u);
  }
}

TEST(ArchiveInfo, TheRecordsAreTheirNames) {
  const std::pair<const Serialization::MetaInfo*, const char*> records[] = {
      {&Serialization::GetMetaInfo<ArchiveInfo>(), "ArchiveManagement::ArchiveInfo"},
      {&Serialization::GetMetaInfo<ArchiveSettings>(), "ArchiveManagement::ArchiveSettings"},
      {&Serialization::GetMetaInfo<ArchiveManagement::DeleteSliceFilter>(), "ArchiveManagement::DeleteSliceFilter"},
  };
  for (const auto& [record, name] : records) {
    SCOPED_TRACE(name);
    ASSERT_NE(*record, nullptr);
    ASSERT_EQ((*record)->size(), 1u);
    EXPECT_STREQ((*record)->at(0).Name, "Is");
    EXPECT_STREQ((*record)->at(0).ValueKind, "StringValue");
    EXPECT_STREQ((*record)->at(0).Value, name);
  }
}

}  // namespace
