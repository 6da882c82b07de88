// Defaults of the file interfaces and the exact-read and exact-write helpers.
#include "core/include/file/file.h"

namespace {

// The unsupported default of the file header: a pending failure stays.
void ReportUnsupported(file_object& object, const Common::ErrorLocation& location) {
  if (object.HasPendingFailure()) return;
  object.error = FileError::Make(FileError::kNotSupported, location);
}

}  // namespace

void o_file::Flush() {}

void raccess_file::Rewind() { Seek(0); }

uint64_t raccess_file::GetSize() {
  // The size is found by moving the position: remember it, jump to the end, go back. Code that
  // shares the file object must not read or write between these steps.
  const uint64_t position = SeekCurrent(0);
  const uint64_t size = SeekEnd(0);
  Seek(position);
  return size;
}

void raccess_file::Unlock(uint64_t, uint64_t) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }

void ri_file::LockShared(uint64_t, uint64_t, bool) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }

void ro_file::LockExclusive(uint64_t, uint64_t, bool) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }

void Read(i_file& file, void* buffer, uint64_t size) {
  uint64_t done = 0;
  file.Read(buffer, size, &done);
  // A failure the file reported itself is kept. Only a quiet early end gets the incomplete code,
  // such as 6 bytes delivered of 10 asked for.
  if (file.HasPendingFailure()) return;
  if (done < size) file.error = FileError::Make(FileError::kReadIncomplete, COMMON_ERROR_LOCATION());
}

void Write(o_file& file, const void* data, uint64_t size) {
  uint64_t done = 0;
  file.Write(data, size, &done);
  if (file.HasPendingFailure()) return;
  // A short count without an error is reported as a full disk; a size of 0 can never be short.
  if (done < size) file.error = FileError::Make(FileError::kDiskFull, COMMON_ERROR_LOCATION());
}
