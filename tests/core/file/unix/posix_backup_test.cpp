// POSIX restore and backup of items in a scratch folder: item names, extended attributes on
// both sides, the wrapping of failures, a short write, and the POSIX-only chunks.
#include "core/file/unix/posix_backup.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_file.h"
#include "tests/core/file/chunk_builders.h"
#include "tests/core/file/unix/child_process.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace ChunkBuilders;
using ChunkStreamMemory::Callback;
using ChunkStreamMemory::Sink;
using ChunkStreamMemory::Source;
using FileTests::ChildProcess;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

// A directory whose new files are pipes underneath: no extended attribute can be set on them.
class PipeFileDir : public posix_dir {
 public:
  using posix_dir::posix_dir;
  ~PipeFileDir() override {
    for (int fd : read_ends_) close(fd);
  }
  posix_file* Open(const std::string& path, int flags, bool noLock, uint32_t permissions) override {
    delete posix_dir::Open(path, flags, noLock, permissions);  // the entry exists on disk
    int ends[2];
    if (pipe(ends) != 0) return nullptr;
    read_ends_.push_back(ends[0]);
    error = Common::Success;
    return new posix_file(ends[1], true);
  }

 private:
  std::vector<int> read_ends_;
};

class PosixBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TestSupport::FreshScratchFolder("posix_backup_" + name);
    ASSERT_FALSE(folder_.empty());
    dir_ = std::make_unique<posix_dir>(folder_);
  }

  Common::Error Restore(std::vector<Chunk> chunks, const char16_t* name = u"item", posix_dir* dir = nullptr,
                        const char16_t* path = nullptr, OperationCallback* callback = nullptr) {
    posix_dir& into = dir != nullptr ? *dir : *dir_;
    Source source(std::move(chunks));
    const RestoreContext context{&source, callback, 0};
    return PosixRestoreFile(&into, path != nullptr ? path : into.GetFullPath(), name, context);
  }

  Common::Error Backup(const char16_t* name, Sink& sink, uint32_t flags = 0) {
    std::unique_ptr<i_dir::iterator> entry(dir_->GetIterator(name));
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return TakeFileObjectError(*dir_);
    std::unique_ptr<file_identifier> identifier(entry->GetIdentifier());
    return PosixBackupFile(dir_.get(), identifier.get(), BackupContext{&sink, nullptr, flags});
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    return names;
  }

  std::string Attribute(const std::string& name) const {
    char value[256];
    const ssize_t length = lgetxattr((folder_ + "/item").c_str(), name.c_str(), value, sizeof value);
    return length < 0 ? "<none>" : std::string(value, static_cast<size_t>(length));
  }

  std::string folder_;
  std::unique_ptr<posix_dir> dir_;
};

TEST_F(PosixBackup, NamesThatAreNoSingleEntryAreRefusedBeforeAnythingIsMade) {
  ASSERT_EQ(mkdir((folder_ + "/a").c_str(), 0700), 0);
  const char16_t* const names[] = {u"../x", u"/etc/x", u"a/b", u"", u".", u"..", nullptr};
  for (const char16_t* name : names) {
    SCOPED_TRACE(name == nullptr ? std::string("null") : std::string(name, name + std::u16string(name).size()));
    const Common::Error result = Restore({C(4, "abc")}, name);
    EXPECT_THAT(result, HasCode(0x4001au));
    EXPECT_THAT(result.GetReason(), HasCode(0x4000du));
    EXPECT_EQ(Entries(), std::vector<std::string>{"a"});
  }
}

TEST_F(PosixBackup, AttributesAreSetOnTheRestoredFile) {
  const std::string entries = AttributeEntry("user.first", "one") + AttributeEntry("user.second", "");
  const Common::Error result = Restore({C(4, "abc"), C(7, entries)});
  if (result.IsFailure() && FileError::ChainHasCode(result, 0x4000e)) GTEST_SKIP() << "no user attributes here";
  ASSERT_THAT(result, IsSuccess());
  EXPECT_EQ(Attribute("user.first"), "one");
  EXPECT_EQ(Attribute("user.second"), "");
}

