// Deadlines of timed waits on the monotonic clock.
#pragma once
#include <time.h>

#include <cstdint>

namespace Common::Detail {

// `now` plus `milliseconds`: whole seconds go to the seconds, the rest to the nanoseconds, and
// nanoseconds of a second or more carry into the seconds.
timespec AddMilliseconds(const timespec& now, uint32_t milliseconds) noexcept;

// The monotonic clock's time `milliseconds` from now. Deadlines use the monotonic clock, so a
// wall-clock change cannot end a wait early or stretch it.
timespec MonotonicDeadline(uint32_t milliseconds) noexcept;

}  // namespace Common::Detail
