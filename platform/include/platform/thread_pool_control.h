// Controls of the thread-pool library stand-in, for tests: failing creations, unreadable
// errors and thread counts. Not part of what a real host gives the module.
//
// The stand-in runs each thread as a detached POSIX thread; every kind of pool thread is the
// same to it. Its errors have one record with a "ThreadId" number, the location in the
// stand-in's source, and for a wait on itself a POSIX reason (code 0xFFF1, "code" EDEADLK).
#pragma once
#include <cstddef>
#include <cstdint>

namespace PlatformStandin {

// A thread waited for its own exit.
inline constexpr uint32_t kThreadPoolWaitForSelfError = 0x00A20001;
// The exit code of a thread that still runs was asked for.
inline constexpr uint32_t kThreadPoolStillRunningError = 0x00A20002;

// While set, ThreadPoolCreateThread makes no thread and returns null (default clear).
void SetThreadCreationFails(bool fails);

// While clear, ThreadPoolReadError copies nothing and returns 0 (default set).
void SetThreadErrorReadable(bool readable);

// While set, ThreadPoolReadError hands over the error with the version byte 0x02, which no
// reader of the byte form accepts (default clear).
void SetThreadErrorMalformed(bool malformed);

// Threads made whose function has not returned yet.
size_t LiveThreadCount();

// Threads made since the process started.
size_t CreatedThreadCount();

}  // namespace PlatformStandin
