// Events with manual and automatic reset.
#include "core/common/unix/event.h"

#include "core/common/unix/detail/event_waiter_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "tests/core/common/unix/sync_test_support.h"

namespace Common {
namespace Detail {

// Looks into the waiter list and holds the event's guard for the tests.
struct EventProbe {
  using Record = EventWaiterRecord;
  static size_t Waiters(Event& event) {
    pthread_mutex_lock(&event.guard_);
    const size_t count = event.waiter_count_;
    pthread_mutex_unlock(&event.guard_);
    return count;
  }
  static size_t TimedOutWaiters(Event& event) {
    size_t count = 0;
    pthread_mutex_lock(&event.guard_);
    for (Record* record = event.first_waiter_; record != nullptr; record = record->next) {
      pthread_mutex_lock(&record->mutex);
      if (record->signalled_by == kEventWaitTimedOut) ++count;
      pthread_mutex_unlock(&record->mutex);
    }
    pthread_mutex_unlock(&event.guard_);
    return count;
  }
  static void LockGuard(Event& event) { pthread_mutex_lock(&event.guard_); }
  static void UnlockGuard(Event& event) { pthread_mutex_unlock(&event.guard_); }
  static void AppendWaiter(Event& event, Record& record) {
    pthread_mutex_lock(&event.guard_);
    event.AppendWaiter(record);
    pthread_mutex_unlock(&event.guard_);
  }
};

}  // namespace Detail

namespace {

using ::testing::ElementsAre;
using Probe = Detail::EventProbe;
using TestSupport::WaitUntil;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr bool kManual = true;
constexpr bool kAutomatic = false;

// A thread blocked in one Wait, with the outcome once the wait returns.
class Waiter {
 public:
  Waiter(Event& event, uint32_t limit) : Waiter(event, [limit](Event& e) { return e.Wait(limit); }) {}
  Waiter(Event& event, const std::function<bool(Event&)>& wait) : event_(event), thread_([this, wait] {
    result_ = wait(event_);
    done_ = true;
  }) {}
  // A test that failed may leave the thread waiting: signal until it is gone.
  ~Waiter() {
    while (!Done()) {
      event_.Set();
      std::this_thread::sleep_for(milliseconds(1));
    }
    thread_.join();
  }
  bool Done() const { return done_.load(); }
  bool Result() const { return result_.load(); }
  // Waits for the thread's Wait to return, generously; false when it does not.
  bool Finishes() const { return WaitUntil([this] { return Done(); }); }

 private:
  Event& event_;
  std::atomic<bool> result_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(Event, ZeroLimitOnlyTestsTheState) {
  Event event(kAutomatic, false);
  EXPECT_FALSE(event.Wait(0));
  EXPECT_EQ(Probe::Waiters(event), 0u);
  event.Set();
  EXPECT_TRUE(event.Wait(0));   // takes the signal
  EXPECT_FALSE(event.Wait(0));  // gone
}

TEST(Event, AutomaticResetKeepsOneSignalForOneWait) {
  Event event(kAutomatic, false);
  event.Set();
  event.Set();  // signals do not add up
  EXPECT_TRUE(event.Wait(Event::kNoTimeLimit));
  const auto start = steady_clock::now();
  EXPECT_FALSE(event.Wait(100));
  EXPECT_GE(steady_clock::now() - start, milliseconds(99));
}

TEST(Event, ConstructedSignalled) {
  Event automatic(kAutomatic, true);
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));
  Event manual(kManual, true);
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait());
}

TEST(Event, ManualResetStaysSignalled) {
  Event event(kManual, false);
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(50));
    EXPECT_TRUE(event.Wait());
  }
}

TEST(Event, TimedWaitEndsAfterItsLimit) {
  for (const bool manual : {kManual, kAutomatic}) {
    SCOPED_TRACE(manual);
    Event event(manual, false);
    const auto start = steady_clock::now();
    EXPECT_FALSE(event.Wait(200));
    const auto elapsed = steady_clock::now() - start;
    EXPECT_GE(elapsed, milliseconds(199));
    EXPECT_LT(elapsed, std::chrono::seconds(30));
    EXPECT_EQ(Probe::Waiters(event), 0u);
  }
}

TEST(Event, DestroyingAWaitedForEventIsReported) {
  TestSupport::AssertionRecorder recorder;
  Probe::Record stranded;  // outlives the event
  {
    Event event(kManual, false);
    Probe::AppendWaiter(event, stranded);
  }
  EXPECT_THAT(recorder.Messages(),
              ElementsAre("Assertion failed: EVENT_DATA.Waiters->empty() || !\"Destroying Event which is being "
                          "Wait()'ed for\", file core/common/unix/event_unix.cpp, line 191"));
}

TEST(EventConcurrency, AutomaticResetWakesTheEarliestWaiterOnly) {
  Event event(kAutomatic, false);
  std::vector<std::unique_ptr<Waiter>> waiters;
  for (size_t i = 0; i < 3; ++i) {
    waiters.push_back(std::make_unique<Waiter>(event, Event::kNoTimeLimit));
    ASSERT_TRUE(WaitUntil([&] { return Probe::Waiters(event) == i + 1; }));
  }
  for (size_t woken = 0; woken < 3; ++woken) {
    SCOPED_TRACE(woken);
    event.Set();
    ASSERT_TRUE(waiters[woken]->Finishes());
    EXPECT_TRUE(waiters[woken]->Result());
    std::this_thread::sleep_for(milliseconds(30));
    for (size_t later = woken + 1; later < 3; ++later) EXPECT_FALSE(waiters[later]->Done());
  }
  EXPECT_FALSE(event.Wait(0));  // every signal went to a waiter
}

