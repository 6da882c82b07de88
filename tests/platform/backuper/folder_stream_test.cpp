// The folder stream file: its byte layout, a restore of what the writer made, and streams that
// break the form or would lead a restore out of its folder.
#include "platform/backuper/folder_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/file/unix/posix_backup.h"
#include "core/file/unix/posix_dir.h"
#include "tests/platform/backuper/folder_tree.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace {

using TestSupport::HasCode;
using TestSupport::IsSuccess;

// Least significant byte first, so Le(1000, 8) is e8 03 followed by six zeros. `bytes` may be at
// most 8, since a shift by 64 or more is undefined for a 64-bit value. A signed argument is
// converted to its two's complement, which keeps its low bytes.
std::string Le(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

// An entry record of `path` (ASCII) with the given raw chunk bytes and its end.
std::string EntryBytes(const std::string& path, const std::string& chunks) {
  // The length counts UTF-16 units, not bytes, and each ASCII character becomes its own byte and a
  // zero high byte. EntryBytes("f", "") is therefore 01, 01 00 00 00, 66 00 and the closing 00,
  // eight bytes in all.
  std::string out = "\x01" + Le(path.size(), 4);
  for (char c : path) out += std::string(1, c) + std::string(1, '\0');
  // The zero stands where the next chunk's type would be, which is how a reader knows that the
  // entry has no more chunks. It is built with std::string(1, '\0') because a "\0" literal would
  // be added as an empty string.
  return out + chunks + std::string(1, '\0');
}

// A chunk is its type in one byte, its payload size in eight and then the payload. The size always
// matches the payload here, so a test that needs a wrong size has to put its bytes together by
// hand.
std::string Chunk(uint8_t type, const std::string& payload) {
  return std::string(1, static_cast<char>(type)) + Le(payload.size(), 8) + payload;
}

// The trailer is a zero byte, in the place where an entry would start with 01, and the number of
// entries in eight bytes. The count is taken from `entries`, so this helper alone can't make a
// stream whose count is wrong.
std::string Stream(const std::vector<std::string>& entries) {
  std::string out = "FOLDSTR1";
  for (const std::string& entry : entries) out += entry;
  return out + std::string(1, '\0') + Le(entries.size(), 8);
}

// Each test gets a scratch folder named after itself, so tests don't meet each other's files.
// SetUp makes the empty restore target but not the stream, which is only a path until a test
// writes it.
class FolderStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TestSupport::FreshScratchFolder("folder_stream_" + name);
    ASSERT_FALSE(folder_.empty());
    stream_ = folder_ + "/stream";
    target_ = folder_ + "/target";
    ASSERT_EQ(mkdir(target_.c_str(), 0700), 0);
  }

  // One entry to write: its path in the stream, and the folder and name it is backed up from.
  struct Source {
    // `path` and `name` are separate so that a test can store a file under a path it never had on
    // disk, as the link test does when it stores `x` as `l/x`.
    std::u16string path;
    std::string folder;
    std::u16string name;
  };

  // Writes the stream of `entries` with the writer and returns its bytes.
  std::string Write(const std::vector<Source>& entries) {
    // O_TRUNC matters because a test may call this several times on the same stream_, and the tail
    // of a longer earlier stream would otherwise stay behind the new one.
    const int fd = open(stream_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    {
      // The inner scope ends the writer's life before the descriptor it was given is closed.
      FolderStream::StreamWriter writer(fd);
      EXPECT_THAT(writer.Begin(), IsSuccess());
      for (const Source& source : entries) {
        posix_dir dir(source.folder);
        EXPECT_THAT(writer.BeginEntry(source.path), IsSuccess());
        std::unique_ptr<i_dir::iterator> entry(dir.GetIterator(source.name.c_str()));
        EXPECT_NE(entry, nullptr);
        // The checks in this function are EXPECT ones because a fatal ASSERT can't be used in a
        // function that returns a value. The null check therefore has to leave the loop itself,
        // before `entry` is dereferenced.
        if (entry == nullptr) break;
        std::unique_ptr<file_identifier> identifier(entry->GetIdentifier());
        // The backup engine gets the writer through the context and makes the entry's chunks on
        // it, so this call must stand between BeginEntry and EndEntry.
        EXPECT_THAT(PosixBackupFile(&dir, identifier.get(), BackupContext{&writer, nullptr, 0}), IsSuccess());
        EXPECT_THAT(writer.EndEntry(), IsSuccess());
      }
      EXPECT_THAT(writer.Finish(), IsSuccess());
    }
    close(fd);
    return TestSupport::ReadWholeFile(stream_);
  }

  std::string folder_;
  std::string stream_;
  std::string target_;
};

