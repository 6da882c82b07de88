// File-system queries and control requests of the POSIX directory and file on real folders:
// drive sizes, type names, devices, times, sectors, raw ioctl, append mode, inode flags, holes,
// and the restore and backup requests.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "core/file/unix/file_system_type.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_file.h"
#include "tests/core/file/chunk_builders.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/system_call_fakes.h"

namespace {

using namespace ChunkBuilders;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

// The directory fills in name. It has no initialiser, so a test can put its own marks there first
// and see how far the writing goes.
struct TypeNameRequest {
  uint64_t tag = MakeRequestTag("GFST");
  char16_t name[16];
};

// path, major and minor are the answers. They start as null and zero, so an answer that was never
// written shows up in the checks.
struct DeviceRequest {
  uint64_t tag = MakeRequestTag("GSYP");
  uint64_t unused[2] = {};
  const char16_t* path = nullptr;
  uint32_t major = 0;
  uint32_t minor = 0;
};

// Both times are in milliseconds. The unused word stands between them, so the braced lists in the
// test must keep the order tag, name, modification, 0, access.
struct EntryTimesRequest {
  uint64_t tag = MakeRequestTag("STME");
  const char16_t* name;
  uint64_t modification;
  uint64_t unused;
  uint64_t access;
};

struct SectorRequest {
  uint64_t tag = MakeRequestTag("GSEC");
  int64_t sector = 0;
  uint64_t count = 0;
  // Starts at 9 because a served request sets it to 0 and a refused one leaves it alone. With 0
  // here the two could not be told apart.
  uint8_t unused = 9;
};

// The outcome of the system call comes back in result and error_number, apart from the error state
// of the file object.
struct RawControlRequest {
  uint64_t tag = MakeRequestTag("UIOC");
  uint32_t request = 0;
  uint32_t padding = 0;
  uint64_t argument = 0;
  int32_t result = 0;
  int32_t error_number = 0;
};

// The tag has no default because the same record serves both reading (GUFL) and writing (SUFL) the
// flags.
struct FlagsRequest {
  uint64_t tag;
  uint32_t flags = 0;
  uint32_t padding = 0;
};

struct TagOnly {
  uint64_t tag;
};

// offset and length are in bytes and have no defaults, so a request has to name its range.
struct RangeRequest {
  uint64_t tag = MakeRequestTag("SDAT");
  int64_t offset;
  int64_t length;
};

// Each test works in a folder named after itself, so the "f" that many of them create is never
// another test's file.
class PosixRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TestSupport::FreshScratchFolder("posix_requests_" + name);
    // A fatal failure in SetUp keeps the test body from running, so no test reaches dir_ while it
    // is still null.
    ASSERT_FALSE(folder_.empty());
    dir_ = std::make_unique<posix_dir>(folder_);
  }
  std::string folder_;
  std::unique_ptr<posix_dir> dir_;
};

