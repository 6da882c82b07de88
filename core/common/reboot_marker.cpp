// Reboot marker: the marker file is probed once per process.
#include "core/common/reboot_marker.h"

#include <unistd.h>

namespace Common {

bool IsRebootEnvironment() noexcept {
  static const bool in_reboot_environment = Detail::RebootMarkerPresent("/etc/reboot_magic_file");
  return in_reboot_environment;
}

namespace Detail {

bool RebootMarkerPresent(const char* path) noexcept { return access(path, R_OK) == 0; }

}  // namespace Detail
}  // namespace Common
