// The POSIX file object on real files: reads, writes on full and limited devices, positions and
// byte-range locks against another process.
#include "core/file/unix/posix_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "core/file/unix/posix_dir.h"
#include "platform/linux_file_control.h"
#include "tests/core/file/unix/child_process.h"
#include "tests/support/error_matchers.h"
#include "tests/support/scratch_dir.h"

namespace {

using FileTests::ChildProcess;
using TestSupport::HasCode;

// Each test works in its own fresh folder, named after the test. dir_ opens files through the code
// under test, while PathOf gives the path the helpers use to prepare or check contents without it.
class PosixFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = TestSupport::FreshScratchFolder("posix_file_" + name);
    // A fatal failure here makes GoogleTest skip the test body, so tests use dir_ without a null
    // check.
    ASSERT_FALSE(folder_.empty());
    dir_ = std::make_unique<posix_dir>(folder_);
  }
  std::string PathOf(const char* name) const { return folder_ + "/" + name; }

  std::string folder_;
  std::unique_ptr<posix_dir> dir_;
};

TEST_F(PosixFile, ReadPastTheEndGivesWhatIsThereThenNothing) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("f"), std::string(100, 'a')));
  std::unique_ptr<ri_file> file(dir_->OpenFile(u"f", true));
  ASSERT_NE(file, nullptr);
  // Position 60 of 100 leaves 40 bytes, so the request for 100 stores 40 in done, and the next one
  // stores 0 without an error.
  EXPECT_EQ(file->Seek(60), 60u);
  char buffer[100];
  uint64_t done = 9;
  file->Read(buffer, 100, &done);
  EXPECT_EQ(done, 40u);
  EXPECT_TRUE(file->error.IsSuccess());
  file->Read(buffer, 100, &done);
  EXPECT_EQ(done, 0u);
  file->Read(buffer, 0, &done);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(file->error.IsSuccess());
  EXPECT_EQ(file->SeekEnd(0), 100u);
  EXPECT_EQ(file->GetSize(), 100u);
  // The free Read has no count to return, so at the end of the file it turns the missing byte into
  // a failure.
  Read(*file, buffer, 1);
  EXPECT_THAT(file->error, HasCode(0x40002u));
}

TEST_F(PosixFile, SeekBeforeTheStartFailsAndPositionsStillWorkWhileAFailureIsPending) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("f"), "0123456789"));
  std::unique_ptr<rio_file> file(dir_->OpenFileForUpdate(u"f", true));
  ASSERT_NE(file, nullptr);
  // The cast gives 2^64 - 1, which has the bits of a signed -1.
  EXPECT_EQ(file->Seek(static_cast<uint64_t>(-1)), 0u);
  EXPECT_THAT(file->error, HasCode(0x40005u));
  EXPECT_STREQ(file->error.GetLocation().function, "Seek");
  EXPECT_EQ(file->Seek(4), 4u);  // still moves
  EXPECT_THAT(file->error, HasCode(0x40005u));
  char c;
  // Starts nonzero so that the 0 below proves that Read stores a count even when a pending failure
  // stops it.
  uint64_t done = 5;
  file->Read(&c, 1, &done);
  EXPECT_EQ(done, 0u);
  file->Write("x", 1, &done);
  file->Truncate(0);
  EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("f")), "0123456789");
  // Taking the error lets operations run again. The next read gives '4' because the Seek(4) made
  // during the failure counted and the refused calls moved nothing.
  TakeFileObjectError(*file);
  file->Read(&c, 1, &done);
  EXPECT_EQ(c, '4');
}

TEST_F(PosixFile, FullDeviceGivesAShortCountWithoutFailure) {
  // On Linux, every write to /dev/full fails with ENOSPC. The member Write shows that only as a
  // count of 0, while the free Write reports it as an error.
  posix_dir dev("/dev");
  std::unique_ptr<ro_file> full(dev.OpenFileForWriting(u"full", true));
  ASSERT_NE(full, nullptr);
  uint64_t done = 7;
  full->Write("abc", 3, &done);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(full->error.IsSuccess());
  Write(*full, "abc", 3);
  EXPECT_THAT(full->error, HasCode(0x40004u));
}

