// Tests of the disk-level and file-level backup options' writers.
#include "enterprise/generated/disk_parameters_common.h"

#include <gtest/gtest.h>

#include <utility>

#include "enterprise/generated/file_parameters_common.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

// Writes the two option records to a text tree and compares the whole text, which fixes key names,
// value kinds and field order at once. A default record shows that fields are written even when
// off or zero, and a filled one shows which value goes under which key. The type records are
// checked apart, straight from GetMetaInfo, without a serializer.
TEST(DiskBackupOptions, EverySwitchOffStillWritesAllFiveKeys) {
  SerializeTest::TreeSerializer s;
  s << Vesk::Dto::DiskBackupOptions{};
  EXPECT_EQ(s.Tree(),
            "ExcludeQPV:bool=0 ExcludePagefiles:bool=0 CheckFileTimeStamp:bool=0 ChunkBlockSize:u32=0 "
            "ResetFreeBlocksList:bool=0");
}

TEST(DiskBackupOptions, EachFieldHasItsOwnKey) {
  SerializeTest::TreeSerializer s;
  // 65536 needs more than 16 bits, so a size cut down to a word would show as 0.
  s << Vesk::Dto::DiskBackupOptions{true, false, true, 65536, true};
  EXPECT_EQ(s.Tree(),
            "ExcludeQPV:bool=1 ExcludePagefiles:bool=0 CheckFileTimeStamp:bool=1 ChunkBlockSize:u32=65536 "
            "ResetFreeBlocksList:bool=1");
}

TEST(FileBackupOptions, UnderRootTheyWriteAnObjectWithNoMembers) {
  SerializeTest::TreeSerializer s;
  {
    const Serialization::Key root("Root", 1, Serialization::GetMetaInfo<Vesk::Dto::FileBackupOptions>(),
                                  Serialization::EmptyMetaInfo(), false);
    // The inner block ends this scope before Tree() is read, as the expected text needs the
    // closing brace.
    Serialization::ObjectScope object(s, root);
    s << Vesk::Dto::FileBackupOptions{};
  }
  EXPECT_EQ(s.Tree(), "Root^1<Vesk::Dto::FileBackupOptions>{}");
}

TEST(DiskBackupOptions, TheRecordsAreTheirNames) {
  const std::pair<const Serialization::MetaInfo*, const char*> records[] = {
      {&Serialization::GetMetaInfo<Vesk::Dto::DiskBackupOptions>(), "Vesk::Dto::DiskBackupOptions"},
      {&Serialization::GetMetaInfo<Vesk::Dto::FileBackupOptions>(), "Vesk::Dto::FileBackupOptions"},
  };
  for (const auto& [record, name] : records) {
    SCOPED_TRACE(name);
    ASSERT_NE(*record, nullptr);
    // A failed ASSERT leaves the whole test, so at(0) is not reached on an empty record.
    ASSERT_EQ((*record)->size(), 1u);
    EXPECT_STREQ((*record)->at(0).Name, "Is");
    EXPECT_STREQ((*record)->at(0).ValueKind, "StringValue");
    EXPECT_STREQ((*record)->at(0).Value, name);
  }
}

}  // namespace
