// The restore engine on real files in a scratch folder: which chunks create what, content and
// sparse blocks, times, owner and permissions, cancellation, and what a failed item leaves.
#include "core/file/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/common/file_object.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_file.h"
#include "tests/core/file/chunk_builders.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace ChunkBuilders;
using ChunkStreamMemory::Callback;
using ChunkStreamMemory::Source;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

// A file whose owner changes always fail.
class RefusingOwnerFile : public posix_file {
 public:
  using posix_file::posix_file;
  void IOCTL(void* request) override {
    if (*static_cast<const uint64_t*>(request) != MakeRequestTag("SFOW")) return posix_file::IOCTL(request);
    error = FileError::Make(FileError::kAccessDenied, COMMON_ERROR_LOCATION());
  }
};

// A directory whose owner changes, by name or on its files, always fail, as for a restore
// without the right to chown.
class RefusingOwnerDir : public posix_dir {
 public:
  using posix_dir::posix_dir;
  void SetUnixOwner(const char16_t*, uint32_t, uint32_t) override {
    error = FileError::Make(FileError::kAccessDenied, COMMON_ERROR_LOCATION());
  }
  posix_file* Open(const std::string& path, int flags, bool noLock, uint32_t permissions) override {
    std::unique_ptr<posix_file> opened(posix_dir::Open(path, flags, noLock, permissions));
    if (opened == nullptr) return nullptr;
    return new RefusingOwnerFile(dup(opened->GetDescriptor()), true);
  }
};

// Plants `planted` (a link to `outside`) before the first file it creates: at the path asked
// for, or at the item's path, as someone racing the restore would.
class PlantingDir : public posix_dir {
 public:
  enum class Where { kAskedPath, kItemPath };
  enum class Kind { kSymbolicLink, kHardLink };
  PlantingDir(std::string path, Where where, Kind kind, std::string outside)
      : posix_dir(path), item_(path + "/item"), where_(where), kind_(kind), outside_(std::move(outside)) {}
  posix_file* Open(const std::string& path, int flags, bool noLock, uint32_t permissions) override {
    if ((flags & O_CREAT) != 0 && planted.empty()) {
      planted = where_ == Where::kAskedPath ? path : item_;
      const int made = kind_ == Kind::kSymbolicLink ? symlink(outside_.c_str(), planted.c_str())
                                                     : link(outside_.c_str(), planted.c_str());
      EXPECT_EQ(made, 0) << planted;
    }
    return posix_dir::Open(path, flags, noLock, permissions);
  }
  std::string planted;

 private:
  std::string item_;
  Where where_;
  Kind kind_;
  std::string outside_;
};

class RestoreEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TestSupport::FreshScratchFolder("restore_engine_" + name);
    ASSERT_FALSE(folder_.empty());
    dir_ = std::make_unique<posix_dir>(folder_);
  }

  Common::Error Restore(std::vector<Chunk> chunks, OperationCallback* callback = nullptr, uint32_t flags = 0,
                        ro_dir* dir = nullptr) {
    Source source(std::move(chunks));
    const RestoreContext context{&source, callback, flags};
    RestoreHelpers::CommonRestoreChunkProcessor processor(dir != nullptr ? dir : dir_.get(), u"item");
    return processor.DoRestore(context);
  }

  std::string Item() const { return folder_ + "/item"; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The item's type bits, or 0 when nothing is there.
  mode_t ItemType() const {
    struct stat status;
    return lstat(Item().c_str(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
  }
  struct stat ItemStatus() const {
    struct stat status {};
    EXPECT_EQ(lstat(Item().c_str(), &status), 0);
    return status;
  }

  std::string folder_;
  std::unique_ptr<posix_dir> dir_;
};

TEST_F(RestoreEngine, NoChunksGiveAnEmptyRegularFile) {
  EXPECT_THAT(Restore({}), IsSuccess());
  EXPECT_EQ(ItemType(), S_IFREG);
  EXPECT_EQ(ItemStatus().st_size, 0);
}

TEST_F(RestoreEngine, AContextWithoutASourceFailsAndMakesNothing) {
  RestoreHelpers::CommonRestoreChunkProcessor processor(dir_.get(), u"item");
  EXPECT_THAT(processor.DoRestore(RestoreContext{nullptr, nullptr, 0}), HasCode(0x4000eu));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(RestoreEngine, RecordsCreateTheirKinds) {
  struct Case {
    const char* what;
    std::vector<Chunk> chunks;
    mode_t type;
  };
  const Case cases[] = {
      {"record of 20 bytes, kind 0", {C(6, Record(0, 0640))}, S_IFREG},
      {"record of 20 bytes, kind 6", {C(6, Record(6, 0640))}, S_IFREG},
      {"record of 20 bytes, kind 3", {C(6, Record(3, 0640))}, S_IFIFO},
      {"record of 20 bytes, kind 4", {C(6, Record(4, 0640))}, S_IFSOCK},
      {"record of 20 bytes, kind 128", {C(6, Record(128, 0750))}, S_IFDIR},
      {"attribute 0x10", {C(1, Le32(0x10))}, S_IFDIR},
      {"attribute 0x10, then record 128", {C(1, Le32(0x10)), C(6, Record(128, 0750))}, S_IFDIR},
      {"record of 26 bytes, kind 5", {C(6, Record(5, 0777, LinkExtra(u"t")))}, S_IFLNK},
      {"content, then record 0", {C(4, "abc"), C(6, Record(0, 0600))}, S_IFREG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(TestSupport::FreshScratchFolder("restore_engine_RecordsCreateTheirKinds").empty());
    EXPECT_THAT(Restore(c.chunks), IsSuccess());
    EXPECT_EQ(ItemType(), c.type);
  }
  EXPECT_EQ(Record(5, 0777, LinkExtra(u"t")).size(), 26u);
}

TEST_F(RestoreEngine, ADeviceRecordOf28BytesMakesTheNode) {
  const std::string record = Record(1, 0600, Le32(1) + Le32(3));
  ASSERT_EQ(record.size(), 28u);
  const Common::Error result = Restore({C(6, record)});
  if (result.IsFailure() && getuid() != 0) GTEST_SKIP() << "making device nodes needs privileges";
  ASSERT_THAT(result, IsSuccess());
  const struct stat status = ItemStatus();
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(major(status.st_rdev), 1u);
  EXPECT_EQ(minor(status.st_rdev), 3u);
}

TEST_F(RestoreEngine, RecordsThatCannotMakeTheirItemFailAndLeaveNothing) {
  struct Case {
    const char* what;
    std::vector<Chunk> chunks;
  };
  const Case cases[] = {
      {"device record of 20 bytes", {C(6, Record(1, 0600))}},
      {"device record of 24 bytes", {C(6, Record(2, 0600, Le32(8)))}},
      {"link record without extra data", {C(6, Record(5, 0777))}},
      {"link target without its 0", {C(6, Record(5, 0777, Le16(2) + Le16('a') + Le16('b')))}},
      {"link target longer than its record", {C(6, Record(5, 0777, Le16(40) + Le16('a') + Le16(0)))}},
      {"record larger than any record", {C(6, Le32(24 + 2 * 65535 + 1) + Le32(0) + Le32(0) + Le32(0) + Le32(0644))}},
      {"content, then a link record", {C(4, "abc"), C(6, Record(5, 0777, LinkExtra(u"t")))}},
      {"directory, then a file record", {C(1, Le32(0x10)), C(6, Record(0, 0600))}},
      {"type 3 first", {C(3, "x"), C(4, "abc")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(TestSupport::FreshScratchFolder("restore_engine_RecordsThatCannotMakeTheirItemFailAndLeaveNothing")
                     .empty());
    const Common::Error result = Restore(c.chunks);
    EXPECT_THAT(result, HasCode(std::string(c.what) == "type 3 first" ? 0x4000eu : 0x4000du));
    // A directory is never removed.
    EXPECT_EQ(ItemType(), std::string(c.what).starts_with("directory") ? S_IFDIR : 0u);
  }
}

TEST_F(RestoreEngine, AnUnknownKindIsReportedAndBecomesARegularFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([&] {
                return Restore({C(6, Record(7, 0600))}).IsSuccess() && ItemType() == S_IFREG;
              }),
              ::testing::ExitedWithCode(0), "What type is it\\? You shall create this item\\.");
}

TEST_F(RestoreEngine, ContentChunksAppendAndAreIgnoredForOtherKinds) {
  EXPECT_THAT(Restore({C(4, "abc"), C(3, "ignored"), C(4, "def")}), IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(Item()), "abcdef");
  ASSERT_EQ(unlink(Item().c_str()), 0);
  EXPECT_THAT(Restore({C(6, Record(3, 0600)), C(4, "abc"), C(2, Stream(1, "x"))}), IsSuccess());
  EXPECT_EQ(ItemType(), S_IFIFO);
}

TEST_F(RestoreEngine, PlainContentReportsEachBlock) {
  Callback callback(0);
  EXPECT_THAT(Restore({C(4, std::string(40000, 'x'))}, &callback), IsSuccess());
  EXPECT_EQ(callback.progress, (std::vector<uint64_t>{16384, 16384, 7232}));
  EXPECT_EQ(ItemStatus().st_size, 40000);
}

TEST_F(RestoreEngine, SparseBlocksLeaveHolesAndTheLastEmptyBlockSetsTheSize) {
  const std::string payload = SparseBlock(0, std::string(10, 'a')) + SparseBlock(100, std::string(10, 'b')) +
                              SparseBlock(1000, "");
  EXPECT_THAT(Restore({C(2, payload)}), IsSuccess());
  const std::string content = TestSupport::ReadWholeFile(Item());
  ASSERT_EQ(content.size(), 1000u);
  EXPECT_EQ(content.substr(0, 10), std::string(10, 'a'));
  EXPECT_EQ(content.substr(10, 90), std::string(90, '\0'));
  EXPECT_EQ(content.substr(100, 10), std::string(10, 'b'));
  EXPECT_EQ(content.substr(110), std::string(890, '\0'));
}

TEST_F(RestoreEngine, SparseBlocksAreSeekedOverNotWritten) {
  constexpr uint64_t kMiB = 1 << 20;
  const std::string payload = SparseBlock(0, "head") + SparseBlock(2 * kMiB, "tail") + SparseBlock(4 * kMiB, "");
  EXPECT_THAT(Restore({C(2, payload)}), IsSuccess());
  const int fd = open(Item().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(lseek(fd, 0, SEEK_END), static_cast<off_t>(4 * kMiB));
  EXPECT_LT(lseek(fd, 0, SEEK_HOLE), static_cast<off_t>(kMiB));
  EXPECT_EQ(lseek(fd, static_cast<off_t>(kMiB), SEEK_DATA), static_cast<off_t>(2 * kMiB));
  close(fd);
}

TEST_F(RestoreEngine, FramedStreamsOtherThanDataAreSkippedByLength) {
  const std::string payload =
      Stream(4, "skipped body") + Stream(1, "named data", "n\0a\0") + Stream(1, "content") + Stream(3, "");
  EXPECT_THAT(Restore({C(2, payload)}), IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(Item()), "content");
}

TEST_F(RestoreEngine, BadFramedStreamsFailTheItem) {
  constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* what;
    std::string payload;
    uint32_t code;
  };
  const Case cases[] = {
      {"blocks out of order", SparseBlock(100, "b") + SparseBlock(0, "a"), 0x4000d},
      {"overlapping blocks", SparseBlock(0, "abcd") + SparseBlock(2, "x"), 0x4000d},
      {"second data stream", Stream(1, "abc") + Stream(1, "def"), 0x4000d},
      {"sparse body below 8 bytes", Stream(9, "1234567"), 0x4000d},
      {"block end past the largest offset", SparseBlock(kMax - 2, "abcd"), 0x4000d},
      {"offset above the largest", SparseBlock(kMax + 1, "a"), 0x4000d},
      {"skip length that overflows", Le32(4) + Le32(0) + Le64(kMax) + Le32(16), 0x4000d},
      {"cut header", Stream(1, "abc").substr(0, 12), 0x40002},
      {"cut body", Stream(1, "abcdef").substr(0, 23), 0x40002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(Restore({C(2, c.payload)}), HasCode(c.code));
    EXPECT_EQ(ItemType(), 0u);
  }
}

TEST_F(RestoreEngine, TimesTakeTheFirstStampOrElseTheSecond) {
  struct Case {
    uint64_t first, second;
    time_t seconds;
    long nanoseconds;
  };
  constexpr Case cases[] = {{1500, 7000, 1, 500000000}, {0, 86400250, 86400, 250000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    for (bool as_file : {true, false}) {
      ASSERT_FALSE(TestSupport::FreshScratchFolder("restore_engine_TimesTakeTheFirstStampOrElseTheSecond").empty());
      std::vector<Chunk> chunks{C(5, Times(c.first, c.second))};
      chunks.push_back(as_file ? C(4, "abc") : C(6, Record(3, 0600)));
      EXPECT_THAT(Restore(chunks), IsSuccess());
      const struct stat status = ItemStatus();
      EXPECT_EQ(status.st_mtim.tv_sec, c.seconds);
      EXPECT_EQ(status.st_mtim.tv_nsec, c.nanoseconds);
      EXPECT_EQ(status.st_atim.tv_sec, c.seconds);
      EXPECT_EQ(status.st_atim.tv_nsec, c.nanoseconds);
    }
  }
}

TEST_F(RestoreEngine, TimesAreSkippedWhenAskedOrBothZero) {
  for (uint32_t flags : {0u, 0x2u}) {
    SCOPED_TRACE(flags);
    ASSERT_FALSE(TestSupport::FreshScratchFolder("restore_engine_TimesAreSkippedWhenAskedOrBothZero").empty());
    const uint64_t stamp = flags == 0 ? 0 : 1500;
    EXPECT_THAT(Restore({C(5, Times(stamp, 0)), C(4, "abc")}, nullptr, flags), IsSuccess());
    EXPECT_GT(ItemStatus().st_mtim.tv_sec, 1000000000);  // now, not a restored stamp
  }
}

TEST_F(RestoreEngine, KnownModesApplyTheirPermissionBitsOnly) {
  EXPECT_THAT(Restore({C(4, "abc"), C(6, Record(0, 0100640))}), IsSuccess());
  EXPECT_EQ(ItemStatus().st_mode & 07777, 0640u);
}

TEST_F(RestoreEngine, AnUnknownModeIsNotApplied) {
  const mode_t mask = umask(022);
  EXPECT_THAT(Restore({C(4, "abc"), C(6, Record(0, 0xFFFFFFFF))}), IsSuccess());
  EXPECT_EQ(ItemStatus().st_mode & 07777, 0644u);
  ASSERT_EQ(unlink(Item().c_str()), 0);
  umask(0);
  EXPECT_THAT(Restore({C(6, Record(3, 0xFFFFFFFF))}), IsSuccess());
  EXPECT_EQ(ItemStatus().st_mode & 07777, 0600u);
  umask(mask);
}

TEST_F(RestoreEngine, AFailingOwnerIsDecidedByTheCallback) {
  struct Case {
    const char* what;
    bool with_callback;
    uint32_t answer;
    uint32_t code;
  };
  constexpr Case cases[] = {
      {"no callback: the item fails", false, 0, 0x40014},
      {"answer 0 fails the item", true, 0, 0x40014},
      {"answer 2 skips the item", true, 2, 0},
      {"answer 3 fails it after the flags", true, 3, 0x40014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefusingOwnerDir dir(folder_);
    Callback callback(c.answer);
    const Common::Error result = Restore({C(4, "abc"), C(6, Record(0, 0600))}, c.with_callback ? &callback : nullptr,
                                         0, &dir);
    EXPECT_THAT(result, HasCode(c.code));
    EXPECT_EQ(ItemType(), 0u);  // removed in every case
    if (!c.with_callback) continue;
    ASSERT_EQ(callback.questions, 1);
    EXPECT_THAT(callback.last_question, HasCode(0x40023u));
    EXPECT_THAT(callback.last_question.GetReason(), HasCode(0x40014u));
    EXPECT_EQ(callback.paths[0], dir.GetFullPath() + std::u16string(u"item"));
  }
}

TEST_F(RestoreEngine, CancellationBetweenChunksRemovesTheFile) {
  Callback callback(0, 3);  // the first chunk is written, the question before the second cancels
  EXPECT_THAT(Restore({C(4, "abc"), C(4, "def")}, &callback), HasCode(0x4000fu));
  EXPECT_EQ(ItemType(), 0u);
}

TEST_F(RestoreEngine, CancellationInsideContentRemovesTheFile) {
  for (int at = 2; at <= 5; ++at) {
    SCOPED_TRACE(at);
    Callback callback(0, at);
    EXPECT_THAT(Restore({C(4, std::string(40000, 'x'))}, &callback), HasCode(0x4000fu));
    EXPECT_EQ(ItemType(), 0u);
  }
}

TEST_F(RestoreEngine, AnExistingDirectoryIsReused) {
  ASSERT_EQ(mkdir(Item().c_str(), 0700), 0);
  ASSERT_TRUE(TestSupport::WriteWholeFile(Item() + "/kept", "kept"));
  EXPECT_THAT(Restore({C(1, Le32(0x10)), C(6, Record(128, 0750))}), IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(Item() + "/kept"), "kept");
  EXPECT_EQ(ItemStatus().st_mode & 07777, 0750u);
}

TEST_F(RestoreEngine, ALinkAtTheNameIsNeverFollowed) {
  const std::string outside = TestSupport::FreshScratchFolder("restore_engine_outside");
  ASSERT_TRUE(TestSupport::WriteWholeFile(outside + "/target", "outside"));
  struct Case {
    const char* what;
    std::vector<Chunk> chunks;
    const char* link_target;
  };
  const Case cases[] = {
      {"content over a link to a file", {C(4, "abc"), C(6, Record(0, 0600))}, "target"},
      {"a file record over a link to a file", {C(6, Record(0, 0666))}, "target"},
      {"a directory over a link to a directory", {C(1, Le32(0x10)), C(6, Record(128, 0777))}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(TestSupport::FreshScratchFolder("restore_engine_ALinkAtTheNameIsNeverFollowed").empty());
    const std::string target = outside + "/" + c.link_target;
    ASSERT_EQ(symlink(target.c_str(), Item().c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    EXPECT_THAT(Restore(c.chunks), HasCode(0x4000du));
    EXPECT_EQ(ItemType(), S_IFLNK);  // left as it was
    struct stat after;
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(TestSupport::ReadWholeFile(outside + "/target"), "outside");
  }
}

TEST_F(RestoreEngine, AHardLinkAtTheNameIsReplacedNeverWrittenThrough) {
  const std::string outside = TestSupport::FreshScratchFolder("restore_engine_hard_link_outside");
  ASSERT_FALSE(outside.empty());
  const std::string precious = outside + "/precious";
  ASSERT_TRUE(TestSupport::WriteWholeFile(precious, "PRECIOUS"));
  ASSERT_EQ(chmod(precious.c_str(), 0644), 0);
  ASSERT_EQ(link(precious.c_str(), Item().c_str()), 0);
  EXPECT_THAT(Restore({C(4, "OVERWRITTEN"), C(6, Record(0, 0106777))}), IsSuccess());
  struct stat kept;
  ASSERT_EQ(stat(precious.c_str(), &kept), 0);
  EXPECT_EQ(TestSupport::ReadWholeFile(precious), "PRECIOUS");
  EXPECT_EQ(kept.st_mode & 07777, 0644u);
  EXPECT_EQ(kept.st_nlink, 1u);
  const struct stat item = ItemStatus();
  EXPECT_NE(item.st_ino, kept.st_ino);
  EXPECT_EQ(item.st_mode & 07777, 06777u);
  EXPECT_EQ(TestSupport::ReadWholeFile(Item()), "OVERWRITTEN");
  EXPECT_EQ(Entries(), std::vector<std::string>{"item"});
}

TEST_F(RestoreEngine, AFailedFileLeavesTheFileThatWasThere) {
  struct Case {
    const char* what;
    std::vector<Chunk> chunks;
    uint32_t answer;  // of the callback, which cancels at its third question when `cancel` is set
    bool cancel;
    bool refuse_owner;
    uint32_t code;
  };
  const Case cases[] = {
      {"record header cut", {C(4, "new"), C(6, Record(0, 0600).substr(0, 19))}, 0, false, false, 0x40002},
      {"content, then a link record", {C(4, "new"), C(6, Record(5, 0777, LinkExtra(u"t")))}, 0, false, false, 0x4000d},
      {"cancelled inside the content", {C(4, std::string(40000, 'x'))}, 0, true, false, 0x4000f},
      {"owner refused, the item skipped", {C(4, "new"), C(6, Record(0, 0600))}, 2, false, true, 0},
      {"owner refused, the item failed", {C(4, "new"), C(6, Record(0, 0600))}, 0, false, true, 0x40014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(TestSupport::FreshScratchFolder("restore_engine_AFailedFileLeavesTheFileThatWasThere").empty());
    ASSERT_TRUE(TestSupport::WriteWholeFile(Item(), "PRECIOUS"));
    ASSERT_EQ(chmod(Item().c_str(), 0640), 0);
    const struct stat before = ItemStatus();
    RefusingOwnerDir refusing(folder_);
    Callback callback(c.answer, c.cancel ? 3 : 0);
    EXPECT_THAT(Restore(c.chunks, &callback, 0, c.refuse_owner ? &refusing : nullptr), HasCode(c.code));
    const struct stat after = ItemStatus();
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(TestSupport::ReadWholeFile(Item()), "PRECIOUS");
    EXPECT_EQ(Entries(), std::vector<std::string>{"item"});
  }
}

TEST_F(RestoreEngine, EntriesPlantedWhileTheFileIsMadeAreNeitherOpenedNorRemoved) {
  using Where = PlantingDir::Where;
  using Kind = PlantingDir::Kind;
  struct Case {
    const char* what;
    Where where;
    Kind kind;
  };
  constexpr Case cases[] = {
      {"symbolic link at the name of the new file", Where::kAskedPath, Kind::kSymbolicLink},
      {"hard link at the name of the new file", Where::kAskedPath, Kind::kHardLink},
      {"symbolic link at the item's name after the check", Where::kItemPath, Kind::kSymbolicLink},
      {"hard link at the item's name after the check", Where::kItemPath, Kind::kHardLink},
  };
  const std::string outside = TestSupport::FreshScratchFolder("restore_engine_planted_outside");
  ASSERT_FALSE(outside.empty());
  const std::string precious = outside + "/precious";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(
        TestSupport::FreshScratchFolder("restore_engine_EntriesPlantedWhileTheFileIsMadeAreNeitherOpenedNorRemoved")
            .empty());
    ASSERT_TRUE(TestSupport::WriteWholeFile(precious, "PRECIOUS"));
    ASSERT_EQ(chmod(precious.c_str(), 0644), 0);
    PlantingDir dir(folder_, c.where, c.kind, precious);
    EXPECT_THAT(Restore({C(4, "OVERWRITTEN"), C(6, Record(0, 0600))}, nullptr, 0, &dir), IsSuccess());
    struct stat kept;
    ASSERT_EQ(stat(precious.c_str(), &kept), 0);
    EXPECT_EQ(TestSupport::ReadWholeFile(precious), "PRECIOUS");
    EXPECT_EQ(kept.st_mode & 07777, 0644u);
    EXPECT_EQ(ItemType(), S_IFREG);
    EXPECT_EQ(ItemStatus().st_mode & 07777, 0600u);
    EXPECT_EQ(TestSupport::ReadWholeFile(Item()), "OVERWRITTEN");
    if (c.where == Where::kItemPath) {
      EXPECT_EQ(Entries(), std::vector<std::string>{"item"});
      continue;
    }
    // The planted entry is someone else's: it stays as it was.
    ASSERT_FALSE(dir.planted.empty());
    struct stat planted;
    ASSERT_EQ(lstat(dir.planted.c_str(), &planted), 0);
    EXPECT_EQ(planted.st_mode & S_IFMT, c.kind == Kind::kSymbolicLink ? S_IFLNK : S_IFREG);
    EXPECT_EQ(Entries().size(), 2u);
  }
}

TEST_F(RestoreEngine, AKeptEntryOfAnotherKindFailsTheDirectory) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(Item(), "file"));
  EXPECT_THAT(Restore({C(1, Le32(0x10))}), HasCode(0x4000du));
  EXPECT_EQ(TestSupport::ReadWholeFile(Item()), "file");
}

TEST_F(RestoreEngine, AShortPayloadFailsTheItem) {
  struct Case {
    const char* what;
    std::vector<Chunk> chunks;
  };
  const Case cases[] = {
      {"attribute word of 3 bytes", {C(1, "abc")}},
      {"times of 15 bytes", {C(4, "abc"), C(5, std::string(15, '\1'))}},
      {"record header of 19 bytes", {C(6, Record(0, 0600).substr(0, 19))}},
      {"record extra data cut", {C(4, "abc"), C(6, Record(1, 0600, Le32(1) + Le32(3)).substr(0, 26))}},
      {"flag word of 2 bytes", {C(4, "abc"), C(10, "ab")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(Restore(c.chunks), HasCode(0x40002u));
    EXPECT_EQ(ItemType(), 0u);
  }
}

TEST_F(RestoreEngine, AFailingFlagWordNeverFailsTheItem) {
  EXPECT_THAT(Restore({C(4, "abc"), C(10, Le32(0x20))}), IsSuccess());
  ASSERT_EQ(unlink(Item().c_str()), 0);
  EXPECT_THAT(Restore({C(6, Record(3, 0600)), C(10, Le32(0x20))}), IsSuccess());
}

}  // namespace