TEST_F(PosixBackup, AttributeChunksOfOtherItemsAndEmptyOnesAreSkipped) {
  const std::string entries = AttributeEntry("user.first", "one");
  EXPECT_THAT(Restore({C(6, Record(128, 0700)), C(7, entries)}), IsSuccess());
  EXPECT_EQ(Attribute("user.first"), "<none>");
  ASSERT_EQ(rmdir((folder_ + "/item").c_str()), 0);
  EXPECT_THAT(Restore({C(6, Record(3, 0600)), C(7, entries)}), IsSuccess());
  ASSERT_EQ(unlink((folder_ + "/item").c_str()), 0);
  EXPECT_THAT(Restore({C(4, "abc"), C(7, "")}), IsSuccess());
}

TEST_F(PosixBackup, BadAttributeEntriesFailTheItemAndRemoveIt) {
  const std::string good = AttributeEntry("user.first", "one");
  struct Case {
    const char* what;
    std::string entries;
    uint32_t code;
  };
  const Case cases[] = {
      {"header cut after 4 bytes", good + good.substr(0, 4), 0x40002},
      {"name cut", good.substr(0, 14), 0x40002},
      {"value cut", good.substr(0, good.size() - 1), 0x40002},
      {"name longer than 256", Le16(257) + Le64(0) + std::string(257, 'n'), 0x4000d},
      {"value longer than 64 KiB", Le16(11) + Le64(65537) + "user.first" + std::string(1, '\0'), 0x4000d},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Common::Error result = Restore({C(4, "abc"), C(7, c.entries)});
    EXPECT_THAT(result, HasCode(0x4001au));
    EXPECT_THAT(result.GetReason(), HasCode(c.code));
    EXPECT_TRUE(Entries().empty());
  }
}

TEST_F(PosixBackup, OnlyTheTwoKnownUnsupportedAttributesAreForgiven) {
  struct Case {
    const char* name;
    bool forgiven;
  };
  constexpr Case cases[] = {{"security.selinux", true}, {"trusted.pfcache", true}, {"trusted.other", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipeFileDir dir(folder_);
    const Common::Error result = Restore({C(6, Record(0, 0600)), C(7, AttributeEntry(c.name, "v"))}, u"item", &dir);
    if (c.forgiven) {
      EXPECT_THAT(result, IsSuccess());
      ASSERT_EQ(unlink((folder_ + "/item").c_str()), 0);
      continue;
    }
    EXPECT_THAT(result, HasCode(0x4001au));
    const Common::Error reason = result.GetReason();
    EXPECT_THAT(reason, HasCode(0x4000eu));
    EXPECT_EQ(std::string(reason.GetAsciiParameter("path2")), c.name);
    EXPECT_TRUE(Entries().empty());
  }
}

TEST_F(PosixBackup, AnEmptyDirectoryPathFailsEveryChunk) {
  const Common::Error result = Restore({C(4, "abc")}, u"item", nullptr, u"");
  EXPECT_THAT(result, HasCode(0x4001au));
  EXPECT_THAT(result.GetReason(), HasCode(0x40001u));
  EXPECT_TRUE(Entries().empty());
  EXPECT_THAT(Restore({}, u"item", nullptr, u""), IsSuccess());
  EXPECT_EQ(Entries(), std::vector<std::string>{"item"});
}

TEST_F(PosixBackup, ARestoreErrorIsWrappedOnce) {
  Callback callback(0, 1);
  const Common::Error result = Restore({C(4, "abc")}, u"item", nullptr, nullptr, &callback);
  EXPECT_THAT(result, HasCode(0x4001au));
  EXPECT_THAT(result.GetReason(), HasCode(0x4000fu));
  EXPECT_THAT(result.GetReason().GetReason(), IsSuccess());
}

TEST_F(PosixBackup, AShortWriteFailsTheItemAndRemovesIt) {
  const std::string folder = folder_;
  ChildProcess child([folder](int, int) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    posix_dir dir(folder);
    Source source({C(4, std::string(10000, 'z'))});
    const Common::Error result = PosixRestoreFile(&dir, dir.GetFullPath(), u"big", RestoreContext{&source, nullptr, 0});
    if (result.GetCode() != 0x4001a) return 12;
    if (result.GetReason().GetCode() != 0x40004) return 13;
    return access((folder + "/big").c_str(), F_OK) == 0 ? 14 : 0;
  });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(PosixBackup, TwoAttributesGiveEntriesOf20And17Bytes) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/item", "abc"));
  const std::string path = folder_ + "/item";
  if (setxattr(path.c_str(), "user.a", "xyz", 3, 0) != 0) GTEST_SKIP() << "no user attributes here";
  ASSERT_EQ(setxattr(path.c_str(), "user.b", "", 0, 0), 0);
  Sink sink;
  ASSERT_THAT(Backup(u"item", sink), IsSuccess());
  std::vector<uint8_t> types;
  for (const Chunk& chunk : sink.chunks) types.push_back(chunk.type);
  ASSERT_GE(types.size(), 5u);
  EXPECT_EQ(std::vector<uint8_t>(types.begin(), types.begin() + 5), (std::vector<uint8_t>{1, 4, 5, 6, 7}));
  const Chunk& attributes = sink.chunks[4];
  std::vector<uint64_t> sizes = attributes.buffers;
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<uint64_t>{17, 20}));
  const std::string a = std::string("\x07\0\x03\0\0\0\0\0\0\0user.a\0xyz", 20);
  const std::string b = std::string("\x07\0\0\0\0\0\0\0\0\0user.b\0", 17);
  EXPECT_TRUE(attributes.payload == a + b || attributes.payload == b + a);
  for (size_t i = 5; i < types.size(); ++i) EXPECT_NE(types[i], 10) << "the POSIX directory has no flag word";
}

