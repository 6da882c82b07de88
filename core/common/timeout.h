// One-shot timeouts: a function called once after a delay, unless stopped first.
//
//   Common::Timeout timer(&OnTimer, this, 1000, /*run_on_own_thread=*/true);
//   // destroying `timer` stops it, or waits for a callback that already runs
#pragma once
#include <cstdint>
#include <memory>

namespace Common {

class Timeout;
class TimeoutImpl;

namespace Detail {
// The thread whose callback of `timeout` runs, 0 when none does; waits while a callback runs.
// For tests.
uint64_t TimeoutCallbackThread(const Timeout& timeout);
}  // namespace Detail

// One process-wide monitor thread watches every armed timeout; it exists while at least one
// timeout exists. The callback runs on the monitor thread, or with `run_on_own_thread` on a
// thread of its own made for that one call, under the timeout's lock.
class Timeout {
 public:
  // Called once with the context; must not throw. Its result is recorded and not used.
  using Callback = uint32_t (*)(void* context);

  // Arms the timeout `delay_ms` milliseconds of the monotonic clock from now. Throws
  // Common::Error when the monitor thread cannot be made; nothing is left behind then.
  Timeout(Callback callback, void* context, uint32_t delay_ms, bool run_on_own_thread);
  // Stops the timeout. From another thread than the callback's it waits until a running
  // callback has returned and its own thread has ended; from inside the callback it returns
  // at once.
  ~Timeout();
  Timeout(const Timeout&) = delete;
  Timeout& operator=(const Timeout&) = delete;

 private:
  friend uint64_t Detail::TimeoutCallbackThread(const Timeout& timeout);

  std::shared_ptr<TimeoutImpl> impl_;
};

namespace Detail {

// Milliseconds of a clock that never goes back.
using MillisecondClock = uint64_t (*)();

// Replaces the timeouts' clock (null restores the monotonic clock) and returns the previous
// one. For tests.
MillisecondClock SetTimeoutClock(MillisecondClock clock);

}  // namespace Detail
}  // namespace Common