TEST(EventConcurrency, ManualResetWakesAllWaiters) {
  Event event(kManual, false);
  std::vector<std::unique_ptr<Waiter>> waiters;
  // Without limit, by the all-ones limit and with a limit far away.
  for (const uint32_t limit : {Event::kNoTimeLimit, 0xFFFFFFFFu, 0xFFFFFFFEu, 600000u}) {
    waiters.push_back(std::make_unique<Waiter>(event, limit));
  }
  ASSERT_TRUE(WaitUntil([&] { return Probe::Waiters(event) == 4; }));
  std::this_thread::sleep_for(milliseconds(100));
  for (const auto& waiter : waiters) EXPECT_FALSE(waiter->Done());
  event.Set();
  for (const auto& waiter : waiters) {
    ASSERT_TRUE(waiter->Finishes());
    EXPECT_TRUE(waiter->Result());
  }
  EXPECT_TRUE(event.Wait(0));
  EXPECT_EQ(Probe::Waiters(event), 0u);
}

TEST(EventConcurrency, WaitWithoutArgumentBlocksUntilSet) {
  Event event(kAutomatic, false);
  Waiter waiter(event, [](Event& e) { return e.Wait(); });
  ASSERT_TRUE(WaitUntil([&] { return Probe::Waiters(event) == 1; }));
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_FALSE(waiter.Done());
  event.Set();
  ASSERT_TRUE(waiter.Finishes());
  EXPECT_TRUE(waiter.Result());
  EXPECT_FALSE(event.Wait(0));
}

// Puts an earliest waiter with a short limit and a later one without limit in the list, holds
// the guard once the first has timed out (so its record stays listed), and calls Set then.
void SetWhileFirstWaiterTimedOut(Event& event, bool with_second_waiter, bool& first_result, bool& second_result) {
  for (uint32_t limit = 200;; limit *= 4) {
    SCOPED_TRACE(limit);
    auto first = std::make_unique<Waiter>(event, limit);
    ASSERT_TRUE(WaitUntil([&] { return Probe::Waiters(event) == 1; }));
    std::unique_ptr<Waiter> second;
    if (with_second_waiter) {
      second = std::make_unique<Waiter>(event, Event::kNoTimeLimit);
      ASSERT_TRUE(WaitUntil([&] { return Probe::Waiters(event) == 2 || first->Done(); }));
    }
    Probe::LockGuard(event);
    if (first->Done()) {
      // A loaded machine let the limit pass before the second waiter came: try a longer one.
      Probe::UnlockGuard(event);
      if (second != nullptr) {
        event.Set();
        ASSERT_TRUE(second->Finishes());
      }
      ASSERT_LT(limit, 20000u);
      continue;
    }
    EXPECT_TRUE(WaitUntil([&] { return Probe::TimedOutWaiters(event) == 1; }));
    event.Set();  // the guard is recursive
    Probe::UnlockGuard(event);
    ASSERT_TRUE(first->Finishes());
    first_result = first->Result();
    if (second != nullptr) {
      ASSERT_TRUE(second->Finishes());
      second_result = second->Result();
    }
    return;
  }
}

TEST(EventConcurrency, TimedOutWaiterIsSkippedBySet) {
  Event event(kAutomatic, false);
  bool first = true;
  bool second = false;
  SetWhileFirstWaiterTimedOut(event, true, first, second);
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(event.Wait(0));  // the signal went to the second waiter
}

TEST(EventConcurrency, SignalWithOnlyTimedOutWaitersStays) {
  Event event(kAutomatic, false);
  bool first = true;
  bool unused = false;
  SetWhileFirstWaiterTimedOut(event, false, first, unused);
  EXPECT_FALSE(first);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
}

TEST(EventConcurrency, EachAutomaticSignalWakesExactlyOneOfManyWaiters) {
  Event event(kAutomatic, false);
  constexpr int kThreads = 4;
  constexpr int kSignals = 300;
  std::atomic<int> wakes{0};
  std::atomic<int> stopped{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (;;) {
        // Time-outs in between exercise removal from the list while others are signalled.
        if (!event.Wait(5)) continue;
        if (stop.load()) break;
        wakes.fetch_add(1);
      }
      stopped.fetch_add(1);
    });
  }
  for (int signal = 1; signal <= kSignals; ++signal) {
    event.Set();
    if (!WaitUntil([&] { return wakes.load() >= signal; })) {
      ADD_FAILURE() << "signal " << signal << " woke nobody";
      break;
    }
  }
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(wakes.load(), kSignals);  // none woke twice
  stop = true;
  EXPECT_TRUE(WaitUntil([&] {
    event.Set();
    return stopped.load() == kThreads;
  }));
  for (auto& thread : threads) thread.join();
}

}  // namespace
}  // namespace Common
