// Controls of the async service stand-in, for tests. Not part of what a real host gives the
// module.
//
// Threaded mode (the default, two workers): works run in FIFO order on worker threads and
// ticks complete on a timer thread, on the monotonic clock. Manual mode: nothing runs until
// the test calls RunAsyncWork, RunAsyncUntilIdle or AdvanceAsyncClock on its own thread; ticks
// follow a virtual clock that only AdvanceAsyncClock moves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/async_service.h"

namespace PlatformStandin {

enum class AsyncServiceMode { kThreaded, kManual };

// Switches the mode; `workers` counts the threads of the threaded mode (at least 1). Queued
// works and pending ticks must be none; the previous mode's threads are stopped and joined.
void ConfigureAsyncService(AsyncServiceMode mode, size_t workers = 2);

// While false, GetAsyncService leaves its slot null: the process has no async service.
void SetAsyncServiceAvailable(bool available);

// Manual mode: runs the oldest queued work on the calling thread; false when none was queued.
bool RunAsyncWork();
// Manual mode: runs queued works, also ones queued meanwhile, until none is left; the count.
size_t RunAsyncUntilIdle();
// Manual mode: moves the virtual clock and completes, on the calling thread and in order of
// their ends, the ticks that end by then. Works they queue are not run.
void AdvanceAsyncClock(uint32_t milliseconds);

// Threaded mode: returns once no work is queued or running and no tick is pending or firing.
void WaitAsyncIdle();

struct AsyncServiceCounts {
  size_t works_queued = 0;
  size_t works_run = 0;
  size_t works_cancelled = 0;
  size_t metronomes = 0;
  size_t ticks_started = 0;
  size_t ticks_fired = 0;
  size_t ticks_cancelled = 0;
  // Threaded mode: wake-ups sent to the timer thread for a tick that ends before it would wake.
  size_t timer_wakeups = 0;
};
AsyncServiceCounts GetAsyncServiceCounts();
void ResetAsyncServiceCounts();

// Posted works live in slabs of 16 KiB (a few hundred works each) that the service keeps for
// reuse once their works are done and their jobs dropped, whatever thread posts next. Gives
// the kept slabs back to the heap; the count.
size_t ReleaseIdleAsyncSlabs();

// A thread environment that reports `label` while current.
std::shared_ptr<Async::Environment> MakeLabelledEnvironment(const std::string& label);
// The label of the calling thread's current environment; "" for the thread's own.
std::string CurrentEnvironmentLabel();

}  // namespace PlatformStandin
