// Stand-in Linux file support library: plain open(2), close(2) and fcntl(2) record locks, with
// a switch that fails the next call.
#include "platform/linux_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/linux_file_control.h"

namespace {

std::atomic<int> g_next_failure{0};

// True, with errno set, when the test switch takes this call.
bool TakeFailure() {
  const int failure = g_next_failure.exchange(0);
  if (failure == 0) return false;
  errno = failure;
  return true;
}

// The record as the callers lay it out.
struct LockRecord {
  int16_t type;
  int16_t whence;
  uint32_t padding;
  int64_t start;
  int64_t length;
  int32_t process;
  uint32_t tail;
};
static_assert(sizeof(LockRecord) == 32, "the lock record is 32 bytes");

}  // namespace

extern "C" {

int LinuxExOpen(const char* path, int flags, unsigned int mode) {
  if (TakeFailure()) return -1;
  return open(path, flags, static_cast<mode_t>(mode));
}

int LinuxExClose(int descriptor) {
  if (TakeFailure()) return -1;
  return close(descriptor);
}

int LinuxExRangeLock(int descriptor, int command, void* lock_record) {
  if (TakeFailure()) return -1;
  if (lock_record == nullptr || (command != F_SETLK && command != F_SETLKW)) {
    errno = EINVAL;
    return -1;
  }
  LockRecord record;
  std::memcpy(&record, lock_record, sizeof record);
  struct flock lock {};
  lock.l_type = record.type;
  lock.l_whence = record.whence;
  lock.l_start = record.start;
  lock.l_len = record.length;
  lock.l_pid = record.process;
  return fcntl(descriptor, command, &lock) == -1 ? -1 : 0;
}

}  // extern "C"

namespace PlatformStandin {

void FailNextLinuxFileCall(int errno_value) { g_next_failure.store(errno_value); }

}  // namespace PlatformStandin
