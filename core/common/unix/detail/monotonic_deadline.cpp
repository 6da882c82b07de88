/*
 * Turns a relative limit into the absolute time that pthread_cond_timedwait expects.
 */
#include "core/common/unix/detail/monotonic_deadline.h"

namespace Common::Detail {
namespace {

constexpr long kNanosecondsPerSecond = 1'000'000'000;
constexpr long kNanosecondsPerMillisecond = 1'000'000;

}  // namespace

timespec AddMilliseconds(const timespec& now, uint32_t milliseconds) noexcept {
  timespec deadline = now;
  deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * kNanosecondsPerMillisecond;
  // The timed wait rejects a tv_nsec of a second or more. Example: 2 s 700000000 ns plus 1500 ms
  // gives 3 s 1200000000 ns, carried to 4 s 200000000 ns.
  if (deadline.tv_nsec >= kNanosecondsPerSecond) {
    deadline.tv_sec += deadline.tv_nsec / kNanosecondsPerSecond;
    deadline.tv_nsec %= kNanosecondsPerSecond;
  }
  return deadline;
}

timespec MonotonicDeadline(uint32_t milliseconds) noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return AddMilliseconds(now, milliseconds);
}

}  // namespace Common::Detail
