// The chunk stream writer over real entries of a scratch folder: which chunks each kind of item
// gives, their byte layouts, the content buffers and progress, flags and cancellation.
#include "core/file/backup_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file/unix/posix_dir.h"
#include "tests/core/file/chunk_builders.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace ChunkBuilders;
using ChunkStreamMemory::Callback;
using ChunkStreamMemory::Sink;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

std::vector<uint8_t> TypesOf(const Sink& sink) {
  std::vector<uint8_t> types;
  for (const Chunk& chunk : sink.chunks) types.push_back(chunk.type);
  return types;
}

class ChunkWriterBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TestSupport::FreshScratchFolder("chunk_writer_" + name);
    ASSERT_FALSE(folder_.empty());
    dir_ = std::make_unique<posix_dir>(folder_);
  }

  // Backs up `name` of `dir` (the scratch folder when null).
  Common::Error Backup(const char16_t* name, Sink& sink, OperationCallback* callback = nullptr, uint32_t flags = 0,
                       posix_dir* dir = nullptr) {
    posix_dir& from = dir != nullptr ? *dir : *dir_;
    std::unique_ptr<i_dir::iterator> entry(from.GetIterator(name));
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return TakeFileObjectError(from);
    std::unique_ptr<file_identifier> identifier(entry->GetIdentifier());
    const BackupContext context{&sink, callback, flags};
    return CommonBackupFile(&from, identifier.get(), context);
  }

  struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0);
    return status;
  }

  std::string folder_;
  std::unique_ptr<posix_dir> dir_;
};

TEST_F(ChunkWriterBackup, ARegularFileGivesAttributesContentTimesAndRecord) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/f", std::string(40000, 'q')));
  ASSERT_EQ(chmod((folder_ + "/f").c_str(), 0640), 0);
  const struct stat status = StatusOf(folder_ + "/f");
  Sink sink;
  Callback callback(0);
  EXPECT_THAT(Backup(u"f", sink, &callback), IsSuccess());
  ASSERT_EQ(TypesOf(sink), (std::vector<uint8_t>{1, 4, 5, 6}));
  EXPECT_EQ(sink.chunks[0].payload, std::string("\0\0\0\0", 4));
  EXPECT_EQ(sink.chunks[1].buffers, (std::vector<uint64_t>{16384, 16384, 7232}));
  EXPECT_EQ(sink.chunks[1].payload, std::string(40000, 'q'));
  EXPECT_EQ(callback.progress, (std::vector<uint64_t>{16384, 32768, 40000}));
  const uint64_t modified = static_cast<uint64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
  EXPECT_EQ(sink.chunks[2].payload, Le64(modified) + Le64(0));
  EXPECT_EQ(sink.chunks[3].payload, std::string("\x14\0\0\0\0\0\0\0", 8) + Le32(status.st_uid) +
                                        Le32(status.st_gid) + Le32(0100640));
}

TEST_F(ChunkWriterBackup, AnEmptyFileGivesAContentChunkWithoutBuffers) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/empty", ""));
  Sink sink;
  EXPECT_THAT(Backup(u"empty", sink), IsSuccess());
  ASSERT_EQ(TypesOf(sink), (std::vector<uint8_t>{1, 4, 5, 6}));
  EXPECT_TRUE(sink.chunks[1].buffers.empty());
}

TEST_F(ChunkWriterBackup, ADirectoryGivesAttribute0x10AndARecordOfKind128) {
  ASSERT_EQ(mkdir((folder_ + "/d").c_str(), 0750), 0);
  const struct stat status = StatusOf(folder_ + "/d");
  Sink sink;
  EXPECT_THAT(Backup(u"d", sink), IsSuccess());
  ASSERT_EQ(TypesOf(sink), (std::vector<uint8_t>{1, 6}));
  EXPECT_EQ(sink.chunks[0].payload, std::string("\x10\0\0\0", 4));
  EXPECT_EQ(sink.chunks[1].payload, std::string("\x14\0\0\0\x80\0\0\0", 8) + Le32(status.st_uid) +
                                        Le32(status.st_gid) + Le32(040750));
}

