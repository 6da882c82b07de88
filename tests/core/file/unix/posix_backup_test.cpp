// POSIX restore and backup of items in a scratch folder: item names, extended attributes on
// both sides, the wrapping of failures, a short write, and the POSIX-only chunks.
#include "core/file/unix/posix_backup.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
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
  // The read ends stay open as long as the directory object. Without a reader, a write to the pipe
  // would raise SIGPIPE and end the test process.
  ~PipeFileDir() override {
    for (int fd : read_ends_) close(fd);
  }
  // The base class makes the real entry on disk and its file object is dropped at once. The caller
  // gets the write end of a new pipe instead, so checks by path still find the entry while work on
  // the descriptor meets a pipe. Null comes back when no pipe can be made.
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

// Restores into and backs up from one folder per test. The folder carries the test's name, so what
// one test leaves behind can't show up in the listing of another.
class PosixBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TestSupport::FreshScratchFolder("posix_backup_" + name);
    ASSERT_FALSE(folder_.empty());
    dir_ = std::make_unique<posix_dir>(folder_);
  }

  // Feeds the chunks to PosixRestoreFile through an in-memory source. A null dir stands for the
  // fixture's own directory and a null path for the full path of the directory used. An empty path
  // is not the same as null: it is passed on as it is, which AnEmptyDirectoryPathFailsEveryChunk
  // relies on.
  Common::Error Restore(std::vector<Chunk> chunks, const char16_t* name = u"item", posix_dir* dir = nullptr,
                        const char16_t* path = nullptr, OperationCallback* callback = nullptr) {
    posix_dir& into = dir != nullptr ? *dir : *dir_;
    Source source(std::move(chunks));
    const RestoreContext context{&source, callback, 0};
    return PosixRestoreFile(&into, path != nullptr ? path : into.GetFullPath(), name, context);
  }

  // The entry is looked up first and then backed up through its identifier, so it must exist. A
  // failed lookup marks the test as failed and returns the directory's error instead of
  // dereferencing a null iterator.
  Common::Error Backup(const char16_t* name, Sink& sink, uint32_t flags = 0) {
    std::unique_ptr<i_dir::iterator> entry(dir_->GetIterator(name));
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr) return TakeFileObjectError(*dir_);
    std::unique_ptr<file_identifier> identifier(entry->GetIdentifier());
    return PosixBackupFile(dir_.get(), identifier.get(), BackupContext{&sink, nullptr, flags});
  }

  // The order of a directory listing is unspecified, so the tests compare the result only with an
  // empty list or with one name.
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
  // With a real folder "a", the parent of "a/b" exists, so the refusal of that name comes from its
  // form and not from a missing folder.
  ASSERT_EQ(mkdir((folder_ + "/a").c_str(), 0700), 0);
  const char16_t* const names[] = {u"../x", u"/etc/x", u"a/b", u"", u".", u"..", nullptr};
  for (const char16_t* name : names) {
    // A null name has to be caught before the u16string is built, since constructing a string from
    // null is undefined. The other names are ASCII, so narrowing each unit loses nothing.
    SCOPED_TRACE(name == nullptr ? std::string("null") : std::string(name, name + std::u16string(name).size()));
    const Common::Error result = Restore({C(4, "abc")}, name);
    EXPECT_THAT(result, HasCode(0x4001au));
    EXPECT_THAT(result.GetReason(), HasCode(0x4000du));
    EXPECT_EQ(Entries(), std::vector<std::string>{"a"});
  }
}

TEST_F(PosixBackup, AttributesAreSetOnTheRestoredFile) {
  // The second value is empty on purpose: such an attribute must be created and not skipped.
  const std::string entries = AttributeEntry("user.first", "one") + AttributeEntry("user.second", "");
  const Common::Error result = Restore({C(4, "abc"), C(7, entries)});
  // Only the code for an attribute that can't be set leads to a skip. Any other failure still
  // reaches the assertion below.
  if (result.IsFailure() && FileError::ChainHasCode(result, 0x4000e)) GTEST_SKIP() << "no user attributes here";
  ASSERT_THAT(result, IsSuccess());
  EXPECT_EQ(Attribute("user.first"), "one");
  EXPECT_EQ(Attribute("user.second"), "");
}

