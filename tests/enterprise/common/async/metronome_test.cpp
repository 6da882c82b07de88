/*
 * Checks that a listener gets at most one tick per start and none once Stop has returned. Start
 * takes a metronome from the service's timer source, and the tick arrives through OnTick. Most of
 * the cases move a manual clock by hand to place the tick exactly, while the last one uses a real
 * timer thread to let Stop and the tick collide.
 */
#include "enterprise/common/async/metronome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "enterprise/common/async/service.h"
#include "tests/core/common/unix/sync_test_support.h"
#include "tests/enterprise/common/async/async_test_support.h"

namespace {

using AsyncTest::ScopedServiceMode;
using PlatformStandin::AsyncServiceMode;

class CountingListener final : public Async::MetronomeListener {
 public:
  void OnTick() override { ticks.fetch_add(1); }
  // Atomic because in the threaded case the tick is counted on the timer thread and read on the
  // test's thread.
  std::atomic<int> ticks{0};
};

std::shared_ptr<Async::Metronome> Metronome(uint32_t milliseconds) {
  return Async::GetServiceInstance()->GetTimerSource().CreateMetronome(milliseconds);
}

TEST(MetronomeListener, StopWithoutATickReturnsAtOnce) {
  CountingListener listener;
  listener.Stop();
  EXPECT_EQ(listener.ticks.load(), 0);
}

TEST(MetronomeListener, TickCallsOnTickOnce) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  CountingListener listener;
  EXPECT_TRUE(listener.Start(Metronome(60)));
  // At 59 of 60 ms nothing may have fired; the next millisecond brings the tick. Another 1000 ms
  // add none, so the metronome does not repeat for this listener.
  PlatformStandin::AdvanceAsyncClock(59);
  EXPECT_EQ(listener.ticks.load(), 0);
  PlatformStandin::AdvanceAsyncClock(1);
  EXPECT_EQ(listener.ticks.load(), 1);
  listener.Stop();  // the tick has completed: at once
  PlatformStandin::AdvanceAsyncClock(1000);
  EXPECT_EQ(listener.ticks.load(), 1);
}

TEST(MetronomeListener, StopCancelsAWorkingTickWithoutOnTick) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  CountingListener listener;
  EXPECT_TRUE(listener.Start(Metronome(60)));
  listener.Stop();
  EXPECT_EQ(PlatformStandin::GetAsyncServiceCounts().ticks_cancelled, 1u);
  PlatformStandin::AdvanceAsyncClock(60);
  EXPECT_EQ(listener.ticks.load(), 0);
}

// A listener serves for one start only: the second is refused even though the first tick has
// already completed, and no further tick is started.
TEST(MetronomeListener, SecondStartIsALogicError) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  TestSupport::AssertionRecorder assertions;
  CountingListener listener;
  EXPECT_TRUE(listener.Start(Metronome(60)));
  PlatformStandin::AdvanceAsyncClock(60);
  EXPECT_FALSE(listener.Start(Metronome(60)));
  EXPECT_EQ(PlatformStandin::GetAsyncServiceCounts().ticks_started, 1u);
  const std::vector<std::string> messages = assertions.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("!\"Metronome logic broken.\", file metronome"), std::string::npos) << messages[0];
}

// Stop races the tick on the timer thread; the listener is freed as soon as Stop returns.
TEST(MetronomeListenerConcurrency, StopRacesTheTick) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  int fired = 0;
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    auto listener = std::make_unique<CountingListener>();
    listener->Start(Metronome(1));
    // The pause goes from 0 to 1999 microseconds as the rounds advance, so Stop lands before, near
    // and after the tick that is due at 1 ms.
    std::this_thread::sleep_for(std::chrono::microseconds(rounds % 2000));
    listener->Stop();
    const int ticks = listener->ticks.load();
    // Freeing the listener here is the point of the test: Stop must not return while the timer
    // thread could still be inside OnTick.
    listener.reset();
    ASSERT_LE(ticks, 1);
    fired += ticks;
    ++rounds;
  }
  PlatformStandin::WaitAsyncIdle();
  EXPECT_GT(rounds, 0);
  (void)fired;
}

}  // namespace