TEST_F(PosixFile, FileSizeLimitGivesAShortCountInsteadOfASignal) {
  const std::string folder = folder_;
  // Runs in a child because the size limit applies to the whole process, and passing it raises
  // SIGXFSZ, which kills by default. Each check returns its own number to show which step failed.
  ChildProcess child([folder](int, int) {
    posix_dir dir(folder);
    std::unique_ptr<rio_file> file(dir.Create(u"limited", true, nullptr));
    if (file == nullptr) return 10;
    const rlimit limit{10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    uint64_t done = 0;
    // Of 16 bytes only the first 10 fit under the limit, so done is 10 and no error is set.
    file->Write("0123456789abcdef", 16, &done);
    if (done != 10) return 12;
    if (!file->error.IsSuccess()) return 13;
    Write(*file, "x", 1);  // at the limit: EFBIG, a short write
    if (file->error.GetCode() != 0x40004) return 14;
    return 0;
  });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(PosixFile, FsyncAndTruncate) {
  std::unique_ptr<rio_file> file(dir_->Create(u"f", true, nullptr));
  ASSERT_NE(file, nullptr);
  Write(*file, "abcdef", 6);
  file->Flush();
  file->Truncate(2);
  EXPECT_TRUE(file->error.IsSuccess());
  EXPECT_EQ(TestSupport::ReadWholeFile(PathOf("f")), "ab");
}

TEST_F(PosixFile, WholeFileLockMakesByteRangeOperationsDoNothing) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("f"), "abc"));
  // With false here the lock calls do nothing; the tests that expect real byte-range locks pass
  // true.
  std::unique_ptr<rio_file> file(dir_->OpenFileForUpdate(u"f", false));
  ASSERT_NE(file, nullptr);
  PlatformStandin::FailNextLinuxFileCall(EACCES);  // would fail any lock call that is made
  file->LockExclusive(0, 0, false);
  file->LockShared(0, 1, false);
  file->Unlock(0, 0);
  // Disarms the unused failure so that it cannot hit a later call.
  PlatformStandin::FailNextLinuxFileCall(0);
  EXPECT_TRUE(file->error.IsSuccess());
}

TEST_F(PosixFile, ByteRangeLocksMeetAnotherProcess) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("f"), "abc"));
  // The holder is a separate process because classic POSIX record locks do not conflict within one
  // process.
  std::unique_ptr<ChildProcess> holder = FileTests::HoldWholeFileLock(PathOf("f"), F_WRLCK);
  ASSERT_NE(holder, nullptr);

  std::unique_ptr<rio_file> file(dir_->OpenFileForUpdate(u"f", true));
  ASSERT_NE(file, nullptr);
  file->LockExclusive(0, 0, false);
  EXPECT_THAT(file->error, HasCode(0x40017u));
  EXPECT_STREQ(file->error.GetLocation().function, "DoLockFileHandle");
  EXPECT_THAT(file->error.GetReason(), HasCode(0xFFF1u));
  // The error stays pending until taken, so without this the success check after the waiting lock
  // would fail.
  TakeFileObjectError(*file);

  std::atomic<bool> locked{false};
  std::thread waiter([&] {
    file->LockExclusive(0, 0, true);
    locked = true;
  });
  // The delay can only miss an early grant, never cause a false failure: a waiter that starts late
  // also leaves locked false.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(locked.load());  // cannot be granted while the child holds the range
  holder->Send();
  // The thread uses file and locked by reference, so it must end before they are read for the
  // final checks or destroyed.
  waiter.join();
  EXPECT_TRUE(locked.load());
  EXPECT_TRUE(file->error.IsSuccess());
  EXPECT_EQ(holder->Wait(), 0);
  file->Unlock(0, 0);
  EXPECT_TRUE(file->error.IsSuccess());
}

TEST_F(PosixFile, EaccesFromALockKeepsTheLockCode) {
  ASSERT_TRUE(TestSupport::WriteWholeFile(PathOf("f"), "abc"));
  std::unique_ptr<rio_file> file(dir_->OpenFileForUpdate(u"f", true));
  ASSERT_NE(file, nullptr);
  // Set after the open so that the lock is the next call. The errno must survive as "code" in the
  // reason, beneath the general lock error.
  PlatformStandin::FailNextLinuxFileCall(EACCES);
  file->LockShared(0, 1, false);
  EXPECT_THAT(file->error, HasCode(0x40017u));
  EXPECT_EQ(file->error.GetReason().GetNumberParameter("code"), static_cast<uint64_t>(EACCES));
}

// Calls the function directly, without a file object: the error comes back as the return value,
// with EBADF from descriptor -1 in its reason.
TEST(DoLockFileHandle, ABadDescriptorFails) {
  const Common::Error e = DoLockFileHandle(true, -1, true, false, 0, 0);
  EXPECT_THAT(e, HasCode(0x40017u));
  EXPECT_EQ(e.GetReason().GetNumberParameter("code"), static_cast<uint64_t>(EBADF));
}

}  // namespace