// The same chunk 7 follows a folder's record (type 128) and a FIFO's record (type 3), and an empty
// one follows a file's content. None of the three fails the item.
TEST_F(PosixBackup, AttributeChunksOfOtherItemsAndEmptyOnesAreSkipped) {
  const std::string entries = AttributeEntry("user.first", "one");
  EXPECT_THAT(Restore({C(6, Record(128, 0700)), C(7, entries)}), IsSuccess());
  EXPECT_EQ(Attribute("user.first"), "<none>");
  // rmdir works only on a folder, so this both clears the name for the next restore and proves
  // what kind of entry the record made.
  ASSERT_EQ(rmdir((folder_ + "/item").c_str()), 0);
  EXPECT_THAT(Restore({C(6, Record(3, 0600)), C(7, entries)}), IsSuccess());
  ASSERT_EQ(unlink((folder_ + "/item").c_str()), 0);
  EXPECT_THAT(Restore({C(4, "abc"), C(7, "")}), IsSuccess());
}

// An entry is a 2-byte name length, an 8-byte value length, the name with its NUL, then the value.
// For "user.first" and "one" that is 2 + 8 + 11 + 3 = 24 bytes, and the cuts below are counted
// from this layout.
TEST_F(PosixBackup, BadAttributeEntriesFailTheItemAndRemoveIt) {
  const std::string good = AttributeEntry("user.first", "one");
  struct Case {
    const char* what;
    std::string entries;
    uint32_t code;
  };
  // Cut input and excessive lengths give different reasons. The cuts leave 4 of 10 header bytes, 4
  // of 11 name bytes and 2 of 3 value bytes. The two long cases are one above their limits, 257
  // and 65537. The last one has no value bytes at all and still reports the limit, so the length
  // has to be judged before the bytes are looked for.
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
    // The content chunk came first, so the file already existed when the attributes failed. An
    // empty folder shows that it was taken away again.
    EXPECT_TRUE(Entries().empty());
  }
}

