// Reboot marker: the marker file is probed once per process.
#include "core/common/reboot_marker.h"

#include <unistd.h>

namespace Common {

bool IsRebootEnvironment() noexcept {
  static Detail::RebootMarker marker("/etc/reboot_magic_file");
  return marker.Present();
}

namespace Detail {

bool RebootMarkerPresent(const char* path) noexcept { return access(path, R_OK) == 0; }

bool RebootMarker::Present() noexcept {
  std::call_once(probed_, [this] { present_ = RebootMarkerPresent(path_); });
  return present_;
}

}  // namespace Detail
}  // namespace Common
