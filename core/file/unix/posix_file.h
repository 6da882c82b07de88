// The file object of the POSIX file layer: one descriptor from the Linux file support library,
// read, written, positioned, truncated and locked with plain C-library calls.
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/include/file/file.h"

// The data operations over a descriptor it does not own. Every operation but the three
// position operations does nothing while a failure is pending.
class posix_base_file : public rio_file {
 public:
  explicit posix_base_file(int descriptor) noexcept : descriptor_(descriptor) {}
  ~posix_base_file() override = default;

  // Stops at the end of the file; EINTR ends the call as a failure (0x40001).
  void Read(void* buffer, uint64_t size, uint64_t* done) override;
  // EFBIG and ENOSPC end the call without a failure: the count tells how much was written.
  // Other failures are 0x40003.
  void Write(const void* data, uint64_t size, uint64_t* done) override;
  // fsync; 0x40003 when it fails.
  void Flush() override;
  // The new position, or 0 with 0x40005.
  uint64_t Seek(uint64_t position) override;
  uint64_t SeekCurrent(int64_t delta) override;
  uint64_t SeekEnd(int64_t delta) override;
  // ftruncate; 0x40003 when it fails.
  void Truncate(uint64_t size) override;
  // "GSEC", "UIOC", "SAMI", "GUFL", "SUFL", "SFTM", "SFOW" (owner), "SFMD" (permission bits) and
  // "SDAT"; other tags get the default.
  void IOCTL(void* request) override;

  int GetDescriptor() const noexcept { return descriptor_; }

 protected:
  int descriptor_;
};

// Owns its descriptor (closed with LinuxExClose on destruction, which releases its locks).
// Opened with noLock false, the whole file is locked already and the byte-range operations do
// nothing; with noLock true they lock and unlock as asked (a length of 0 reaches beyond the
// end).
class posix_file : public posix_base_file {
 public:
  posix_file(int descriptor, bool noLock) noexcept : posix_base_file(descriptor), no_lock_(noLock) {}
  ~posix_file() override;

  void LockShared(uint64_t offset, uint64_t length, bool wait) override;
  void LockExclusive(uint64_t offset, uint64_t length, bool wait) override;
  void Unlock(uint64_t offset, uint64_t length) override;

 private:
  bool no_lock_;
};

// Takes (`lock` true) or releases a byte-range record lock on `descriptor`: exclusive or
// shared, waiting for a conflicting lock or failing at once. Success, or 0x40017 with the POSIX
// reason (EACCES and EPERM keep 0x40017).
Common::Error DoLockFileHandle(bool lock, int descriptor, bool exclusive, bool wait, uint64_t offset,
                               uint64_t length);
