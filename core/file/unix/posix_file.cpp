// POSIX file object over read, write, lseek, fsync, ftruncate and record locks.
#include "core/file/unix/posix_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/common/file_object.h"
#include "core/common/safe_assert.h"
#include "core/file/unix/posixsp.h"
#include "platform/linux_file.h"

namespace {

// The largest count handed to one read or write.
constexpr uint64_t kMaxTransfer = uint64_t{1} << 30;

// For failures of descriptor calls, which have no path to report. Call it straight after the
// failing call, while errno still holds the reason.
Common::Error MakeError(uint32_t code, const Common::ErrorLocation& location) {
  return MakeFileError(code, FileError::GetText(code), nullptr, nullptr, location);
}

// The Linux flock record of x86-64 as the file support library takes it.
struct LockRecord {
  int16_t type;
  int16_t whence;
  // Fills the gap that alignment requires before the 64-bit start, which must lie at offset 8.
  uint32_t padding;
  int64_t start;
  int64_t length;
  int32_t process;
  uint32_t tail;
};
static_assert(sizeof(LockRecord) == 32, "the lock record is 32 bytes");

// These values equal F_RDLCK, F_WRLCK, F_UNLCK, F_SETLK and F_SETLKW on x86-64 Linux.
constexpr int16_t kReadLock = 0;
constexpr int16_t kWriteLock = 1;
constexpr int16_t kUnlock = 2;
constexpr int kSetLock = 6;
constexpr int kSetLockWait = 7;

}  // namespace

void posix_base_file::Read(void* buffer, uint64_t size, uint64_t* done) {
  *done = 0;
  // Tested after the count is zeroed, so a refused call still reports 0 bytes.
  if (HasPendingFailure()) return;
  auto* cursor = static_cast<char*>(buffer);
  // read may return less than asked, for example from a pipe, so the loop goes on until the
  // request is filled. On an error the count keeps the bytes already placed in the buffer.
  while (*done < size) {
    // With full transfers, a request of 2.5 GiB goes out as 1 GiB, 1 GiB and 0.5 GiB.
    const uint64_t wanted = std::min(size - *done, kMaxTransfer);
    const ssize_t rr = read(descriptor_, cursor + *done, static_cast<size_t>(wanted));
    if (rr < 0) {
      error = MakeError(FileError::kReadFailed, COMMON_ERROR_LOCATION());
      return;
    }
    if (rr == 0) return;
    const uint64_t Size = wanted;
    // Should SafeAssert return, the minimum below still keeps the count from passing size.
    if (!(static_cast<uint64_t>(rr) <= Size)) Common::SafeAssert("rr <= Size", __FILE__, __LINE__);
    *done += std::min(static_cast<uint64_t>(rr), Size);
  }
}

