// Whether the process runs inside the reboot environment.
#pragma once

namespace Common {

// True when "/etc/reboot_magic_file" existed and was readable at the first call; later calls
// give the same answer. Any thread.
bool IsRebootEnvironment() noexcept;

namespace Detail {

// The probe behind IsRebootEnvironment: whether the marker file at `path` is readable now.
bool RebootMarkerPresent(const char* path) noexcept;

}  // namespace Detail
}  // namespace Common