TEST_F(PosixBackup, ALinkGetsItsOwnAttributeChunkButNoFlagChunks) {
  ASSERT_EQ(symlink("somewhere", (folder_ + "/item").c_str()), 0);
  Sink sink;
  ASSERT_THAT(Backup(u"item", sink), IsSuccess());
  std::vector<uint8_t> types;
  for (const Chunk& chunk : sink.chunks) types.push_back(chunk.type);
  EXPECT_EQ(types, (std::vector<uint8_t>{1, 5, 6, 7}));
  EXPECT_EQ(sink.chunks[3].payload, "");
}

TEST_F(PosixBackup, ContentOnlyGivesChunk4AndNothingElse) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/f", "abc"));
  ASSERT_EQ(mkdir((folder_ + "/d").c_str(), 0750), 0);
  (void)setxattr((folder_ + "/f").c_str(), "user.a", "xyz", 3, 0);  // where the file system has them
  struct Case {
    const char16_t* name;
    std::vector<uint8_t> types;
  };
  const Case cases[] = {{u"f", {4}}, {u"d", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.types.size());
    Sink sink;
    ASSERT_THAT(Backup(c.name, sink, 0x8), IsSuccess());
    std::vector<uint8_t> types;
    for (const Chunk& chunk : sink.chunks) types.push_back(chunk.type);
    EXPECT_EQ(types, c.types);
  }
}

TEST_F(PosixBackup, FailingCommonChunksOpenNoAttributeChunk) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/item", "abc"));
  Sink sink(4);
  const Common::Error result = Backup(u"item", sink);
  EXPECT_THAT(result, HasCode(0x40019u));
  ASSERT_EQ(sink.chunks.size(), 1u);
  EXPECT_EQ(sink.chunks[0].type, 1);
}

TEST_F(PosixBackup, ABackedUpItemRestoresAlike) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/item", std::string(20000, 'r')));
  ASSERT_EQ(chmod((folder_ + "/item").c_str(), 0604), 0);
  Sink sink;
  ASSERT_THAT(Backup(u"item", sink), IsSuccess());
  const std::string other = TestSupport::FreshScratchFolder("posix_backup_other");
  posix_dir into(other);
  ASSERT_THAT(Restore(sink.chunks, u"item", &into), IsSuccess());
  struct stat original, copy;
  ASSERT_EQ(stat((folder_ + "/item").c_str(), &original), 0);
  ASSERT_EQ(stat((other + "/item").c_str(), &copy), 0);
  EXPECT_EQ(copy.st_mode, original.st_mode);
  EXPECT_EQ(copy.st_mtim.tv_sec, original.st_mtim.tv_sec);
  EXPECT_EQ(copy.st_mtim.tv_nsec / 1000000, original.st_mtim.tv_nsec / 1000000);
  EXPECT_EQ(TestSupport::ReadWholeFile(other + "/item"), std::string(20000, 'r'));
}

}  // namespace