TEST_F(PosixBackup, OnlyTheTwoKnownUnsupportedAttributesAreForgiven) {
  struct Case {
    const char* name;
    bool forgiven;
  };
  // "trusted.other" shares its prefix with a forgiven name, so matching by prefix instead of by
  // the whole name would fail here.
  constexpr Case cases[] = {{"security.selinux", true}, {"trusted.pfcache", true}, {"trusted.other", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // On a pipe the setting fails for every name, whatever the file system or the rights of the
    // process, so just the name decides the outcome.
    PipeFileDir dir(folder_);
    const Common::Error result = Restore({C(6, Record(0, 0600)), C(7, AttributeEntry(c.name, "v"))}, u"item", &dir);
    if (c.forgiven) {
      EXPECT_THAT(result, IsSuccess());
      // A forgiven item stays on disk. It has to go before the next case, because the last one
      // expects an empty folder.
      ASSERT_EQ(unlink((folder_ + "/item").c_str()), 0);
      continue;
    }
    EXPECT_THAT(result, HasCode(0x4001au));
    const Common::Error reason = result.GetReason();
    EXPECT_THAT(reason, HasCode(0x4000eu));
    // The error names the attribute in "path2", so a report can say which one was refused.
    EXPECT_EQ(std::string(reason.GetAsciiParameter("path2")), c.name);
    EXPECT_TRUE(Entries().empty());
  }
}

// An empty path fails the item as soon as there is a chunk to handle, and the item is gone
// afterwards. With no chunks the same path does no harm and an item is still made.
TEST_F(PosixBackup, AnEmptyDirectoryPathFailsEveryChunk) {
  const Common::Error result = Restore({C(4, "abc")}, u"item", nullptr, u"");
  EXPECT_THAT(result, HasCode(0x4001au));
  EXPECT_THAT(result.GetReason(), HasCode(0x40001u));
  EXPECT_TRUE(Entries().empty());
  EXPECT_THAT(Restore({}, u"item", nullptr, u""), IsSuccess());
  EXPECT_EQ(Entries(), std::vector<std::string>{"item"});
}

// The chain must have exactly two links: 0x4001a for the item and 0x4000f as its cause. Success as
// the reason of the reason proves that nothing was wrapped a second time.
TEST_F(PosixBackup, ARestoreErrorIsWrappedOnce) {
  Callback callback(0, 1);
  const Common::Error result = Restore({C(4, "abc")}, u"item", nullptr, nullptr, &callback);
  EXPECT_THAT(result, HasCode(0x4001au));
  EXPECT_THAT(result.GetReason(), HasCode(0x4000fu));
  EXPECT_THAT(result.GetReason().GetReason(), IsSuccess());
}

// The size limit and the signal setting hold for a whole process, and an unprivileged process
// can't raise a lowered hard limit again. The restore therefore runs in a child, and its exit code
// tells the step that failed, from 11 to 14, or 0.
TEST_F(PosixBackup, AShortWriteFailsTheItemAndRemovesIt) {
  const std::string folder = folder_;
  ChildProcess child([folder](int, int) {
    // By default SIGXFSZ ends the process. Ignored, it lets the write return short or with an
    // error, which is what the test needs to see.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    posix_dir dir(folder);
    // Of the 10000 bytes only the first 4096 fit under the limit.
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
  // Only the first call may skip the test. Once it has worked, the file system has user attributes
  // and a failure of the second is a real one.
  if (setxattr(path.c_str(), "user.a", "xyz", 3, 0) != 0) GTEST_SKIP() << "no user attributes here";
  ASSERT_EQ(setxattr(path.c_str(), "user.b", "", 0, 0), 0);
  Sink sink;
  ASSERT_THAT(Backup(u"item", sink), IsSuccess());
  std::vector<uint8_t> types;
  for (const Chunk& chunk : sink.chunks) types.push_back(chunk.type);
  ASSERT_GE(types.size(), 5u);
  EXPECT_EQ(std::vector<uint8_t>(types.begin(), types.begin() + 5), (std::vector<uint8_t>{1, 4, 5, 6, 7}));
  const Chunk& attributes = sink.chunks[4];
  // The system promises no order for the attribute names. The sizes are sorted here and the
  // payload below is accepted in either order. Each size is 10 header bytes, 7 for the name with
  // its NUL, and the value: 10 + 7 + 3 = 20 and 10 + 7 + 0 = 17.
  std::vector<uint64_t> sizes = attributes.buffers;
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<uint64_t>{17, 20}));
  // The explicit length keeps the NULs inside the literal, where a plain C string would end at the
  // first. Both lengths are little-endian: 07 00 counts "user.a" with its NUL and 03 followed by
  // seven zeros counts "xyz".
  const std::string a = std::string("\x07\0\x03\0\0\0\0\0\0\0user.a\0xyz", 20);
  const std::string b = std::string("\x07\0\0\0\0\0\0\0\0\0user.b\0", 17);
  EXPECT_TRUE(attributes.payload == a + b || attributes.payload == b + a);
  for (size_t i = 5; i < types.size(); ++i) EXPECT_NE(types[i], 10) << "the POSIX directory has no flag word";
}

// The link's target doesn't exist, so a backup that followed the link would fail. There is no
// content chunk 4, and chunk 7 is written even though it holds nothing.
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
  // Flag 0x8 leaves the content alone: a file gives chunk 4 and a folder, which has no content,
  // gives no chunk. The attribute set above would show up as chunk 7 if the flag were ignored.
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

// The sink fails while the common chunks are being written. Only chunk 1 is on record afterwards,
// so the error has to end the backup before chunk 7 is started.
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
  // 0604 is a mode that a usual umask doesn't produce, so finding it on the copy shows that it was
  // restored.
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
  // The time chunk counts milliseconds, so finer digits are lost. With 123456789 ns in the
  // original both sides still give 123 here.
  EXPECT_EQ(copy.st_mtim.tv_nsec / 1000000, original.st_mtim.tv_nsec / 1000000);
  EXPECT_EQ(TestSupport::ReadWholeFile(other + "/item"), std::string(20000, 'r'));
}

// Backups relative to an open folder, as a walk by descriptors makes them.
class PosixBackupAtTest : public PosixBackup {
 protected:
  // The base class sets folder_, so its SetUp has to run before the folder is opened.
  void SetUp() override {
    PosixBackup::SetUp();
    folder_fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder_fd_, 0);
  }
  void TearDown() override { close(folder_fd_); }
  // Stands in for the status a walk takes of an entry before it backs it up. A link is described
  // itself and isn't followed.
  struct stat Seen(const char* name) {
    struct stat status {};
    EXPECT_EQ(fstatat(folder_fd_, name, &status, AT_SYMLINK_NOFOLLOW), 0) << name;
    return status;
  }
  std::vector<uint8_t> Types(const Sink& sink) {
    std::vector<uint8_t> types;
    for (const Chunk& chunk : sink.chunks) types.push_back(chunk.type);
    return types;
  }
  int folder_fd_ = -1;
};

