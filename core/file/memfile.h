// A file whose contents live in one growable buffer in memory, at most 1 GiB.
//
//   Common::MemoryFile* file = Common::CreateMemoryFile();
//   Write(*file, bytes, size);                 // 0x40004 when the limit cut it short
//   Consume(file->GetData(), file->GetSize());
//   delete file;
#pragma once
#include <cstdint>

#include "core/include/file/file.h"

namespace Common {

// The size limit of a memory file: writes stop there and Truncate refuses more.
inline constexpr uint64_t kMemoryFileLimit = 0x40000000;

class MemoryFile : public rio_file {
 public:
  // The first byte of the contents, null when they are empty; valid until the next write or
  // truncation.
  virtual const void* GetData() = 0;
  ~MemoryFile() override = default;
};

// A new, empty memory file (size 0, position 0, no error) that the caller deletes. Never null;
// throws std::bad_alloc when the object itself cannot be made. Used by one thread at a time.
MemoryFile* CreateMemoryFile();

namespace Detail {
// Test hook: while set, every growth of a memory file's buffer fails as if memory ran out.
void SetMemoryFileGrowthFails(bool fails) noexcept;
}  // namespace Detail

}  // namespace Common