TEST_F(FolderStreamTest, TheWriterLaysOutMagicEntriesChunksAndTheCount) {
  const int fd = open(stream_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  {
    FolderStream::StreamWriter writer(fd);
    ASSERT_THAT(writer.Begin(), IsSuccess());
    ASSERT_THAT(writer.BeginEntry(u"a\u00e9"), IsSuccess());
    {
      // Two buffers go into one chunk, and the expected bytes hold a single size of 3 (2 + 1).
      // This shows that the size covers everything submitted and not each buffer. The scope
      // destroys the chunk before EndEntry closes the entry.
      std::unique_ptr<ChunkWriter> chunk = writer.NewChunk(4);
      ASSERT_NE(chunk, nullptr);
      for (const char* part : {"xy", "z"}) {
        std::unique_ptr<raw_data> buffer = chunk->AllocateBuffer(2);
        buffer->size = std::strlen(part);
        std::memcpy(buffer->Payload(), part, buffer->size);
        chunk->Submit(buffer);
      }
    }
    ASSERT_THAT(writer.EndEntry(), IsSuccess());
    ASSERT_THAT(writer.Finish(), IsSuccess());
  }
  close(fd);
  // The length is given because the bytes hold zeros, at the first of which a plain C string would
  // end. It adds up as magic 8, entry head 1 + 4 + 4, chunk 1 + 8 + 3, entry end 1 and trailer 1 +
  // 8. The literals are split before letters such as "a" because a hex escape would take in a
  // following hex digit.
  const std::string expected("FOLDSTR1"
                             "\x01\x02\x00\x00\x00" "a\x00\xe9\x00"
                             "\x04\x03\x00\x00\x00\x00\x00\x00\x00" "xyz"
                             "\x00"
                             "\x00\x01\x00\x00\x00\x00\x00\x00\x00",
                             8 + 9 + 12 + 1 + 9);
  EXPECT_EQ(TestSupport::ReadWholeFile(stream_), expected);
}

TEST_F(FolderStreamTest, AStreamOfNoEntriesRestoresNothing) {
  // With no entries the stream is only the magic and the trailer with a count of 0, which is a
  // valid stream and not a cut one.
  ASSERT_TRUE(TestSupport::WriteWholeFile(stream_, Stream({})));
  EXPECT_THAT(FolderStream::RestoreFolderStream(stream_, target_), IsSuccess());
  EXPECT_TRUE(BackuperTest::Names(target_).empty());
  EXPECT_THAT(FolderStream::VerifyFolderStream(stream_), IsSuccess());
}

TEST_F(FolderStreamTest, EveryCutOfAGoodStreamFailsAsMalformed) {
  // The tree is a folder and a file in it, so the cuts fall in the magic, in both entry heads, in
  // chunks, between entries and in the trailer.
  const std::string source = folder_ + "/source";
  ASSERT_EQ(mkdir(source.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((source + "/d").c_str(), 0700), 0);
  ASSERT_TRUE(TestSupport::WriteWholeFile(source + "/d/f", "content"));
  const std::string whole = Write({{u"d", source, u"d"}, {u"d/f", source + "/d", u"f"}});
  // The whole stream has to pass first. Otherwise the failures below could come from a bad stream
  // rather than from the cut.
  ASSERT_THAT(FolderStream::RestoreFolderStream(stream_, target_), IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(target_ + "/d/f"), "content");
  EXPECT_THAT(FolderStream::VerifyFolderStream(stream_), IsSuccess());

  // The loop starts with an empty file and stops one byte short of the whole. Even a cut exactly
  // between two entries must fail, because the closing zero byte and the count are then absent.
  for (size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    // Each cut restores into a folder of its own, since a cut late in the stream may leave entries
    // behind that the next restore would run into.
    const std::string target = folder_ + "/cut" + std::to_string(size);
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    ASSERT_TRUE(TestSupport::WriteWholeFile(stream_, whole.substr(0, size)));
    EXPECT_THAT(FolderStream::RestoreFolderStream(stream_, target), HasCode(FolderStream::kMalformedCode));
    EXPECT_THAT(FolderStream::VerifyFolderStream(stream_), HasCode(FolderStream::kMalformedCode));
  }
}

TEST_F(FolderStreamTest, BrokenFormsAreRefusedAndMakeNothing) {
  // A well-formed entry of 20 bytes: 7 for the head, 12 for the chunk and 1 for the end. Several
  // cases below build on it, so that only the named defect is wrong in them.
  const std::string file = EntryBytes("f", Chunk(4, "abc"));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Some cases are cut by hand. The chunk that is too long drops the last of the 8 bytes of an
  // empty entry, its end, and adds a chunk that claims 1000 bytes where 3 follow. The differing
  // count keeps the magic and the one entry, 8 + 20 bytes, and puts a trailer with a count of 2
  // behind them. The path of 4097 units has no path bytes after its length.
  const Case cases[] = {
      {"another magic", "FOLDSTR2" + file + std::string(1, '\0') + Le(1, 8)},
      {"an unknown record kind", "FOLDSTR1\x02"},
      {"an empty path", Stream({EntryBytes("", Chunk(4, "abc"))})},
      {"a path of 4097 units", "FOLDSTR1\x01" + Le(4097, 4)},
      {"a name ..", Stream({EntryBytes("..", Chunk(4, "abc"))})},
      {"a name .", Stream({EntryBytes(".", Chunk(4, "abc"))})},
      {"an empty name inside", Stream({EntryBytes("a//f", Chunk(4, "abc"))})},
      {"a leading slash", Stream({EntryBytes("/f", Chunk(4, "abc"))})},
      {"a parent never restored", Stream({EntryBytes("d/f", Chunk(4, "abc"))})},
      {"a parent that is a file", Stream({file, EntryBytes("f/g", Chunk(4, "abc"))})},
      {"a chunk longer than the file", "FOLDSTR1" + EntryBytes("f", "").substr(0, 7) + "\x04" + Le(1000, 8) + "abc"},
      {"a count that differs", Stream({file}).substr(0, 8 + file.size()) + std::string(1, '\0') + Le(2, 8)},
      {"bytes after the end", Stream({}) + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The index of the case names its target. `c` has to be a reference for this, since the
    // address of a copy would not lie within `cases`.
    const std::string target = folder_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    ASSERT_TRUE(TestSupport::WriteWholeFile(stream_, c.bytes));
    EXPECT_THAT(FolderStream::RestoreFolderStream(stream_, target), HasCode(FolderStream::kMalformedCode));
    // The check has no target folder, yet it must refuse the same streams, including those whose
    // fault lies in how entries relate, such as a parent that is a file.
    EXPECT_THAT(FolderStream::VerifyFolderStream(stream_), HasCode(FolderStream::kMalformedCode));
    // Only the first entry of "a parent that is a file" and "a count that differs" is made.
    for (const std::string& name : BackuperTest::Names(target)) EXPECT_EQ(name, "f");
  }
}

TEST_F(FolderStreamTest, AnEntryUnderARestoredLinkIsRefusedAndNothingLandsOutside) {
  const std::string source = folder_ + "/source";
  const std::string outside = folder_ + "/outside";
  ASSERT_EQ(mkdir(source.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  // The link leads to a real, writable folder. A restore that followed it would succeed in
  // creating `outside/x`, so the refusal can't be mistaken for a dangling link.
  ASSERT_EQ(symlink(outside.c_str(), (source + "/l").c_str()), 0);
  ASSERT_TRUE(TestSupport::WriteWholeFile(source + "/x", "escaped"));
  ASSERT_EQ(mkdir((source + "/d").c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::vector<Source> entries;
    bool malformed;  // else any failure: the folder over the link may fail first
  };
  // The second case stores the folder `d` under the path `l`. It tries whether a folder entry of
  // the same name can make `l` pass as a parent that this restore made, while a link still stands
  // on disk.
  const Case cases[] = {
      {"the link, then a file under its name", {{u"l", source, u"l"}, {u"l/x", source, u"x"}}, true},
      {"the link, a folder of its name, then a file under it",
       {{u"l", source, u"l"}, {u"l", source, u"d"}, {u"l/x", source, u"x"}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = folder_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    // Only the file that this leaves at stream_ matters here. The engine backs up real entries, so
    // the link's chunks have the form that the writer gives them.
    Write(c.entries);
    const Common::Error result = FolderStream::RestoreFolderStream(stream_, target);
    EXPECT_TRUE(result.IsFailure());
    const Common::Error checked = FolderStream::VerifyFolderStream(stream_);
    EXPECT_TRUE(checked.IsFailure());
    if (c.malformed) {
      EXPECT_THAT(result, HasCode(FolderStream::kMalformedCode));
      EXPECT_THAT(checked, HasCode(FolderStream::kMalformedCode));
    }
    // The link itself is restored and stays a link, so the failure comes from what follows it. The
    // empty `outside` then shows that nothing was written through it.
    EXPECT_THAT(BackuperTest::Names(target), testing::ElementsAre("l"));
    EXPECT_TRUE(BackuperTest::Names(outside).empty());
  }
}

// Cancels once `cancel_after` progress calls have come; counts the bytes they tell of.
class CancelAfter final : public OperationCallback {
 public:
  explicit CancelAfter(int cancel_after) : left_(cancel_after) {}
  void Progress(uint64_t bytes) override {
    bytes_ += bytes;
    --left_;
  }
  // Zero or less means cancelled, so a limit of 0 cancels before any progress has come. Later
  // Progress calls only take left_ further down, so a cancel is never taken back.
  bool IsCancelled() override { return left_ <= 0; }
  uint32_t AskOnError(const Common::Error&, const char16_t*) override { return 0; }
  uint64_t Bytes() const { return bytes_; }

 private:
  int left_;
  uint64_t bytes_ = 0;
};

TEST_F(FolderStreamTest, ACancelStopsTheRestoreBeforeTheNextEntryOrBlock) {
  // Four blocks of the restore engine (16 KiB each), then a second entry.
  const std::string big(4 * 16384, 'b');
  ASSERT_TRUE(TestSupport::WriteWholeFile(
      stream_, Stream({EntryBytes("big", Chunk(4, big)), EntryBytes("later", Chunk(4, "later"))})));
  struct Case {
    const char* what;
    int cancel_after;  // progress calls
    std::vector<uint32_t> codes;  // the result's chain; a cancelled entry is removed
    std::vector<std::string> made;
    uint64_t bytes;
  };
  // The first entry is 4 blocks of 16384 bytes. With a limit of 4, all 65536 bytes are reported,
  // but the cancel still falls within that entry, so it is removed and 0x4001a wraps 0x4000f. With
  // a limit of 0 no entry has begun, so 0x4000f stands alone. The uncancelled run adds the 5 bytes
  // of "later", 65541 in all.
  const Case cases[] = {
      {"before the start", 0, {0x4000f}, {}, 0},
      {"after the first block", 1, {0x4001a, 0x4000f}, {}, 16384},
      {"after the last block of the first entry", 4, {0x4001a, 0x4000f}, {}, 4 * 16384},
      {"never", 1000, {}, {"big", "later"}, 4 * 16384 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = folder_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    CancelAfter callback(c.cancel_after);
    const Common::Error result = FolderStream::RestoreFolderStream(stream_, target, &callback);
    std::vector<uint32_t> codes;
    // The walk goes from the outermost error down through its reasons and ends at the first that
    // is no failure. A success thus gives an empty list, which is what the uncancelled case
    // expects.
    for (Common::Error link = result; link.IsFailure(); link = link.GetReason()) codes.push_back(link.GetCode());
    EXPECT_EQ(codes, c.codes);
    if (c.codes.empty()) {
      EXPECT_EQ(TestSupport::ReadWholeFile(target + "/big"), big);
    }
    EXPECT_EQ(BackuperTest::Names(target), c.made);
    EXPECT_EQ(callback.Bytes(), c.bytes);
    // A check stops alike.
    CancelAfter check_callback(c.cancel_after);
    // The check gets its own callback because the restore has already used up the count of the
    // first one.
    std::vector<uint32_t> check_codes;
    for (Common::Error link = FolderStream::VerifyFolderStream(stream_, &check_callback); link.IsFailure();
         link = link.GetReason()) {
      check_codes.push_back(link.GetCode());
    }
    EXPECT_EQ(check_codes, c.codes);
    // The check reports the same number of bytes as the restore although it is given no target, so
    // a caller can use one progress total for both.
    EXPECT_EQ(check_callback.Bytes(), c.bytes);
  }
}

TEST_F(FolderStreamTest, AStreamThatIsNoRegularFileIsRefused) {
  EXPECT_THAT(FolderStream::RestoreFolderStream(folder_ + "/missing", target_), HasCode(0x40007u));
  EXPECT_THAT(FolderStream::RestoreFolderStream(target_, target_), HasCode(0x4000du));
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/real", Stream({})));
  // The link leads to a valid stream, so the link itself is the only ground for the refusal. The
  // code is the one that a missing file gives, while a folder gives another.
  ASSERT_EQ(symlink((folder_ + "/real").c_str(), stream_.c_str()), 0);
  EXPECT_THAT(FolderStream::RestoreFolderStream(stream_, target_), HasCode(0x40007u));
  EXPECT_THAT(FolderStream::VerifyFolderStream(folder_ + "/missing"), HasCode(0x40007u));
  EXPECT_THAT(FolderStream::VerifyFolderStream(target_), HasCode(0x4000du));
  EXPECT_THAT(FolderStream::VerifyFolderStream(stream_), HasCode(0x40007u));
}

// The check reads what the index leaves alone: a content chunk whose framed stream is longer
// than the chunk, a record of a kind that differs from the entry made, an entry twice. Each
// fails the check as it fails the restore, where reading the index alone passes.
TEST_F(FolderStreamTest, TheCheckFailsOnWhatTheRestoreEngineRefusesAsTheRestoreDoes) {
  // The frame's header is 20 bytes, and its eight-byte field announces 100 bytes of data where
  // only "abc" follows. The chunk around it gives its own size correctly as 23, so the chunk layer
  // finds nothing wrong.
  const std::string framed = Le(1, 4) + Le(0, 4) + Le(100, 8) + Le(0, 4) + "abc";
  // The first field is the length of the whole record: five words of 4 bytes, then five of 2
  // bytes, makes 30. The mode 0120777 is that of a symbolic link, and its target is a count of 3
  // units, `a/f` and a closing zero. The ids are those of the test process, since giving a file to
  // another owner takes privilege.
  const std::string record_link = Le(30, 4) + Le(5, 4) + Le(getuid(), 4) + Le(getgid(), 4) + Le(0120777, 4) +
                                  Le(3, 2) + Le('a', 2) + Le('/', 2) + Le('f', 2) + Le(0, 2);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint32_t> codes;
  };
  // Each chain starts with 0x4001a for the entry, and the second code tells the cause. The three
  // entries fail in different places: in the content chunk, where the record meets the file that
  // the content made, and where the second link finds its name taken.
  const Case cases[] = {
      {"a framed stream longer than its chunk", Stream({EntryBytes("f", Chunk(2, framed))}), {0x4001a, 0x40002}},
      {"content, then a record of a link", Stream({EntryBytes("f", Chunk(4, "x") + Chunk(6, record_link))}),
       {0x4001a, 0x4000d}},
      {"a link twice", Stream({EntryBytes("l", Chunk(6, record_link)), EntryBytes("l", Chunk(6, record_link))}),
       {0x4001a, 0x40013}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = folder_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    ASSERT_TRUE(TestSupport::WriteWholeFile(stream_, c.bytes));
    uint64_t entries = 0;
    // This has to succeed, since it proves that the fault is out of reach of a reading of the
    // index alone. Without it, the failures below could come from the framing.
    EXPECT_THAT(FolderStream::CheckFolderStream(stream_, entries), IsSuccess());
    // The file layer's codes; on disk the POSIX reason may follow them.
    const auto chain = [&c](Common::Error error) {
      std::vector<uint32_t> codes;
      // The walk stops once it has as many codes as the case expects, so an extra system reason at
      // the end is ignored. A chain that is too short still differs from the expected one. The
      // error is taken by value because the loop steps through it.
      for (; error.IsFailure() && codes.size() < c.codes.size(); error = error.GetReason()) {
        codes.push_back(error.GetCode());
      }
      return codes;
    };
    EXPECT_EQ(chain(FolderStream::RestoreFolderStream(stream_, target)), c.codes);
    EXPECT_EQ(chain(FolderStream::VerifyFolderStream(stream_)), c.codes);
  }
}

// A stream as the writer made it before it wrote times of its own or hard links: a file with
// its attribute word, content, times in ms, record and attributes, a folder, a link.
TEST_F(FolderStreamTest, AStreamOfTheOldFormRestoresAsItDid) {
  // The length field is 20 here, as a record without a link target is just its five words. The
  // modes carry the type as well: 0100640 is a regular file and 040750 a folder.
  const std::string record_file = Le(20, 4) + Le(0, 4) + Le(getuid(), 4) + Le(getgid(), 4) + Le(0100640, 4);
  const std::string record_folder = Le(20, 4) + Le(128, 4) + Le(getuid(), 4) + Le(getgid(), 4) + Le(040750, 4);
  const std::string record_link = Le(30, 4) + Le(5, 4) + Le(getuid(), 4) + Le(getgid(), 4) + Le(0120777, 4) +
                                  Le(3, 2) + Le('a', 2) + Le('/', 2) + Le('f', 2) + Le(0, 2);
  // The folder comes before the file in it because an entry whose parent was not restored is
  // refused. Its attribute word 0x10 marks it as a folder, while the file and the link have 0.
  const std::string bytes =
      Stream({EntryBytes("a", Chunk(1, Le(0x10, 4)) + Chunk(6, record_folder) + Chunk(7, "")),
              EntryBytes("a/f", Chunk(1, Le(0, 4)) + Chunk(4, "old form") +
                                    Chunk(5, Le(1700000000123ULL, 8) + Le(0, 8)) + Chunk(6, record_file) +
                                    Chunk(7, "")),
              EntryBytes("l", Chunk(1, Le(0, 4)) + Chunk(6, record_link) + Chunk(7, ""))});
  ASSERT_TRUE(TestSupport::WriteWholeFile(stream_, bytes));
  uint64_t entries = 0;
  ASSERT_THAT(FolderStream::CheckFolderStream(stream_, entries), IsSuccess());
  EXPECT_EQ(entries, 3u);
  ASSERT_THAT(FolderStream::VerifyFolderStream(stream_), IsSuccess());
  ASSERT_THAT(FolderStream::RestoreFolderStream(stream_, target_), IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(target_ + "/a/f"), "old form");
  struct stat status;
  ASSERT_EQ(lstat((target_ + "/a/f").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // The stored time is 1700000000123 ms, which splits into 1700000000 s and 123 ms, or 123000000
  // ns. Losing the milliseconds or mixing up the units would show here.
  EXPECT_EQ(status.st_mtim.tv_sec, 1700000000);
  EXPECT_EQ(status.st_mtim.tv_nsec, 123000000);
  ASSERT_EQ(lstat((target_ + "/a").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0750u);
  // readlink writes no closing zero. The zeroed buffer, longer than the target, supplies it for
  // the string comparison below.
  char target[16] = {};
  ASSERT_EQ(readlink((target_ + "/l").c_str(), target, sizeof target), 3);
  EXPECT_STREQ(target, "a/f");
}

TEST_F(FolderStreamTest, TheWriterLaysOutTimesAndHardLinksAsChunksOfItsOwn) {
  const int fd = open(stream_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  {
    FolderStream::StreamWriter writer(fd);
    ASSERT_THAT(writer.Begin(), IsSuccess());
    ASSERT_THAT(writer.BeginEntry(u"f"), IsSuccess());
    struct stat status {};
    // The values are chosen to show the layout. The bytes of 0x0102030405 all differ, so a wrong
    // byte order shows. 999999999 is the largest valid nanosecond count, and -2 is a time before
    // 1970, which must keep its sign across all eight bytes.
    status.st_mtim = {0x0102030405, 999999999};
    status.st_atim = {-2, 7};
    ASSERT_THAT(writer.EntryTimes(status), IsSuccess());
    ASSERT_THAT(writer.EndEntry(), IsSuccess());
    ASSERT_THAT(writer.BeginEntry(u"g"), IsSuccess());
    ASSERT_THAT(writer.HardLink(u"f"), IsSuccess());
    ASSERT_THAT(writer.EndEntry(), IsSuccess());
    ASSERT_THAT(writer.Finish(), IsSuccess());
  }
  close(fd);
  // The times chunk 0x80 has 0x18 = 24 bytes: seconds in 8 and nanoseconds in 4, for the
  // modification time first and then the access time. The hard link chunk 0x81 has 6 bytes, a
  // 4-byte unit count and the one unit of `f`. The parts add up to 81 bytes.
  const std::string expected("FOLDSTR1"
                             "\x01\x01\x00\x00\x00" "f\x00"
                             "\x80\x18\x00\x00\x00\x00\x00\x00\x00"
                             "\x05\x04\x03\x02\x01\x00\x00\x00" "\xff\xc9\x9a\x3b"
                             "\xfe\xff\xff\xff\xff\xff\xff\xff" "\x07\x00\x00\x00"
                             "\x00"
                             "\x01\x01\x00\x00\x00" "g\x00"
                             "\x81\x06\x00\x00\x00\x00\x00\x00\x00" "\x01\x00\x00\x00" "f\x00"
                             "\x00"
                             "\x00\x02\x00\x00\x00\x00\x00\x00\x00",
                             8 + 7 + 9 + 24 + 1 + 7 + 9 + 6 + 1 + 9);
  EXPECT_EQ(TestSupport::ReadWholeFile(stream_), expected);
}

TEST_F(FolderStreamTest, TimesAndHardLinksOfTheStreamAreRestored) {
  // Modification time first, then access time, with four different values, so that swapped fields
  // can't pass.
  const std::string times = Le(1500000000, 8) + Le(123456789, 4) + Le(1400000000, 8) + Le(1, 4);
  // The folder's times come in the stream before the file that is made in it. Making that file
  // changes the folder's modification time, so the restore has to set folder times after their
  // contents. The link's path is given with its length of 6 because its units hold zero bytes.
  ASSERT_TRUE(TestSupport::WriteWholeFile(
      stream_, Stream({EntryBytes("d", Chunk(1, Le(0x10, 4)) + Chunk(0x80, times)),
                       EntryBytes("d/f", Chunk(4, "shared") + Chunk(0x80, times)),
                       EntryBytes("g", Chunk(0x81, Le(3, 4) + std::string("d\0/\0f\0", 6)))})));
  uint64_t entries = 0;
  ASSERT_THAT(FolderStream::CheckFolderStream(stream_, entries), IsSuccess());
  EXPECT_EQ(entries, 3u);
  ASSERT_THAT(FolderStream::RestoreFolderStream(stream_, target_), IsSuccess());
  struct stat file;
  struct stat link;
  struct stat folder;
  // The status is taken before anything reads the file, since a read may move the access time on.
  ASSERT_EQ(lstat((target_ + "/d/f").c_str(), &file), 0);
  ASSERT_EQ(lstat((target_ + "/g").c_str(), &link), 0);
  ASSERT_EQ(lstat((target_ + "/d").c_str(), &folder), 0);
  // One inode with two names tells a real hard link from a second file of equal content, which
  // would have its own inode and a link count of 1.
  EXPECT_EQ(file.st_ino, link.st_ino);
  EXPECT_EQ(file.st_nlink, 2u);
  for (const struct stat* status : {&file, &folder}) {
    EXPECT_EQ(status->st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(status->st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(status->st_atim.tv_sec, 1400000000);
    EXPECT_EQ(status->st_atim.tv_nsec, 1);
  }
}

TEST_F(FolderStreamTest, AHardLinkOnlyEverLeadsToAFileThisRestoreMade) {
  const std::string outside = folder_ + "/outside";
  ASSERT_TRUE(TestSupport::WriteWholeFile(outside, "outside"));
  // Makes the hard link chunk as the writer does: the unit count, then the path in UTF-16. The
  // path is not checked, so the cases can name anything.
  const auto link_to = [](const std::string& path) {
    std::string units;
    for (char c : path) units += std::string(1, c) + std::string(1, '\0');
    return Chunk(0x81, Le(path.size(), 4) + units);
  };
  const std::string times = Le(1, 8) + Le(0, 4) + Le(1, 8) + Le(0, 4);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // A link may lead only to a regular file that an earlier entry of the same stream made, which is
  // why `f` after `g` is refused too. It must also be the only chunk of its entry, so other
  // content is tried both before and after it. The times cases go one past each limit: 25 bytes
  // where 24 are due, and 1000000000 ns, a full second.
  const Case cases[] = {
      {"a path never restored", Stream({EntryBytes("g", link_to("f"))})},
      {"a path of a later entry", Stream({EntryBytes("g", link_to("f")), EntryBytes("f", Chunk(4, "x"))})},
      {"its own path", Stream({EntryBytes("g", link_to("g"))})},
      {"a folder", Stream({EntryBytes("d", Chunk(1, Le(0x10, 4))), EntryBytes("g", link_to("d"))})},
      {"a path out of the target", Stream({EntryBytes("g", link_to("../outside"))})},
      {"a path of a link made", Stream({EntryBytes("l", Chunk(6, Le(26, 4) + Le(5, 4) + Le(getuid(), 4) +
                                                                     Le(getgid(), 4) + Le(0120777, 4) + Le(1, 2) +
                                                                     Le('f', 2) + Le(0, 2))),
                                        EntryBytes("g", link_to("l"))})},
      {"a hard link among other chunks", Stream({EntryBytes("f", Chunk(4, "x")),
                                                 EntryBytes("g", link_to("f") + Chunk(4, "y"))})},
      {"a hard link after another chunk", Stream({EntryBytes("f", Chunk(4, "x")),
                                                  EntryBytes("g", Chunk(4, "y") + link_to("f"))})},
      {"times of another size", Stream({EntryBytes("f", Chunk(0x80, times + "x"))})},
      {"times of a second or more of nanoseconds",
       Stream({EntryBytes("f", Chunk(0x80, Le(1, 8) + Le(1000000000, 4) + Le(1, 8) + Le(0, 4)))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = folder_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    ASSERT_TRUE(TestSupport::WriteWholeFile(stream_, c.bytes));
    EXPECT_THAT(FolderStream::RestoreFolderStream(stream_, target), HasCode(FolderStream::kMalformedCode));
    EXPECT_THAT(FolderStream::VerifyFolderStream(stream_), HasCode(FolderStream::kMalformedCode));
    // Some cases make entries before they fail, so whatever is left is walked. Folders are skipped
    // because their link count can grow with their subfolders. For everything else, more than 1
    // would mean that a refused link was made after all.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(target)) {
      struct stat status;
      ASSERT_EQ(lstat(entry.path().c_str(), &status), 0);
      if (!S_ISDIR(status.st_mode)) {
        EXPECT_EQ(status.st_nlink, 1u) << entry.path();
      }
    }
  }
  struct stat status;
  // From a target such as `folder_/4`, the path `../outside` names exactly this file. A link made
  // to it could raise its count without showing up under the target, so it is checked by itself.
  ASSERT_EQ(stat(outside.c_str(), &status), 0);
  EXPECT_EQ(status.st_nlink, 1u);
}

// The writer gathers a tree's chunks in its buffer: a small tree is one write, and a chunk
// longer than the buffer has its size put into the file once it left the buffer.
TEST_F(FolderStreamTest, TheWriterWritesThroughItsBuffer) {
  const std::string source = folder_ + "/source";
  ASSERT_EQ(mkdir(source.c_str(), 0700), 0);
  std::vector<Source> small;
  // The contents come to 30 * 4096 = 122880 bytes, and together with the entry heads and records
  // they must fit in one buffer for the expected single write. The letter changes from file to
  // file, so contents that land under a neighbour's name are noticed.
  for (int i = 0; i < 30; ++i) {
    const std::string name = "f" + std::to_string(i);
    ASSERT_TRUE(TestSupport::WriteWholeFile(source + "/" + name, std::string(4096, static_cast<char>('a' + i % 26))));
    small.push_back({Common::MakeU16String(name.c_str()), source, Common::MakeU16String(name.c_str())});
  }
  // Derived from the buffer size so that the case holds if that size changes. Two buffers fill up,
  // and the 1000 bytes beyond them leave a rest for Finish to write.
  const std::string big(FolderStream::kWriteBufferSize * 2 + 1000, 'b');
  ASSERT_TRUE(TestSupport::WriteWholeFile(source + "/big", big));
  struct Case {
    const char* what;
    std::vector<Source> entries;
    uint64_t writes;
  };
  const Case cases[] = {
      {"30 files of 4 KiB", small, 1},
      // Two full buffers, the content chunk's size once the chunk has left the buffer, and
      // the rest at the end.
      {"a file longer than the buffer", {{u"big", source, u"big"}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = open(stream_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
      // The writer is driven here directly and not through Write, because its count of writes has
      // to be read while it still exists.
      FolderStream::StreamWriter writer(fd);
      ASSERT_THAT(writer.Begin(), IsSuccess());
      for (const Source& entry : c.entries) {
        posix_dir dir(entry.folder);
        ASSERT_THAT(writer.BeginEntry(entry.path), IsSuccess());
        std::unique_ptr<i_dir::iterator> item(dir.GetIterator(entry.name.c_str()));
        ASSERT_NE(item, nullptr);
        std::unique_ptr<file_identifier> identifier(item->GetIdentifier());
        ASSERT_THAT(PosixBackupFile(&dir, identifier.get(), BackupContext{&writer, nullptr, 0}), IsSuccess());
        ASSERT_THAT(writer.EndEntry(), IsSuccess());
      }
      ASSERT_THAT(writer.Finish(), IsSuccess());
      // Read after Finish, since what is still in the buffer goes to the file there. Before it,
      // the small tree would not have been written at all.
      EXPECT_EQ(writer.Writes(), c.writes);
    }
    close(fd);
    const std::string target = folder_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    // Reading the stream back proves that the content size, put in after the chunk had left the
    // buffer, landed in the right place. A wrong size would make the reader look for the next
    // record at the wrong offset.
    ASSERT_THAT(FolderStream::RestoreFolderStream(stream_, target), IsSuccess());
    for (const Source& entry : c.entries) {
      const std::string name(entry.name.begin(), entry.name.end());  // ASCII
      EXPECT_EQ(TestSupport::ReadWholeFile(target + "/" + name), TestSupport::ReadWholeFile(source + "/" + name));
    }
  }
}

}  // namespace