// Each case swaps the entry between the stat and the backup. That is no error: the call succeeds,
// sets `changed`, hands out no folder descriptor and writes not even the first chunk.
TEST_F(PosixBackupAtTest, AnEntryThatIsNotWhatTheWalkSawIsChangedAndNothingIsWritten) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/outside", "outside"));
  struct Case {
    const char* name;
    std::function<bool(const std::string& path)> change;
  };
  const Case cases[] = {
      {"a link now", [this](const std::string& path) {
         // The target is a real file with content, so following the link would put chunks into the
         // sink.
         return unlink(path.c_str()) == 0 && symlink((folder_ + "/outside").c_str(), path.c_str()) == 0;
       }},
      {"a FIFO now", [](const std::string& path) { return unlink(path.c_str()) == 0 && mkfifo(path.c_str(), 0600) == 0; }},
      {"another file now", [](const std::string& path) {
         // Made before the old one goes, so that it cannot get the old inode.
         return TestSupport::WriteWholeFile(path + ".new", "other") && rename((path + ".new").c_str(), path.c_str()) == 0;
       }},
      {"a folder now", [](const std::string& path) { return unlink(path.c_str()) == 0 && mkdir(path.c_str(), 0700) == 0; }},
      {"gone", [](const std::string& path) { return unlink(path.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_ + "/item";
    // The case before may have left a file, a link, a FIFO, a folder or nothing. remove_all copes
    // with each and removes a link without touching its target.
    std::filesystem::remove_all(path);
    ASSERT_TRUE(TestSupport::WriteWholeFile(path, "seen"));
    const struct stat seen = Seen("item");
    ASSERT_TRUE(c.change(path));
    Sink sink;
    EntryBackup backup;
    EXPECT_THAT(PosixBackupAt(folder_fd_, "item", seen, BackupContext{&sink, nullptr, 0}, backup), IsSuccess());
    EXPECT_TRUE(backup.changed);
    EXPECT_EQ(backup.folder, -1);
    EXPECT_TRUE(sink.chunks.empty());
  }
}

// The size in `seen` is the upper bound for reading: of 20004 bytes the first 20000 are written. A
// shorter file gives what is left, and an emptied one still gives a content chunk, with no bytes.
// In "the same" the rewrite may move the modification time, yet that alone doesn't count as a
// change.
TEST_F(PosixBackupAtTest, AFileIsReadToTheSizeTheWalkSawAndAChangeOfSizeIsTold) {
  struct Case {
    const char* name;
    std::string now;  // the content after the walk
    std::string read;
    bool changed;
  };
  const std::string seen_text(20000, 's');
  const Case cases[] = {
      {"the same", seen_text, seen_text, false},
      {"grown", seen_text + "more", seen_text, true},
      {"grown by one block", seen_text + std::string(16384, 'm'), seen_text, true},
      {"shrunk", seen_text.substr(0, 100), seen_text.substr(0, 100), true},
      {"emptied", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/item", seen_text));
    const struct stat seen = Seen("item");
    ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/item", c.now));
    Sink sink;
    EntryBackup backup;
    ASSERT_THAT(PosixBackupAt(folder_fd_, "item", seen, BackupContext{&sink, nullptr, 0}, backup), IsSuccess());
    EXPECT_EQ(backup.changed, c.changed);
    ASSERT_GE(sink.chunks.size(), 2u);
    EXPECT_EQ(sink.chunks[1].type, ChunkType::kContent);
    EXPECT_EQ(sink.chunks[1].payload, c.read);
  }
}

TEST_F(PosixBackupAtTest, TheChunksAreThoseOfTheFileLayersBackup) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/file", "content"));
  ASSERT_EQ(chmod((folder_ + "/file").c_str(), 0640), 0);
  // The first entry is the access time, the second the modification time. They lie far apart, so
  // mixing them up would show. 1700000000 s and 250000000 ns make the 1700000000250 ms expected
  // below. They are set after the content is written, since writing moves the modification time.
  const timespec times[2] = {{1600000000, 0}, {1700000000, 250000000}};
  ASSERT_EQ(utimensat(folder_fd_, "file", times, 0), 0);
  ASSERT_EQ(symlink("file", (folder_ + "/link").c_str()), 0);
  ASSERT_EQ(mkdir((folder_ + "/sub").c_str(), 0750), 0);
  ASSERT_EQ(mkfifo((folder_ + "/fifo").c_str(), 0600), 0);
  const bool attribute = setxattr((folder_ + "/file").c_str(), "user.note", "kept", 4, 0) == 0;
  for (const char16_t* name : {u"file", u"link", u"sub", u"fifo"}) {
    const std::string local(name, name + std::char_traits<char16_t>::length(name));
    SCOPED_TRACE(local);
    Sink by_path;
    ASSERT_THAT(Backup(name, by_path), IsSuccess());
    Sink by_descriptor;
    EntryBackup backup;
    ASSERT_THAT(PosixBackupAt(folder_fd_, local.c_str(), Seen(local.c_str()), BackupContext{&by_descriptor, nullptr, 0},
                              backup),
                IsSuccess());
    EXPECT_FALSE(backup.changed);
    // This has to stop the test on a difference, because the loop below uses the same index for
    // both lists.
    ASSERT_EQ(Types(by_descriptor), Types(by_path));
    for (size_t i = 0; i < by_path.chunks.size(); ++i) {
      EXPECT_EQ(by_descriptor.chunks[i].payload, by_path.chunks[i].payload) << int(by_path.chunks[i].type);
    }
    // Only a folder comes back with an open descriptor, for descending into it. It belongs to the
    // caller, who has to close it.
    EXPECT_EQ(backup.folder >= 0, local == "sub");
    if (backup.folder >= 0) close(backup.folder);
  }
  // The file's record and times as the chunk formats lay them out.
  Sink sink;
  EntryBackup backup;
  ASSERT_THAT(PosixBackupAt(folder_fd_, "file", Seen("file"), BackupContext{&sink, nullptr, 0}, backup), IsSuccess());
  // Chunk 8 follows when the file system gives the file flags.
  std::vector<uint8_t> types = Types(sink);
  ASSERT_GE(types.size(), 5u);
  EXPECT_EQ(std::vector<uint8_t>(types.begin(), types.begin() + 5), (std::vector<uint8_t>{1, 4, 5, 6, 7}));
  EXPECT_EQ(sink.chunks[0].payload, Le32(0));
  EXPECT_EQ(sink.chunks[2].payload, Times(1700000000250, 0));
  // The record holds the whole st_mode: 0100000 for a regular file together with the rights 0640.
  EXPECT_EQ(sink.chunks[3].payload, Record(0, 0100640));
  if (attribute) {
    EXPECT_EQ(sink.chunks[4].payload, AttributeEntry("user.note", "kept"));
  }
}

TEST_F(PosixBackupAtTest, AFileWithHolesIsWrittenAsItsDataBlocks) {
  const int fd = open((folder_ + "/sparse").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // The file gets a size of 1 MiB without any data, and the write below then fills a single spot
  // at 65536.
  ASSERT_EQ(ftruncate(fd, 1 << 20), 0);
  ASSERT_EQ(pwrite(fd, "abc", 3, 65536), 3);
  close(fd);
  struct stat seen = Seen("sparse");
  // st_blocks counts units of 512 bytes. A file of one 4096-byte block has 8 units, far below its
  // size, while a file system without holes would reach the full 1048576 bytes.
  if (seen.st_blocks * 512 >= seen.st_size) GTEST_SKIP() << "no holes on this file system";
  Sink sink;
  EntryBackup backup;
  ASSERT_THAT(PosixBackupAt(folder_fd_, "sparse", seen, BackupContext{&sink, nullptr, 0}, backup), IsSuccess());
  EXPECT_FALSE(backup.changed);
  ASSERT_GE(sink.chunks.size(), 2u);
  EXPECT_EQ(sink.chunks[1].type, ChunkType::kFramedContent);
  // The data block holding "abc", then an empty block at the size.
  const uint64_t block = static_cast<uint64_t>(seen.st_blksize);
  std::string data(block, '\0');
  data.replace(0, 3, "abc");
  // The file ends in a hole, so no data block shows where it stops. The empty block at 1048576
  // carries the size.
  EXPECT_EQ(sink.chunks[1].payload, SparseBlock(65536, data) + SparseBlock(1 << 20, ""));
  // It restores with its holes.
  Source source({sink.chunks.begin(), sink.chunks.end()});
  ASSERT_THAT(PosixRestoreFile(dir_.get(), dir_->GetFullPath(), u"restored", RestoreContext{&source, nullptr, 0}),
              IsSuccess());
  struct stat restored;
  ASSERT_EQ(stat((folder_ + "/restored").c_str(), &restored), 0);
  EXPECT_EQ(restored.st_size, 1 << 20);
  // The copy may take one file system block more than the original. A filled hole would take far
  // more.
  EXPECT_LE(restored.st_blocks, seen.st_blocks + static_cast<blkcnt_t>(block / 512));
  std::string expected(1 << 20, '\0');
  expected.replace(65536, 3, "abc");
  EXPECT_EQ(TestSupport::ReadWholeFile(folder_ + "/restored"), expected);
}

}  // namespace
