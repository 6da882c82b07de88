// File interfaces of the file layer: reading, writing, size and positioning, combined into
// the concrete file interfaces, and the exact-read and exact-write helpers.
//
//   uint64_t done = 0;
//   file->Read(buffer, sizeof buffer, &done);      // up to sizeof buffer bytes
//   Read(*file, buffer, sizeof buffer);            // all of them, or 0x40002
#pragma once
#include <cstdint>

#include "core/common/file_object.h"

class i_file : public virtual file_object {
 public:
  // Copies up to `size` bytes from the current position, advances it and stores the count
  // in `done`. Does nothing (count 0) while a failure is pending.
  virtual void Read(void* buffer, uint64_t size, uint64_t* done) = 0;
  ~i_file() override = default;
};

class o_file : public virtual file_object {
 public:
  // Writes at the current position, advances it and stores the count in `done`.
  virtual void Write(const void* data, uint64_t size, uint64_t* done) = 0;
  // Forces written data out; this default does nothing.
  virtual void Flush();
  ~o_file() override = default;
};

class sized_file : public virtual file_object {
 public:
  virtual void Rewind() = 0;
  virtual uint64_t GetSize() = 0;
  ~sized_file() override = default;
};

class raccess_file : public virtual sized_file {
 public:
  // Seek(0).
  void Rewind() override;
  // Found through the position operations; the position is kept.
  uint64_t GetSize() override;
  ~raccess_file() override = default;
  // Each returns the new position.
  virtual uint64_t Seek(uint64_t position) = 0;
  virtual uint64_t SeekCurrent(int64_t delta) = 0;
  virtual uint64_t SeekEnd(int64_t delta) = 0;
  // Unsupported by default (0x4000e unless a failure is pending).
  virtual void Unlock(uint64_t offset, uint64_t length);
};

class si_file : public i_file, public virtual sized_file {
 public:
  ~si_file() override = default;
};

class ri_file : public si_file, public virtual raccess_file {
 public:
  ~ri_file() override = default;
  // Unsupported by default (0x4000e unless a failure is pending).
  virtual void LockShared(uint64_t offset, uint64_t length, bool wait);
};

class ro_file : public o_file, public virtual raccess_file {
 public:
  ~ro_file() override = default;
  virtual void Truncate(uint64_t size) = 0;
  // Unsupported by default (0x4000e unless a failure is pending).
  virtual void LockExclusive(uint64_t offset, uint64_t length, bool wait);
};

// Readable and writable with random access. Its o_file view is a sub-object of its own.
class rio_file : public ri_file, public ro_file {
 public:
  ~rio_file() override = default;
};

// Reads exactly `size` bytes: when the file reports nothing but read fewer, its last error
// becomes 0x40002.
void Read(i_file& file, void* buffer, uint64_t size);

// Writes exactly `size` bytes: when the file reports nothing but wrote fewer, its last error
// becomes 0x40004.
void Write(o_file& file, const void* data, uint64_t size);
