// Closing descriptors and C library streams under a process-wide double-close policy.
//
//   if (Common::SafeClose(fd) != 0) { ... }  // a descriptor that was not open acts on the policy
#pragma once
#include <cstdio>

namespace Common {

// The policy is read from BRIMTEL_SAFE_CLOSE once, at start-up: unset aborts the process; a
// value containing "break" raises a breakpoint trap and goes on, else one containing "abort"
// aborts; any other value ignores the double close.

// The C library's close (looked up in "libc.so.6"); its result and errno. Failing with EBADF
// (the descriptor was not open) acts on the policy first. Any thread.
int SafeClose(int descriptor) noexcept;

// The C library's fclose; its result and errno. Any failure, a failed final write included,
// acts on the policy first. Any thread.
int SafeFClose(FILE* stream) noexcept;

namespace Detail {

// What a caught double close does.
enum class SafeClosePolicy { kIgnore = 0, kAbort = 1, kBreak = 2 };

// The policy for a BRIMTEL_SAFE_CLOSE value (null: unset).
SafeClosePolicy ParseSafeClosePolicy(const char* value) noexcept;

}  // namespace Detail
}  // namespace Common