void posix_base_file::Write(const void* data, uint64_t size, uint64_t* done) {
  *done = 0;
  if (HasPendingFailure()) return;
  const auto* cursor = static_cast<const char*>(data);
  while (*done < size) {
    const uint64_t wanted = std::min(size - *done, kMaxTransfer);
    const ssize_t rr = write(descriptor_, cursor + *done, static_cast<size_t>(wanted));
    if (rr < 0) {
      // Since error stays untouched here, callers must compare the count with size to notice a
      // full disk or a file size limit.
      if (errno == EFBIG || errno == ENOSPC) return;
      error = MakeError(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
      return;
    }
    if (rr == 0) return;
    const uint64_t Size = wanted;
    if (!(static_cast<uint64_t>(rr) <= Size)) Common::SafeAssert("rr <= Size", __FILE__, __LINE__);
    *done += std::min(static_cast<uint64_t>(rr), Size);
  }
}

void posix_base_file::Flush() {
  if (HasPendingFailure()) return;
  if (fsync(descriptor_) != 0) error = MakeError(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
}

uint64_t posix_base_file::Seek(uint64_t position) {
  // Runs even with a failure pending, and success leaves that failure in place. A position of 2^63
  // or more turns into a negative offset.
  const off_t result = lseek(descriptor_, static_cast<off_t>(position), SEEK_SET);
  if (result == -1) {
    error = MakeError(FileError::kSeekFailed, COMMON_ERROR_LOCATION());
    return 0;
  }
  return static_cast<uint64_t>(result);
}

uint64_t posix_base_file::SeekCurrent(int64_t delta) {
  const off_t result = lseek(descriptor_, static_cast<off_t>(delta), SEEK_CUR);
  if (result == -1) {
    error = MakeError(FileError::kSeekFailed, COMMON_ERROR_LOCATION_AT(
                                                  Common::Detail::SourceFileConstant(__FILE__), "Seek", __LINE__));
    return 0;
  }
  return static_cast<uint64_t>(result);
}

uint64_t posix_base_file::SeekEnd(int64_t delta) {
  const off_t result = lseek(descriptor_, static_cast<off_t>(delta), SEEK_END);
  if (result != -1) return static_cast<uint64_t>(result);
  // Only EBADF leads to the second attempt below, which takes the size from fstat and seeks from
  // the start.
  if (errno != EBADF) {
    error = MakeError(FileError::kSeekFailed, COMMON_ERROR_LOCATION_AT(
                                                  Common::Detail::SourceFileConstant(__FILE__), "Seek", __LINE__));
    return 0;
  }
  struct stat status;
  if (fstat(descriptor_, &status) != 0) {
    error = MakeError(FileError::kSeekFailed, COMMON_ERROR_LOCATION());
    return 0;
  }
  // Clears any earlier failure, so afterwards error tells only how the Seek below went.
  error = Common::Success;
  // A negative delta works through unsigned wraparound: size 1000 and delta -200 give 800.
  return Seek(static_cast<uint64_t>(status.st_size) + static_cast<uint64_t>(delta));
}

void posix_base_file::Truncate(uint64_t size) {
  if (HasPendingFailure()) return;
  // Growing a file this way adds bytes that read as zero; the file position does not move.
  if (ftruncate(descriptor_, static_cast<off_t>(size)) != 0) {
    error = MakeError(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
  }
}

posix_file::~posix_file() { LinuxExClose(descriptor_); }

void posix_file::LockShared(uint64_t offset, uint64_t length, bool wait) {
  // With no_lock_ false the lock on the whole file must last as long as the object. Record locks
  // of one process replace each other, so a range call here would change or release part of it.
  if (HasPendingFailure() || !no_lock_) return;
  error = DoLockFileHandle(true, descriptor_, false, wait, offset, length);
}

void posix_file::LockExclusive(uint64_t offset, uint64_t length, bool wait) {
  if (HasPendingFailure() || !no_lock_) return;
  error = DoLockFileHandle(true, descriptor_, true, wait, offset, length);
}

void posix_file::Unlock(uint64_t offset, uint64_t length) {
  if (HasPendingFailure() || !no_lock_) return;
  // The third argument, exclusive, has no effect when the first is false.
  error = DoLockFileHandle(false, descriptor_, false, false, offset, length);
}

Common::Error DoLockFileHandle(bool lock, int descriptor, bool exclusive, bool wait, uint64_t offset,
                               uint64_t length) {
  LockRecord record;
  std::memset(&record, 0, sizeof record);
  // lock is tested first, so a release ignores exclusive. Offset 100 with length 50 covers bytes
  // 100 to 149.
  record.type = !lock ? kUnlock : exclusive ? kWriteLock : kReadLock;
  record.whence = SEEK_SET;
  record.start = static_cast<int64_t>(offset);
  record.length = static_cast<int64_t>(length);
  // kSetLock fails at once on a conflicting lock of another process, while kSetLockWait blocks the
  // calling thread until the range is free.
  if (LinuxExRangeLock(descriptor, wait ? kSetLockWait : kSetLock, &record) == 0) return Common::Success;
  return MakeError(FileError::kLockFailed, COMMON_ERROR_LOCATION());
}
