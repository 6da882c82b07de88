// Controls of the Linux file support stand-in, for tests. Not part of what a real host gives
// the module.
#pragma once

namespace PlatformStandin {

// Makes the next call of LinuxExOpen, LinuxExClose or LinuxExRangeLock fail with
// `errno_value` without doing anything (0 clears the switch). One call uses it up.
void FailNextLinuxFileCall(int errno_value);

}  // namespace PlatformStandin