TEST(FileSystemTypeName, NamesByTheLow32BitsOfTheMagic) {
  struct Case {
    uint64_t magic;
    const char* name;
  };
  // 0x1'0000'ef53 differs from 0xef53 only in bit 32 and must give the same name. An unknown
  // number gives an empty string, not a null pointer, which EXPECT_STREQ would tell apart.
  constexpr Case cases[] = {{0xef53, "ext2"},           {0x1'0000'ef53, "ext2"}, {0x9fa0, "procfs"},
                            {0x1021994, "tmpfs"},       {0x9123683e, "btrfs"},   {0xff534d42, "cifs"},
                            {0x958458f6, "hugetlbfs"},  {0x2f, "qnx4fs"},        {0x12345, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    EXPECT_STREQ(GetFileSystemTypeName(c.magic), c.name);
  }
}

TEST(PosixDirTypeName, IsUpperCasedWithItsTerminatingZero) {
  struct Case {
    const char* path;
    std::u16string name;
  };
  const Case cases[] = {{"/proc", u"PROCFS"}, {"/dev/shm", u"TMPFS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    posix_dir dir(c.path);
    TypeNameRequest request;
    // The marks make the end of the writing visible: whatever the directory does not touch is
    // still '#'.
    std::fill(std::begin(request.name), std::end(request.name), u'#');
    dir.IOCTL(&request);
    EXPECT_THAT(dir.error, IsSuccess());
    // Two units more than the name are compared. For "PROCFS" that is 8: six letters, the
    // terminating zero and one '#', so exactly one zero is written and nothing after it.
    EXPECT_EQ(std::u16string(request.name, c.name.size() + 2), c.name + u'\0' + u'#');
  }
  posix_dir missing("/no/such/folder");
  TypeNameRequest request;
  missing.IOCTL(&request);
  EXPECT_THAT(missing.error, HasCode(0x40011u));
}

// Neither "not" nor "yet" exists, so the request has to climb to folder_, whose device numbers
// stat gives for comparison.
TEST_F(PosixRequests, TheDeviceOfAMissingFolderIsItsNearestAncestors) {
  struct stat status;
  ASSERT_EQ(stat(folder_.c_str(), &status), 0);
  posix_dir missing(folder_ + "/not/yet");
  DeviceRequest request;
  missing.IOCTL(&request);
  EXPECT_THAT(missing.error, IsSuccess());
  EXPECT_EQ(request.major, major(status.st_dev));
  EXPECT_EQ(request.minor, minor(status.st_dev));
  // Fatal, because the lines below build strings from this pointer.
  ASSERT_NE(request.path, nullptr);
  EXPECT_EQ(request.path, missing.GetFullPath());
  // The last 8 units are compared. The path was given without a slash at its end, and the answer
  // carries one.
  EXPECT_EQ(std::u16string(request.path).substr(std::u16string(request.path).size() - 8), u"not/yet/");
  // A path that does not start at the root gets 0x4000e here, not the 0x40011 of a missing folder.
  posix_dir nowhere("relative");
  nowhere.IOCTL(&request);
  EXPECT_THAT(nowhere.error, HasCode(0x4000eu));
}

TEST_F(PosixRequests, EntryTimesAreMillisecondsAndLinksAreRefused) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/f", "abc"));
  // 1500 ms must arrive as 1 s and 500000000 ns, and 2250 ms as 2 s and 250000000 ns. The
  // fractions show that nothing is rounded to whole seconds.
  EntryTimesRequest request{MakeRequestTag("STME"), u"f", 1500, 0, 2250};
  dir_->IOCTL(&request);
  EXPECT_THAT(dir_->error, IsSuccess());
  struct stat status;
  ASSERT_EQ(stat((folder_ + "/f").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, 1);
  EXPECT_EQ(status.st_mtim.tv_nsec, 500000000);
  EXPECT_EQ(status.st_atim.tv_sec, 2);
  EXPECT_EQ(status.st_atim.tv_nsec, 250000000);

  ASSERT_EQ(symlink("f", (folder_ + "/l").c_str()), 0);
  // 9000 ms would show as 9 s. The stat of "f" afterwards still gives 1 s, so the link was refused
  // without touching the file it points to.
  EntryTimesRequest link{MakeRequestTag("STME"), u"l", 9000, 0, 9000};
  dir_->IOCTL(&link);
  EXPECT_THAT(dir_->error, HasCode(0x4000eu));
  ASSERT_EQ(stat((folder_ + "/f").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtim.tv_sec, 1);

  EntryTimesRequest missing{MakeRequestTag("STME"), u"gone", 1, 0, 1};
  dir_->IOCTL(&missing);
  EXPECT_THAT(dir_->error, HasCode(0x40011u));
}

TEST_F(PosixRequests, DriveSizesComeFromTheFileSystem) {
  uint64_t total = 1, free = 1, available = 1;
  dir_->GetDriveSize(&total, &free, &available);
  EXPECT_THAT(dir_->error, IsSuccess());
  EXPECT_GT(total, 0u);
  // Free space may exceed what is available, since a file system can hold blocks back for
  // privileged users. Hence the checks use "at least" and not equality.
  EXPECT_GE(total, free);
  EXPECT_GE(free, available);
  posix_dir missing(folder_ + "/missing");
  missing.GetDriveSize(&total, &free, &available);
  EXPECT_THAT(missing.error, HasCode(0x40011u));
  // The first call left a total above zero in these variables, so a zero sum shows that a failed
  // query clears the outputs instead of leaving old sizes in them.
  EXPECT_EQ(total + free + available, 0u);
}

// A tag that neither class knows ends in 0x4000e for the directory as well as for the file.
TEST_F(PosixRequests, UnknownTagsGetTheDefaults) {
  TagOnly request{MakeRequestTag("XXXX")};
  dir_->IOCTL(&request);
  EXPECT_THAT(dir_->error, HasCode(0x4000eu));
  std::unique_ptr<rio_file> file(dir_->Create(u"f", true, nullptr));
  ASSERT_NE(file, nullptr);
  file->IOCTL(&request);
  EXPECT_THAT(file->error, HasCode(0x4000eu));
}

// The request itself is carried out, so file->error stays a success although the kernel said no. A
// caller must look at result and error_number to learn of it.
TEST_F(PosixRequests, ARejectedRawRequestReportsInTheRecordOnly) {
  std::unique_ptr<rio_file> file(dir_->Create(u"f", true, nullptr));
  ASSERT_NE(file, nullptr);
  RawControlRequest request;
  request.request = TIOCGWINSZ;  // a terminal request on a regular file
  file->IOCTL(&request);
  EXPECT_EQ(request.result, -1);
  EXPECT_EQ(request.error_number, ENOTTY);
  EXPECT_THAT(file->error, IsSuccess());
}

TEST_F(PosixRequests, AppendModeWritesAtTheEnd) {
  std::unique_ptr<rio_file> file(dir_->Create(u"f", true, nullptr));
  ASSERT_NE(file, nullptr);
  Write(*file, "abc", 3);
  TagOnly request{MakeRequestTag("SAMI")};
  file->IOCTL(&request);
  EXPECT_THAT(file->error, IsSuccess());
  // Moves back to the start on purpose: without append mode the next two bytes would overwrite
  // "ab" and leave "dec" instead of "abcde".
  file->Seek(0);
  Write(*file, "de", 2);
  EXPECT_EQ(TestSupport::ReadWholeFile(folder_ + "/f"), "abcde");
}

TEST_F(PosixRequests, PunchedRangesBecomeHolesAndTheirSectorsAreNone) {
  constexpr off_t kMiB = 1 << 20;
  // The file is filled with real bytes, so that the hole found later can only come from the
  // request.
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/f", std::string(2 * kMiB, 'd')));
  std::unique_ptr<rio_file> file(dir_->OpenFileForUpdate(u"f", true));
  ASSERT_NE(file, nullptr);
  RangeRequest punch{MakeRequestTag("SDAT"), 0, kMiB};
  file->IOCTL(&punch);
  ASSERT_THAT(file->error, IsSuccess());
  // A second descriptor has its own position, so these lseek calls do not move the one that file
  // reads its sector from.
  const int fd = open((folder_ + "/f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The first data now begins at 1 MiB while the end stays at 2 MiB: the range was emptied without
  // shortening the file.
  EXPECT_EQ(lseek(fd, 0, SEEK_DATA), kMiB);
  EXPECT_EQ(lseek(fd, 0, SEEK_END), 2 * kMiB);
  close(fd);

  file->Seek(4096 + 1024);
  SectorRequest hole;
  file->IOCTL(&hole);
  // Asking for the block map needs privileges and a file system that supports it, so a failure
  // here skips the rest instead of failing the test.
  if (file->error.IsFailure()) GTEST_SKIP() << "block mapping is not available here";
  int block_size = 0;
  ASSERT_EQ(ioctl(dynamic_cast<posix_file*>(file.get())->GetDescriptor(), FIGETBSZ, &block_size), 0);
  const uint64_t sectors = static_cast<uint64_t>(block_size) / 512;
  EXPECT_EQ(hole.sector, -1);
  // count runs from the position to the end of its block. With 4096-byte blocks there are 8
  // sectors a block, 10 % 8 is 2, and 6 remain. With 1024-byte blocks 10 % 2 is 0 and both remain.
  EXPECT_EQ(hole.count, sectors - 10 % sectors);  // 5120 bytes in: sector 10
  EXPECT_EQ(hole.unused, 0);
  // This position starts a block, so the whole block is counted.
  file->Seek(kMiB);
  SectorRequest data;
  file->IOCTL(&data);
  EXPECT_THAT(file->error, IsSuccess());
  EXPECT_GT(data.sector, 0);
  EXPECT_EQ(data.count, sectors);
}

// Both system calls are replaced, so the arithmetic can be checked for block sizes and block
// numbers that the real disk need not have.
TEST_F(PosixRequests, SectorsAreCountedInBlocksOfTheReportedSize) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(folder_ + "/f", std::string(8192, 'd')));
  struct Case {
    int block_size;
    off_t position;
    int physical;  // what the block map answers
    uint32_t code;
    int expected_block;  // what the block map is asked
    int64_t sector;
    uint64_t count;
  };
  // For {4096, 5632, 100}: position 5632 is sector 11, a block has 8 sectors, so the map is asked
  // for block 1 with 3 sectors over. The answer is 100 * 8 + 3 = 803, and 8 - 3 = 5 sectors are
  // left. A block size below 512 would make the sectors per block 0, so it is refused before any
  // division.
  constexpr Case cases[] = {
      {0, 5120, 7, 0x4000e, 0, 0, 0},      // blocks below one sector: refused, outputs untouched
      {256, 5120, 7, 0x4000e, 0, 0, 0},
      {511, 5120, 7, 0x4000e, 0, 0, 0},
      {512, 5120, 7, 0, 10, 7, 1},         // sector 10 is block 10
      {4096, 5632, 100, 0, 1, 803, 5},     // sector 11 is block 1, 3 sectors in
      {4096, 5632, 0, 0, 1, -1, 5},        // a hole
      {1024, 511, 9, 0, 0, 18, 2},         // sector 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block_size);
    SCOPED_TRACE(c.position);
    std::unique_ptr<rio_file> file(dir_->OpenFileForUpdate(u"f", true));
    ASSERT_NE(file, nullptr);
    file->Seek(c.position);
    // The fakes are made anew in each round, so their call counts belong to one case only.
    TestSupport::FakeIoctl block_size(FIGETBSZ, c.block_size);
    TestSupport::FakeIoctl block_map(FIBMAP, c.physical);
    SectorRequest request;
    file->IOCTL(&request);
    EXPECT_EQ(block_size.Calls(), 1);
    if (c.code != 0) {
      EXPECT_THAT(file->error, HasCode(c.code));
      // The refusal comes before the block map is asked, and the record keeps its initial values,
      // the 9 included.
      EXPECT_EQ(block_map.Calls(), 0);
      EXPECT_EQ(request.sector, 0);
      EXPECT_EQ(request.count, 0u);
      EXPECT_EQ(request.unused, 9);
      continue;
    }
    EXPECT_THAT(file->error, IsSuccess());
    EXPECT_EQ(block_map.Calls(), 1);
    // FIBMAP takes the file's block number and returns the disk's in the same integer. LastFound
    // tells what stood there on the way in.
    EXPECT_EQ(block_map.LastFound(), c.expected_block);
    EXPECT_EQ(request.sector, c.sector);
    EXPECT_EQ(request.count, c.count);
    EXPECT_EQ(request.unused, 0);
  }
}

TEST_F(PosixRequests, InodeFlagsAreReadAndWritten) {
  std::unique_ptr<rio_file> file(dir_->Create(u"f", true, nullptr));
  ASSERT_NE(file, nullptr);
  const int descriptor = dynamic_cast<posix_file*>(file.get())->GetDescriptor();
  int original = 0;
  // The kernel is asked directly first. That gives the value to compare with and to put back, and
  // shows whether the file system has such flags at all.
  if (ioctl(descriptor, FS_IOC_GETFLAGS, &original) != 0) {
    GTEST_SKIP() << "the scratch file system keeps no inode flags: " << std::strerror(errno);
  }
  FlagsRequest get{MakeRequestTag("GUFL")};
  file->IOCTL(&get);
  EXPECT_THAT(file->error, IsSuccess());
  EXPECT_EQ(get.flags, static_cast<uint32_t>(original));

  // Writing replaces the whole set, so the new flag is added to the flags already there. Sending
  // FS_NODUMP_FL alone would ask for the others to be cleared.
  FlagsRequest set{MakeRequestTag("SUFL"), static_cast<uint32_t>(original) | FS_NODUMP_FL};
  file->IOCTL(&set);
  ASSERT_THAT(file->error, IsSuccess());
  int now = 0;
  ASSERT_EQ(ioctl(descriptor, FS_IOC_GETFLAGS, &now), 0);
  EXPECT_EQ(now, original | FS_NODUMP_FL);
  FlagsRequest again{MakeRequestTag("GUFL")};
  file->IOCTL(&again);
  EXPECT_EQ(again.flags, static_cast<uint32_t>(original) | FS_NODUMP_FL);

  FlagsRequest clear{MakeRequestTag("SUFL"), static_cast<uint32_t>(original)};
  file->IOCTL(&clear);
  EXPECT_THAT(file->error, IsSuccess());
  ASSERT_EQ(ioctl(descriptor, FS_IOC_GETFLAGS, &now), 0);
  EXPECT_EQ(now, original);

  // /proc keeps no inode flags: ENOTTY leaves the write failure unmapped.
  posix_dir proc("/proc/self");
  std::unique_ptr<i_file> status(proc.OpenFile(u"status", true));
  ASSERT_NE(status, nullptr);
  // The odd starting value shows that a refused read leaves flags as the caller had them.
  FlagsRequest refused{MakeRequestTag("GUFL"), 0x5a5a};
  status->IOCTL(&refused);
  EXPECT_THAT(status->error, HasCode(0x40003u));
  EXPECT_EQ(refused.flags, 0x5a5au);
}

TEST_F(PosixRequests, RestoreAndBackupTravelThroughTheDirectory) {
  ChunkStreamMemory::Source source({C(4, "content"), C(6, Record(0, 0600))});
  // The member order is the layout in which the directory reads the request: tag, context, then
  // the name of the entry to create.
  struct {
    uint64_t tag;
    RestoreContext context;
    const char16_t* name;
  } restore{MakeRequestTag("RSTR"), RestoreContext{&source, nullptr, 0}, u"item"};
  dir_->IOCTL(&restore);
  EXPECT_THAT(dir_->error, IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(folder_ + "/item"), "content");

  std::unique_ptr<i_dir::iterator> entry(dir_->GetIterator(u"item"));
  ASSERT_NE(entry, nullptr);
  // The record below only borrows this identifier through a plain pointer, so it has to live until
  // the backup call has returned.
  std::unique_ptr<file_identifier> identifier(entry->GetIdentifier());
  ChunkStreamMemory::Sink sink;
  struct {
    uint64_t tag;
    BackupContext context;
    const file_identifier* entry;
  } backup{MakeRequestTag("BKUP"), BackupContext{&sink, nullptr, 0}, identifier.get()};
  dir_->IOCTL(&backup);
  EXPECT_THAT(dir_->error, IsSuccess());
  // Fatal, because the next line reads the second chunk. The content is found there, after one
  // chunk that precedes it.
  ASSERT_GE(sink.chunks.size(), 2u);
  EXPECT_EQ(sink.chunks[1].payload, "content");

  ChunkStreamMemory::Source refused({C(4, "x")});
  // The name would lead out of the folder. It is refused with a code of its own, 0x4001a, even
  // though the parent folder exists.
  restore = {MakeRequestTag("RSTR"), RestoreContext{&refused, nullptr, 0}, u"../item"};
  dir_->IOCTL(&restore);
  EXPECT_THAT(dir_->error, HasCode(0x4001au));
}

}  // namespace
