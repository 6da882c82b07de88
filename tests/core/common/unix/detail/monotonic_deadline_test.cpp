// Deadlines of timed waits.
#include "core/common/unix/detail/monotonic_deadline.h"

#include <gtest/gtest.h>

namespace Common::Detail {
namespace {

// The first two fields are the current time, the third is the wait, and the last two are the
// expected deadline.
struct DeadlineCase {
  time_t now_seconds;
  long now_nanoseconds;
  uint32_t milliseconds;
  time_t seconds;
  long nanoseconds;
};

// Row five: 1500 ms adds 1 s and 500'000'000 ns to 10 s and 600'000'000 ns. The nanoseconds reach
// 1'100'000'000, so one second carries, giving 12 s and 100'000'000 ns. A sum of exactly one
// second carries too, leaving 0.
constexpr DeadlineCase kCases[] = {
    {10, 0, 0, 10, 0},
    {10, 0, 1500, 11, 500'000'000},
    {10, 400'000'000, 1500, 11, 900'000'000},
    {10, 500'000'000, 1500, 12, 0},
    {10, 600'000'000, 1500, 12, 100'000'000},
    {0, 999'999'999, 1, 1, 999'999},
    {0, 999'999'999, 999, 1, 998'999'999},
    {5, 0, 999, 5, 999'000'000},
    {100, 250'000'000, 4294967294u, 100 + 4294967, 544'000'000},
    {100, 750'000'000, 4294967295u, 100 + 4294968, 45'000'000},
};

TEST(AddMilliseconds, SpreadsOverSecondsAndCarries) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.milliseconds);
    SCOPED_TRACE(c.now_nanoseconds);
    // The current time is passed in, so the carry cases do not depend on a real clock.
    const timespec deadline = AddMilliseconds(timespec{c.now_seconds, c.now_nanoseconds}, c.milliseconds);
    EXPECT_EQ(deadline.tv_sec, c.seconds);
    EXPECT_EQ(deadline.tv_nsec, c.nanoseconds);
  }
}

TEST(MonotonicDeadline, LiesAheadOnTheMonotonicClock) {
  timespec before{};
  clock_gettime(CLOCK_MONOTONIC, &before);
  // The clock is read on both sides of the call, so the deadline must lie between those readings
  // plus 2 s, however long the call takes.
  const timespec deadline = MonotonicDeadline(2000);
  timespec after{};
  clock_gettime(CLOCK_MONOTONIC, &after);
  const auto to_ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  EXPECT_GE(to_ns(deadline), to_ns(before) + 2'000'000'000LL);
  EXPECT_LE(to_ns(deadline), to_ns(after) + 2'000'000'000LL);
}

}  // namespace
}  // namespace Common::Detail
