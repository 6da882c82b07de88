// One-shot timeouts: firing, stopping, destruction while and inside the callback, own threads,
// the monitor thread's life, failed thread creation, and many threads at once.
#include "core/common/timeout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <semaphore>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "platform/thread_pool_control.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"

namespace Common {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using TestSupport::HasCode;

// Generous bounds: the tests must pass on a loaded machine and under the sanitizers.
constexpr auto kLongWait = std::chrono::seconds(10);

uint64_t Self() { return static_cast<uint64_t>(pthread_self()); }

// What a callback saw.
struct Probe {
  std::atomic<int> calls{0};
  std::atomic<uint64_t> thread{0};
  std::counting_semaphore<16> fired{0};
};

uint32_t Record(void* context) {
  auto* probe = static_cast<Probe*>(context);
  probe->thread = Self();
  ++probe->calls;
  probe->fired.release();
  return 0;
}

// Waits until the live thread count is `count`; the count of the thread-pool stand-in drops
// when a thread's function has returned.
bool LiveThreadsReach(size_t count) {
  const auto end = steady_clock::now() + kLongWait;
  while (PlatformStandin::LiveThreadCount() != count) {
    if (steady_clock::now() > end) return false;
    usleep(1000);
  }
  return true;
}

// A monitor thread that disposed of the last timeout itself ends shortly after the test's last
// check; the next test starts only once it has, so that thread counts compare like with like.
class TimeoutConcurrency : public ::testing::Test {
 protected:
  void SetUp() override { live_ = PlatformStandin::LiveThreadCount(); }
  void TearDown() override { EXPECT_TRUE(LiveThreadsReach(live_)); }

 private:
  size_t live_ = 0;
};

TEST_F(TimeoutConcurrency, DelayZeroFiresOnTheMonitorThread) {
  Probe probe;
  Timeout timeout(&Record, &probe, 0, false);
  ASSERT_TRUE(probe.fired.try_acquire_for(kLongWait));
  EXPECT_EQ(probe.calls, 1);
  EXPECT_NE(probe.thread, Self());
}

TEST_F(TimeoutConcurrency, FiresOnceAfterItsDelay) {
  Probe probe;
  const auto start = steady_clock::now();
  Timeout timeout(&Record, &probe, 100, false);
  ASSERT_TRUE(probe.fired.try_acquire_for(kLongWait));
  // The millisecond clock drops the fraction of the millisecond in which the timeout was
  // armed, so it may fire up to 1 ms before the full delay.
  EXPECT_GE(steady_clock::now() - start, milliseconds(99));
  usleep(50000);
  EXPECT_EQ(probe.calls, 1);
}

TEST_F(TimeoutConcurrency, StoppedBeforeItsDeadlineNeverFires) {
  Probe probe;
  const auto start = steady_clock::now();
  { Timeout timeout(&Record, &probe, 60000, false); }
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(5));
  { Timeout timeout(&Record, &probe, 60000, true); }
  usleep(20000);
  EXPECT_EQ(probe.calls, 0);
}

TEST_F(TimeoutConcurrency, EarlierDeadlineWakesTheMonitor) {
  Probe late;
  Probe early;
  Timeout late_timeout(&Record, &late, 60000, false);
  usleep(20000);  // the monitor now sleeps towards the late deadline
  const auto start = steady_clock::now();
  Timeout early_timeout(&Record, &early, 30, false);
  ASSERT_TRUE(early.fired.try_acquire_for(kLongWait));
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(late.calls, 0);
}

// A clock that stands still, so that timeouts get equal deadlines.
std::atomic<uint64_t> g_frozen_now{1000000};
uint64_t FrozenClock() { return g_frozen_now.load(); }

struct Gate {
  std::binary_semaphore entered{0};
  std::binary_semaphore leave{0};
};

uint32_t HoldMonitor(void* context) {
  auto* gate = static_cast<Gate*>(context);
  gate->entered.release();
  gate->leave.acquire();
  return 0;
}

TEST_F(TimeoutConcurrency, EqualDeadlinesAllFire) {
  const Detail::MillisecondClock previous = Detail::SetTimeoutClock(&FrozenClock);
  {
    Gate gate;
    Timeout hold(&HoldMonitor, &gate, 0, false);
    ASSERT_TRUE(gate.entered.try_acquire_for(kLongWait));
    // While the monitor is busy, three timeouts are armed for the same millisecond.
    Probe probes[3];
    std::vector<std::unique_ptr<Timeout>> timeouts;
    for (Probe& probe : probes) timeouts.push_back(std::make_unique<Timeout>(&Record, &probe, 0, false));
    gate.leave.release();
    for (Probe& probe : probes) {
      ASSERT_TRUE(probe.fired.try_acquire_for(kLongWait));
      EXPECT_EQ(probe.calls, 1);
    }
  }
  Detail::SetTimeoutClock(previous);
}