TEST_F(ChunkWriterBackup, ALinkRecordCarriesItsTarget) {
  ASSERT_EQ(symlink("t", (folder_ + "/l").c_str()), 0);
  const struct stat status = StatusOf(folder_ + "/l");
  Sink sink;
  EXPECT_THAT(Backup(u"l", sink), IsSuccess());
  ASSERT_EQ(TypesOf(sink), (std::vector<uint8_t>{1, 5, 6}));
  const std::string& record = sink.chunks[2].payload;
  ASSERT_EQ(record.size(), 26u);
  EXPECT_EQ(record, std::string("\x1a\0\0\0\x05\0\0\0", 8) + Le32(status.st_uid) + Le32(status.st_gid) +
                        Le32(0120777) + std::string("\x01\0t\0\0\0", 6));
}

TEST_F(ChunkWriterBackup, ADeviceRecordCarriesItsNumbers) {
  posix_dir devices("/dev");
  const struct stat status = StatusOf("/dev/null");
  Sink sink;
  EXPECT_THAT(Backup(u"null", sink, nullptr, 0, &devices), IsSuccess());
  ASSERT_EQ(TypesOf(sink), (std::vector<uint8_t>{1, 5, 6}));
  EXPECT_EQ(sink.chunks[2].payload, std::string("\x1c\0\0\0\x01\0\0\0", 8) + Le32(status.st_uid) +
                                        Le32(status.st_gid) + Le32(status.st_mode) +
                                        std::string("\x01\0\0\0\x03\0\0\0", 8));
}

TEST_F(ChunkWriterBackup, FlagsChooseContentOnlyOrNoContent) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/f", "abc"));
  ASSERT_EQ(mkdir((folder_ + "/d").c_str(), 0750), 0);
  struct Case {
    const char16_t* name;
    uint32_t flags;
    std::vector<uint8_t> types;
  };
  const Case cases[] = {
      {u"f", 0x8, {4}},
      {u"d", 0x8, {}},
      {u"f", 0x4, {1, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Sink sink;
    EXPECT_THAT(Backup(c.name, sink, nullptr, c.flags), IsSuccess());
    EXPECT_EQ(TypesOf(sink), c.types);
  }
}

TEST_F(ChunkWriterBackup, CancellationBeforeTheFirstBlockNamesTheItem) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/f", "abc"));
  Sink sink;
  Callback callback(0, 1);
  const Common::Error result = Backup(u"f", sink, &callback);
  EXPECT_THAT(result, HasCode(0x40019u));
  EXPECT_THAT(result.GetReason(), HasCode(0x4000fu));
  EXPECT_EQ(std::u16string(result.GetWideParameter("path")), dir_->GetFullPath());
  EXPECT_EQ(std::u16string(result.GetWideParameter("name")), u"f");
}

TEST_F(ChunkWriterBackup, AFailingSinkEndsTheBackup) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/f", "abc"));
  Sink sink(4);
  const Common::Error result = Backup(u"f", sink);
  EXPECT_THAT(result, HasCode(0x40019u));
  EXPECT_THAT(result.GetReason(), HasCode(0x40003u));
  EXPECT_EQ(TypesOf(sink), (std::vector<uint8_t>{1}));
}

TEST(ChunkWriterByIterator, NeedsAnIteratorAndASink) {
  Sink sink;
  EXPECT_THAT(CommonBackupFile(static_cast<i_file*>(nullptr), static_cast<i_dir::iterator*>(nullptr),
                               BackupContext{&sink, nullptr, 0}),
              HasCode(0x40007u));
  posix_dir root("/");
  std::unique_ptr<i_dir::iterator> self(root.GetSelfIterator());
  ASSERT_NE(self, nullptr);
  EXPECT_THAT(CommonBackupFile(nullptr, self.get(), BackupContext{}), HasCode(0x40003u));
}

}  // namespace
