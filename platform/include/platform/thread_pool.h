// Thread-pool library: threads that run one function each, controlled through a handle.
//
// Queries take a pointer to an error size that the caller sets to 0. It stays 0 on success;
// otherwise it receives the length of a pending error, which ThreadPoolReadError copies out in
// the error byte form. Every function may be called from any thread.
#pragma once
#include <cstdint>

#include "platform/api.h"

extern "C" {

// One pool thread; opaque to callers.
typedef struct ThreadPoolThread ThreadPoolThread;

// A thread's body: takes the argument given at creation and returns the thread's exit code.
typedef uint32_t (*ThreadPoolThreadFunction)(void* argument);

// Waits passed this many milliseconds wait without limit.
#define THREAD_POOL_INFINITE 0xFFFFFFFFu

// Starts `function(argument)` on a thread of its own and returns its handle, which the caller
// closes once with ThreadPoolCloseThread; null when no thread can be made. `option` selects
// the kind of pool thread.
PLATFORM_API ThreadPoolThread* ThreadPoolCreateThread(ThreadPoolThreadFunction function, void* argument,
                                                      uint32_t option);

// Releases the handle, also while the thread runs or from inside it; never blocks. The thread
// runs on to its end.
PLATFORM_API void ThreadPoolCloseThread(ThreadPoolThread* thread);

// Returns once the thread's function has returned. A thread waiting for itself gets an error.
PLATFORM_API void ThreadPoolInfiniteWaitForThreadExit(ThreadPoolThread* thread, uint32_t* error_size);

// Nonzero once the thread's function has returned, 0 when `milliseconds` passed first (on
// the monotonic clock). A thread waiting for itself gets an error and 0.
PLATFORM_API int32_t ThreadPoolWaitForThreadExit(ThreadPoolThread* thread, uint32_t milliseconds,
                                                 uint32_t* error_size);

// The thread's POSIX identifier (its pthread_t), valid from creation on, also inside the thread.
PLATFORM_API uint64_t ThreadPoolGetThreadId(ThreadPoolThread* thread, uint32_t* error_size);

// The thread's scheduling priority.
PLATFORM_API int32_t ThreadPoolGetPriority(ThreadPoolThread* thread, uint32_t* error_size);

// What the thread's function returned; an error and 0 while it still runs.
PLATFORM_API uint32_t ThreadPoolGetExitCode(ThreadPoolThread* thread, uint32_t* error_size);

// Copies the handle's pending error, in the error byte form, into `buffer` when `size` holds
// it, and then forgets it. Nonzero when it copied.
PLATFORM_API int32_t ThreadPoolReadError(ThreadPoolThread* thread, void* buffer, uint32_t size);

}  // extern "C"