struct Blocking {
  Gate gate;
  std::atomic<bool> returned{false};
};

uint32_t BlockUntilReleased(void* context) {
  auto* blocking = static_cast<Blocking*>(context);
  blocking->gate.entered.release();
  blocking->gate.leave.acquire();
  usleep(20000);
  blocking->returned = true;
  return 0;
}

TEST_F(TimeoutConcurrency, DestructionWaitsForARunningCallback) {
  for (bool own_thread : {false, true}) {
    SCOPED_TRACE(own_thread ? "own thread" : "monitor thread");
    Blocking blocking;
    auto timeout = std::make_unique<Timeout>(&BlockUntilReleased, &blocking, 0, own_thread);
    ASSERT_TRUE(blocking.gate.entered.try_acquire_for(kLongWait));
    std::atomic<bool> destroyed{false};
    std::atomic<bool> returned_before_destroyed{false};
    std::thread destroyer([&] {
      timeout.reset();
      returned_before_destroyed = blocking.returned.load();
      destroyed = true;
    });
    usleep(50000);
    EXPECT_FALSE(destroyed);
    blocking.gate.leave.release();
    destroyer.join();
    EXPECT_TRUE(returned_before_destroyed);
  }
}

struct SelfDestroying {
  std::unique_ptr<Timeout> timeout;
  std::binary_semaphore made{0};  // released by the test once `timeout` is set
  std::binary_semaphore done{0};
};

uint32_t DestroyItself(void* context) {
  auto* self = static_cast<SelfDestroying*>(context);
  self->made.acquire();
  self->timeout.reset();  // returns at once, although the callback is running
  self->done.release();
  return 0;
}

TEST_F(TimeoutConcurrency, DestructionInsideTheCallbackReturnsAtOnce) {
  for (bool own_thread : {false, true}) {
    SCOPED_TRACE(own_thread ? "own thread" : "monitor thread");
    const size_t live = PlatformStandin::LiveThreadCount();
    SelfDestroying self;
    self.timeout = std::make_unique<Timeout>(&DestroyItself, &self, 0, own_thread);
    self.made.release();
    ASSERT_TRUE(self.done.try_acquire_for(kLongWait));
    // The last timeout is gone, so the monitor thread (and the own thread) end by themselves.
    EXPECT_TRUE(LiveThreadsReach(live));
  }
}

struct Sleeper {
  std::binary_semaphore entered{0};
  std::atomic<uint64_t> thread{0};
};

uint32_t SleepAWhile(void* context) {
  auto* sleeper = static_cast<Sleeper*>(context);
  sleeper->thread = Self();
  sleeper->entered.release();
  usleep(100000);
  return 0;
}

TEST_F(TimeoutConcurrency, OwnThreadRunsTheCallbackAndIsWaitedFor) {
  Probe on_monitor;
  Timeout keep_monitor(&Record, &on_monitor, 0, false);
  ASSERT_TRUE(on_monitor.fired.try_acquire_for(kLongWait));
  const size_t live = PlatformStandin::LiveThreadCount();
  const size_t created = PlatformStandin::CreatedThreadCount();

  Sleeper sleeper;
  auto timeout = std::make_unique<Timeout>(&SleepAWhile, &sleeper, 0, true);
  ASSERT_TRUE(sleeper.entered.try_acquire_for(kLongWait));
  EXPECT_EQ(PlatformStandin::CreatedThreadCount(), created + 1);
  EXPECT_NE(sleeper.thread, on_monitor.thread);
  EXPECT_NE(sleeper.thread, Self());
  timeout.reset();
  // Destruction returned only after the own thread had ended.
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), live);
}

TEST_F(TimeoutConcurrency, MonitorThreadLivesWhileTimeoutsExist) {
  const size_t live = PlatformStandin::LiveThreadCount();
  const size_t created = PlatformStandin::CreatedThreadCount();
  auto first = std::make_unique<Timeout>(&Record, nullptr, 60000, false);
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), live + 1);
  auto second = std::make_unique<Timeout>(&Record, nullptr, 60000, false);
  EXPECT_EQ(PlatformStandin::CreatedThreadCount(), created + 1);  // one monitor for both
  first.reset();
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), live + 1);
  second.reset();
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), live);  // the last one joined the monitor
  Timeout third(&Record, nullptr, 60000, false);
  EXPECT_EQ(PlatformStandin::CreatedThreadCount(), created + 2);
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), live + 1);
}

