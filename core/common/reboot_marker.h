// Whether the process runs inside the reboot environment.
#pragma once
#include <mutex>

namespace Common {

// True when "/etc/reboot_magic_file" existed and was readable at the first call; later calls
// give the same answer. Any thread.
bool IsRebootEnvironment() noexcept;

namespace Detail {

// The probe behind IsRebootEnvironment: whether the marker file at `path` is readable now.
bool RebootMarkerPresent(const char* path) noexcept;

// A marker probed at the first Present call; every later call gives that answer, whatever
// became of the file. Any thread.
class RebootMarker {
 public:
  // `path` is borrowed for the object's life.
  explicit RebootMarker(const char* path) : path_(path) {}
  RebootMarker(const RebootMarker&) = delete;
  RebootMarker& operator=(const RebootMarker&) = delete;

  bool Present() noexcept;

 private:
  const char* const path_;
  std::once_flag probed_;
  bool present_ = false;  // written once, under probed_
};

}  // namespace Detail
}  // namespace Common
