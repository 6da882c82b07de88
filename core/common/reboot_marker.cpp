// Reboot marker: the marker file is probed once per process.
#include "core/common/reboot_marker.h"

#include <unistd.h>

namespace Common {

bool IsRebootEnvironment() noexcept {
  static const bool in_reboot_environment = access("/etc/reboot_magic_file", R_OK) == 0;
  return in_reboot_environment;
}

}  // namespace Common