TEST_F(TimeoutConcurrency, MonitorThreadThatCannotBeMadeIsThrown) {
  const size_t live = PlatformStandin::LiveThreadCount();
  PlatformStandin::SetThreadCreationFails(true);
  Probe probe;
  const Error e = TestSupport::ExpectThrows<Error>([&] { Timeout timeout(&Record, &probe, 0, false); });
  PlatformStandin::SetThreadCreationFails(false);
  EXPECT_THAT(e, HasCode(7u));
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), live);
  // Nothing was left behind: the next timeout makes a monitor and fires.
  Timeout timeout(&Record, &probe, 0, false);
  ASSERT_TRUE(probe.fired.try_acquire_for(kLongWait));
}

TEST_F(TimeoutConcurrency, FailedAllocationWhileMakingLeavesNothingBehind) {
  const size_t live = PlatformStandin::LiveThreadCount();
  Probe probe;
  std::unique_ptr<Timeout> timeout;
  uint64_t fail_at = 1;
  for (;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    const size_t created = PlatformStandin::CreatedThreadCount();
    bool failed = false;
    {
      TestSupport::FailNthAllocation fail(fail_at);
      try {
        timeout = std::make_unique<Timeout>(&Record, &probe, 0, false);
      } catch (const std::bad_alloc&) {
      }
      failed = fail.Failed();
    }
    if (!failed) break;
    EXPECT_EQ(timeout, nullptr);
    // A monitor thread that was started has been joined again.
    EXPECT_EQ(PlatformStandin::LiveThreadCount(), live);
    EXPECT_LE(PlatformStandin::CreatedThreadCount(), created + 1);
  }
  ASSERT_TRUE(probe.fired.try_acquire_for(kLongWait));
  EXPECT_EQ(probe.calls, 1);
  // The monitor's data, its record and accessor, the thread, the implementation and its
  // share, the set entry: each of them failed once.
  EXPECT_GE(fail_at, 8u);
}

// Makes one allocation of the monitor thread fail: armed in one callback, disarmed in a later one.
struct MonitorAllocationFailure {
  uint64_t fail_at = 0;
  std::unique_ptr<TestSupport::FailNthAllocation> fail;
  bool failed = false;
  std::binary_semaphore disarmed{0};
};

uint32_t ArmAllocationFailure(void* context) {
  auto* failure = static_cast<MonitorAllocationFailure*>(context);
  failure->fail = std::make_unique<TestSupport::FailNthAllocation>(failure->fail_at);
  return 0;
}

uint32_t DisarmAllocationFailure(void* context) {
  auto* failure = static_cast<MonitorAllocationFailure*>(context);
  failure->failed = failure->fail->Failed();
  failure->fail.reset();
  failure->disarmed.release();
  return 0;
}

TEST_F(TimeoutConcurrency, FailedAllocationForAnOwnThreadLeavesNothingRunning) {
  const size_t live = PlatformStandin::LiveThreadCount();
  uint64_t fail_at = 1;
  for (;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    Probe probe;
    MonitorAllocationFailure failure;
    failure.fail_at = fail_at;
    {
      // Deadlines 0, 1 and 2 ms from successive moments: the monitor fires them in this order.
      Timeout arm(&ArmAllocationFailure, &failure, 0, false);
      Timeout own(&Record, &probe, 1, true);
      Timeout disarm(&DisarmAllocationFailure, &failure, 2, false);
      ASSERT_TRUE(failure.disarmed.try_acquire_for(kLongWait));
      if (!failure.failed) {
        ASSERT_TRUE(probe.fired.try_acquire_for(kLongWait));
      }
    }
    // The own thread has been joined; the monitor may have disposed of the last timeout itself.
    EXPECT_TRUE(LiveThreadsReach(live));
    if (!failure.failed) break;
    EXPECT_EQ(probe.calls, 0);
  }
  // The thread's reference, its accessor and the library's handle: each of them failed once.
  EXPECT_GE(fail_at, 4u);
}

// Keeps the errors traced to it.
class ErrorSink : public TraceLogic {
 public:
  void TraceError(uintptr_t, uint32_t level, const Error& error) override {
    std::lock_guard lock(mutex_);
    levels_.push_back(level);
    errors_.push_back(error);
  }
  bool ForceAll() const override { return true; }
  std::vector<uint32_t> Levels() {
    std::lock_guard lock(mutex_);
    return levels_;
  }
  std::vector<Error> Errors() {
    std::lock_guard lock(mutex_);
    return errors_;
  }

 private:
  std::mutex mutex_;
  std::vector<uint32_t> levels_;
  std::vector<Error> errors_;
};

TEST_F(TimeoutConcurrency, OwnThreadThatCannotBeMadeIsTracedAndTheMonitorGoesOn) {
  ErrorSink sink;
  AddTraceLogic(&sink);
  {
    Probe keep;
    Timeout keep_monitor(&Record, &keep, 60000, false);
    PlatformStandin::SetThreadCreationFails(true);
    Probe never;
    auto failed = std::make_unique<Timeout>(&Record, &never, 0, true);
    const auto end = steady_clock::now() + kLongWait;
    while (sink.Errors().empty() && steady_clock::now() < end) usleep(1000);
    PlatformStandin::SetThreadCreationFails(false);
    ASSERT_EQ(sink.Errors().size(), 1u);
    EXPECT_THAT(sink.Errors()[0], HasCode(7u));
    EXPECT_EQ(sink.Levels()[0], 4u);
    // The monitor thread is still there and fires the next timeout.
    Probe next;
    Timeout next_timeout(&Record, &next, 0, false);
    ASSERT_TRUE(next.fired.try_acquire_for(kLongWait));
    failed.reset();
    EXPECT_EQ(never.calls, 0);
  }
  RemoveTraceLogic(&sink);
}

uint32_t ThrowAnError(void* context) {
  ++static_cast<Probe*>(context)->calls;
  throw Error(0x01490002, u"Callback failed", ErrorLocation{});
}

// Destroys another timeout from inside a callback.
struct Destroyer {
  std::unique_ptr<Timeout>* target = nullptr;
  std::binary_semaphore done{0};
};

uint32_t DestroyTheTarget(void* context) {
  auto* destroyer = static_cast<Destroyer*>(context);
  destroyer->target->reset();
  destroyer->done.release();
  return 0;
}

TEST_F(TimeoutConcurrency, CallbackThatThrowsIsTracedAndTheMonitorGoesOn) {
  ErrorSink sink;
  AddTraceLogic(&sink);
  {
    Probe thrower;
    auto thrown = std::make_unique<Timeout>(&ThrowAnError, &thrower, 0, false);
    const auto end = steady_clock::now() + kLongWait;
    while (sink.Errors().empty() && steady_clock::now() < end) usleep(1000);
    ASSERT_EQ(sink.Errors().size(), 1u);
    EXPECT_THAT(sink.Errors()[0], HasCode(0x01490002u));
    // No callback runs any more: a destruction on the monitor thread does not count as one
    // from inside the callback.
    EXPECT_EQ(Detail::TimeoutCallbackThread(*thrown), 0u);
    // Destroyed on the thread the callback threw on; the monitor fires the next timeout.
    Destroyer destroyer;
    destroyer.target = &thrown;
    Timeout destroy(&DestroyTheTarget, &destroyer, 0, false);
    ASSERT_TRUE(destroyer.done.try_acquire_for(kLongWait));
    EXPECT_EQ(thrown, nullptr);
    EXPECT_EQ(thrower.calls, 1);
  }
  RemoveTraceLogic(&sink);
}

TEST_F(TimeoutConcurrency, ManyThreadsArmingAndDestroying) {
  const size_t live = PlatformStandin::LiveThreadCount();
  constexpr int kThreads = 8;
  constexpr int kRounds = 150;
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &calls] {
      for (int round = 0; round < kRounds; ++round) {
        const uint32_t delay = static_cast<uint32_t>((t + round) % 3);
        const bool own_thread = (t + round) % 4 == 0;
        Timeout timeout(
            [](void* context) -> uint32_t {
              ++*static_cast<std::atomic<int>*>(context);
              return 0;
            },
            &calls, delay, own_thread);
        if (round % 2 == 0) usleep(static_cast<useconds_t>(500 * (round % 5)));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(calls, kThreads * kRounds);
  EXPECT_GT(calls, 0);
  EXPECT_TRUE(LiveThreadsReach(live));
}

}  // namespace
}  // namespace Common
