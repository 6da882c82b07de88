/*
 * Checks the gateway, a lock for shared and exclusive captures that reports admission through a
 * handler instead of blocking. A capture is given a flag slot and a handler; on admission the slot
 * is filled and the handler called with success, and destroying the flag releases the capture and
 * admits waiters in order of arrival. A waiter may instead be cancelled or fail for lack of
 * memory, and is then told so once. Later tests fail single allocations in turn, then mix
 * captures, releases and cancels on several threads. Slots and handlers are used by reference and
 * must outlive their request.
 */
#include "enterprise/common/async/gateway.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/async/service.h"
#include "enterprise/common/async/synchronization_callback.h"
#include "enterprise/common/async/thread_environment_scope.h"
#include "enterprise/common/async/waiting_handler.h"
#include "tests/core/common/unix/sync_test_support.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using AsyncTest::ScopedServiceMode;
using PlatformStandin::AsyncServiceMode;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;
using FlagSlot = Async::Gateway::FlagSlot;

// One capture: its slot, its handler and the order in which it was admitted.
struct Capture {
  // Empty while the capture waits and after a cancel; resetting it gives the capture back.
  FlagSlot flag;
  RecordingHandler handler;
  std::shared_ptr<Async::Job> job;
  // True only while the flag is held: one call, with success, and a slot that is still filled.
  // After the flag is reset it is false again.
  bool Admitted() const { return handler.calls.load() == 1 && handler.Last().IsSuccess() && flag != nullptr; }
};

// The edge cases run with the stand-in's service and without one.
class GatewayTest : public ::testing::TestWithParam<bool> {
 protected:
  // Set up before the test body runs, so gateways made there already find the service present or
  // absent.
  ScopedServiceMode mode_{AsyncServiceMode::kManual, GetParam()};
};

TEST_P(GatewayTest, SharedJoinsSharedUnlessAnExclusiveWaits) {
  Async::Gateway gate;
  Capture first, second, exclusive, third;
  first.job = gate.CaptureShared(first.flag, first.handler);
  second.job = gate.CaptureShared(second.flag, second.handler);
  EXPECT_TRUE(first.Admitted());
  EXPECT_TRUE(second.Admitted());
  exclusive.job = gate.CaptureExclusive(exclusive.flag, exclusive.handler);
  // The gate is held only by shared captures, but an exclusive one waits. If this capture joined
  // the holders, a steady flow of shared ones could keep the exclusive waiting for ever.
  third.job = gate.CaptureShared(third.flag, third.handler);
  EXPECT_EQ(exclusive.handler.calls.load(), 0);
  EXPECT_EQ(third.handler.calls.load(), 0);
  first.flag.reset();
  // One of two shared flags is gone; the exclusive needs both to be.
  EXPECT_EQ(exclusive.handler.calls.load(), 0);
  second.flag.reset();
  EXPECT_TRUE(exclusive.Admitted());
  EXPECT_EQ(third.handler.calls.load(), 0);
  exclusive.flag.reset();
  EXPECT_TRUE(third.Admitted());
}

TEST_P(GatewayTest, SharedWaitersAreAdmittedTogetherAndTheExclusiveAfterAllOfThem) {
  FlagSlot initial;
  // This constructor hands out the first flag itself: the gate starts captured, and everything
  // asked for afterwards has to queue.
  Async::Gateway gate(initial);
  ASSERT_NE(initial, nullptr);
  Capture shared[3], exclusive;
  for (Capture& c : shared) c.job = gate.CaptureShared(c.flag, c.handler);
  exclusive.job = gate.CaptureExclusive(exclusive.flag, exclusive.handler);
  for (Capture& c : shared) EXPECT_EQ(c.handler.calls.load(), 0);
  // One release admits the whole run of shared waiters up to the exclusive one.
  initial.reset();
  for (Capture& c : shared) EXPECT_TRUE(c.Admitted());
  EXPECT_EQ(exclusive.handler.calls.load(), 0);
  // Released out of order, with the middle one last: the exclusive waits for the number of flags
  // to reach zero and not for a certain flag.
  shared[0].flag.reset();
  shared[2].flag.reset();
  EXPECT_EQ(exclusive.handler.calls.load(), 0);
  shared[1].flag.reset();
  EXPECT_TRUE(exclusive.Admitted());
}

TEST_P(GatewayTest, ExclusiveOnAnOpenGateQueuesBehindWaiters) {
  FlagSlot initial;
  Async::Gateway gate(initial);
  Capture shared, waiting, late;
  std::vector<std::string> order;
  // While `shared` is being admitted it gives its flag back: the gate is open, `waiting` is
  // still queued, and `late` must queue behind it.
  shared.handler.on_completed = [&](const Common::Error&) {
    order.push_back("shared");
    shared.flag.reset();
    // Being admitted at once would overtake `waiting`, which arrived earlier.
    late.job = gate.CaptureExclusive(late.flag, late.handler);
    EXPECT_EQ(late.handler.calls.load(), 0);
    EXPECT_EQ(waiting.handler.calls.load(), 0);  // not admitted on this stack
    order.push_back("shared returns");
  };
  waiting.handler.on_completed = [&](const Common::Error&) { order.push_back("waiting"); };
  late.handler.on_completed = [&](const Common::Error&) { order.push_back("late"); };
  shared.job = gate.CaptureShared(shared.flag, shared.handler);
  waiting.job = gate.CaptureExclusive(waiting.flag, waiting.handler);
  // The chain starts here: `shared` is admitted and returns its flag within its own handler, and
  // `waiting` follows once that handler has returned.
  initial.reset();
  EXPECT_TRUE(waiting.Admitted());
  EXPECT_EQ(late.handler.calls.load(), 0);
  waiting.flag.reset();
  EXPECT_TRUE(late.Admitted());
  // "shared returns" stands before "waiting", so no handler was called inside another one.
  EXPECT_EQ(order, (std::vector<std::string>{"shared", "shared returns", "waiting", "late"}));
}

TEST_P(GatewayTest, CancelledWaiterGetsTheCancelErrorAndKeepsTheOrder) {
  FlagSlot initial;
  Async::Gateway gate(initial);
  Capture cancelled, next;
  cancelled.job = gate.CaptureExclusive(cancelled.flag, cancelled.handler);
  next.job = gate.CaptureExclusive(next.flag, next.handler);
  cancelled.job->Cancel();
  ASSERT_EQ(cancelled.handler.calls.load(), 1);
  EXPECT_THAT(cancelled.handler.Last(), HasCode(0xF90002));
  // The request is already finished; a second cancel must not call the handler again.
  cancelled.job->Cancel();
  EXPECT_EQ(cancelled.handler.calls.load(), 1);
  EXPECT_EQ(next.handler.calls.load(), 0);
  // The cancelled request was first in the queue and must be passed over, without getting a flag
  // or a second call.
  initial.reset();
  EXPECT_EQ(cancelled.flag, nullptr);
  EXPECT_TRUE(next.Admitted());
  EXPECT_EQ(cancelled.handler.calls.load(), 1);
  // A granted capture is not affected by a cancel.
  next.job->Cancel();
  EXPECT_EQ(next.handler.calls.load(), 1);
  next.flag.reset();
  Capture after;
  after.job = gate.CaptureExclusive(after.flag, after.handler);
  // Neither the cancelled request nor the cancel of a granted one has left the gate captured.
  EXPECT_TRUE(after.Admitted());
}

TEST_P(GatewayTest, CaptureIntoAnOccupiedSlotReportsAndReplacesTheOldFlag) {
  TestSupport::AssertionRecorder assertions;
  Async::Gateway first_gate;
  Async::Gateway second_gate;
  Capture capture;
  capture.job = first_gate.CaptureExclusive(capture.flag, capture.handler);
  ASSERT_TRUE(capture.Admitted());
  RecordingHandler second_handler;
  // The slot still holds the first gate's flag. The capture reports this with an assertion but
  // goes on, and the new flag replaces the old one.
  std::shared_ptr<Async::Job> second = second_gate.CaptureExclusive(capture.flag, second_handler);
  EXPECT_EQ(second_handler.calls.load(), 1);
  const std::vector<std::string> messages = assertions.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("!Lock.get() && \"Gateway flag is already acquired.\""), std::string::npos);
  // The first gate's flag was destroyed: it is open again.
  Capture again;
  again.job = first_gate.CaptureExclusive(again.flag, again.handler);
  EXPECT_TRUE(again.Admitted());
}

// The gateway is destroyed with one flag out and one request waiting. The flag can still admit the
// waiter, so the state they use must not end with the gateway object.
TEST_P(GatewayTest, FlagsAndWaitersOutliveTheGateway) {
  Capture holder, waiter;
  {
    Async::Gateway gate;
    holder.job = gate.CaptureExclusive(holder.flag, holder.handler);
    waiter.job = gate.CaptureShared(waiter.flag, waiter.handler);
  }
  EXPECT_EQ(waiter.handler.calls.load(), 0);
  holder.flag.reset();
  EXPECT_TRUE(waiter.Admitted());
}

// The handler of `first` does not return until `second` is admitted, while the thread that works
// through the queue is inside that handler. Both are shared, so both may be admitted, but only if
// the blocked thread passes the rest of the queue on; otherwise it would wait for itself.
TEST_P(GatewayTest, HandlerThatBlocksHandsTheQueueOn) {
  FlagSlot initial;
  Async::Gateway gate(initial);
  Capture first, second;
  Async::WaitingHandler second_admitted(true);
  first.handler.on_completed = [&](const Common::Error&) {
    // Without a service the fork admits `second` inline; with the stand-in in manual mode the
    // forked work runs when the test runs the service.
    if (!GetParam()) {
      EXPECT_THAT(second_admitted.Wait(nullptr), IsSuccess());
      return;
    }
    // Does by hand what is due before a thread blocks: the callback passes the queue on to a
    // forked work.
    Async::RunSynchronizationCallbacks(nullptr);
    // Exactly one work, the fork that carries on with the queue.
    EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), 1u);
    EXPECT_TRUE(second.Admitted());
  };
  second.handler.on_completed = [&](const Common::Error& result) { second_admitted.Completed(result); };
  first.job = gate.CaptureShared(first.flag, first.handler);
  second.job = gate.CaptureShared(second.flag, second.handler);
  initial.reset();
  EXPECT_TRUE(first.Admitted());
  EXPECT_TRUE(second.Admitted());
}

TEST_P(GatewayTest, RequestsDescribeTheirKind) {
  Async::Gateway gate;
  Capture exclusive, shared;
  exclusive.job = gate.CaptureExclusive(exclusive.flag, exclusive.handler);
  shared.job = gate.CaptureShared(shared.flag, shared.handler);
  EXPECT_EQ(exclusive.job->Describe().text, Common::String(u"Exclusive capture of a gateway"));
  EXPECT_EQ(shared.job->Describe().text, Common::String(u"Shared capture of a gateway"));
  EXPECT_EQ(std::string(shared.job->Describe().location.function), "Describe");
  // Each request has an id of its own, even at the same gate.
  EXPECT_NE(exclusive.job->GetId(), shared.job->GetId());
  // Locals are destroyed in reverse order, so `shared` would go first and this flag would then
  // admit a request whose handler is gone. Releasing here admits it while the handler exists.
  exclusive.flag.reset();
}

// Runs each of the tests above twice, with and without a service.
INSTANTIATE_TEST_SUITE_P(ServiceOrNone, GatewayTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("WithService") : std::string("NoService");
                         });

TEST(Gateway, HandlerRunsInTheCapturingThreadsEnvironment) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  FlagSlot initial;
  Async::Gateway gate(initial);
  Capture capture;
  std::string label = "unset";
  // Reads the label inside the completion, the only place where the capturer's environment is
  // expected.
  capture.handler.on_completed = [&](const Common::Error&) { label = PlatformStandin::CurrentEnvironmentLabel(); };
  {
    Async::ThreadEnvironmentScope scope(&Async::GetServiceInstance()->GetEnvironmentProvider(),
                                        PlatformStandin::MakeLabelledEnvironment("capturer"));
    capture.job = gate.CaptureShared(capture.flag, capture.handler);
  }
  // Another thread releases the flag, so its environment is not the capturer's. The service is
  // manual and is not run here, so the handler is called on this thread and the label is complete
  // after the join.
  std::thread releaser([&] { initial.reset(); });
  releaser.join();
  EXPECT_EQ(label, "capturer");
}

// Counts completions without allocating.
class CountingHandler final : public Async::ActionHandler {
 public:
  // An allocation made here would count towards the n-th one that is made to fail and would blur
  // which step of the gateway failed.
  void Completed(const Common::Error& result) override {
    calls += 1;
    last_code = result.GetCode();
  }
  int calls = 0;
  // Starts with a value that no test expects, so a handler that was never called cannot pass for a
  // success, which is 0.
  uint32_t last_code = 0xFFFFFFFF;
};

TEST(Gateway, CaptureWhoseAllocationFailsLeavesTheGateOpen) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  Async::Gateway gate;
  // Fails the first allocation, then the second, and so on, until a pass gets through without
  // reaching the n-th.
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE(n);
    FlagSlot flag;
    CountingHandler handler;
    std::shared_ptr<Async::Job> job;
    bool threw = false;
    bool failed = false;
    {
      TestSupport::FailNthAllocation fail(n);
      try {
        job = gate.CaptureExclusive(flag, handler);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      // Read while the failing scope is still active; the checks below run outside it and may
      // allocate freely.
      failed = fail.Failed();
    }
    if (!failed) {
      ASSERT_FALSE(threw);
      EXPECT_EQ(handler.calls, 1);
      EXPECT_EQ(handler.last_code, 0u);
      EXPECT_NE(flag, nullptr);
      break;
    }
    EXPECT_TRUE(threw);
    // A capture that throws must not also report to its handler: the caller learns of the failure
    // once.
    EXPECT_EQ(handler.calls, 0);
    EXPECT_EQ(flag, nullptr);
    // Nothing holds the gate: the next capture is admitted at once.
    FlagSlot probe_flag;
    CountingHandler probe;
    std::shared_ptr<Async::Job> probe_job = gate.CaptureExclusive(probe_flag, probe);
    ASSERT_EQ(probe.calls, 1);
    EXPECT_NE(probe_flag, nullptr);
  }
}

// Each allocation of a release that admits a waiter fails in turn. A waiter that cannot be
// granted gets the out-of-memory error and the gate goes to the next; nothing throws out of the
// flag's destruction.
TEST(Gateway, WaiterWhoseGrantCannotAllocateFailsAndTheNextIsAdmitted) {
  for (const bool with_service : {false, true}) {
    SCOPED_TRACE(with_service ? "with service" : "without service");
    ScopedServiceMode mode(AsyncServiceMode::kManual, with_service);
    {
      // What a first release makes once (shared errors and their texts, the stand-in's stack
      // of entered environments) is made here, outside the failing allocations.
      FlagSlot initial;
      Async::Gateway gate(initial);
      Capture waiter;
      waiter.job = gate.CaptureExclusive(waiter.flag, waiter.handler);
      initial.reset();
      ASSERT_TRUE(waiter.Admitted());
    }
    for (uint64_t n = 1;; ++n) {
      SCOPED_TRACE(n);
      FlagSlot initial;
      Async::Gateway gate(initial);
      FlagSlot first_flag, next_flag;
      CountingHandler first, next;
      // Both requests are queued behind `initial`, so the release below has to grant `first`
      // before it can reach `next`.
      std::shared_ptr<Async::Job> first_job = gate.CaptureExclusive(first_flag, first);
      std::shared_ptr<Async::Job> next_job = gate.CaptureShared(next_flag, next);
      bool failed = false;
      {
        TestSupport::FailNthAllocation fail(n);
        // The grant happens inside the destruction of the flag. A destructor may not throw by
        // default, so an exception that left it would end the program.
        initial.reset();
        failed = fail.Failed();
      }
      if (!failed) {
        ASSERT_EQ(first.calls, 1);
        EXPECT_EQ(first.last_code, 0u);
        EXPECT_NE(first_flag, nullptr);
        // In the pass without a failure `first` holds the gate exclusively, so `next` waits until
        // that flag is reset.
        EXPECT_EQ(next.calls, 0);
        first_flag.reset();
        ASSERT_EQ(next.calls, 1);
        EXPECT_NE(next_flag, nullptr);
        break;
      }
      ASSERT_EQ(first.calls, 1);
      // The waiter hears of the failed allocation through its handler, since there is no caller to
      // throw to.
      EXPECT_EQ(first.last_code, 0xFFF2u);
      EXPECT_EQ(first_flag, nullptr);
      // The same release goes on to `next`; had it stopped at the failed waiter, nobody would be
      // left to wake the queue.
      ASSERT_EQ(next.calls, 1);
      EXPECT_EQ(next.last_code, 0u);
      EXPECT_NE(next_flag, nullptr);
      // A failed request is finished, just like a granted or a cancelled one, and ignores the
      // cancel.
      first_job->Cancel();
      EXPECT_EQ(first.calls, 1);
      // The failed waiter holds nothing: once `next` is gone the gate is open.
      next_flag.reset();
      FlagSlot probe_flag;
      CountingHandler probe;
      std::shared_ptr<Async::Job> probe_job = gate.CaptureExclusive(probe_flag, probe);
      ASSERT_EQ(probe.calls, 1);
      EXPECT_NE(probe_flag, nullptr);
    }
  }
}

// Each allocation of a capture that has to wait fails in turn, while the queue grows past
// several of its blocks. A capture that fails throws, reports no assertion and is not queued.
TEST(Gateway, WaiterThatCannotBeQueuedThrowsAndIsNotQueued) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  TestSupport::AssertionRecorder assertions;
  FlagSlot initial;
  Async::Gateway gate(initial);
  constexpr int kWaiters = 100;
  std::deque<FlagSlot> flags(kWaiters);
  std::deque<CountingHandler> handlers(kWaiters);
  std::vector<std::shared_ptr<Async::Job>> jobs;
  int failures = 0;
  for (int i = 0; i < kWaiters; ++i) {
    // Retries the same slot and handler until the capture succeeds. If a failed attempt had stayed
    // in the queue, the handler would be called more than once at the release.
    for (uint64_t n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << i << " " << n);
      std::shared_ptr<Async::Job> job;
      bool threw = false;
      bool failed = false;
      {
        TestSupport::FailNthAllocation fail(n);
        try {
          job = gate.CaptureShared(flags[i], handlers[i]);
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        failed = fail.Failed();
      }
      // Every failed allocation must reach the caller as an exception, and nothing else may throw.
      ASSERT_EQ(threw, failed);
      if (!failed) {
        jobs.push_back(std::move(job));
        break;
      }
      ++failures;
      EXPECT_EQ(handlers[i].calls, 0);
    }
  }
  // More failures than waiters means that some captures had more than one allocation to fail.
  EXPECT_GT(failures, kWaiters);
  // The slots stay empty after a failed attempt, so no retry finds its slot occupied.
  EXPECT_EQ(assertions.Messages(), std::vector<std::string>());
  for (const CountingHandler& h : handlers) ASSERT_EQ(h.calls, 0);
  // All the waiters are shared, so this one release admits the hundred of them.
  initial.reset();
  for (int i = 0; i < kWaiters; ++i) {
    ASSERT_EQ(handlers[i].calls, 1) << i;
    EXPECT_EQ(handlers[i].last_code, 0u);
    flags[i].reset();
  }
  FlagSlot probe_flag;
  CountingHandler probe;
  std::shared_ptr<Async::Job> probe_job = gate.CaptureExclusive(probe_flag, probe);
  // The gate opens only when each flag that was granted is gone; one granted to a failed attempt
  // would keep this capture waiting.
  EXPECT_EQ(probe.calls, 1);
}

// Captures from several threads; flags destroyed and captures cancelled on two other threads.
// Never an exclusive flag beside another flag; each handler is called once, with success or
// 0xF90002.
TEST(GatewayConcurrency, MixedCapturesReleasesAndCancels) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 2);
  struct Request {
    FlagSlot flag;
    std::shared_ptr<Async::Job> job;
    std::atomic<int> calls{0};
    std::atomic<int> successes{0};
    bool exclusive = false;
  };
  Async::Gateway gate;
  std::atomic<int> exclusive_holders{0};
  std::atomic<int> shared_holders{0};
  std::atomic<int> violations{0};
  // Guards both queues, `to_release` and `to_cancel`.
  std::mutex release_mutex;
  std::deque<std::pair<Request*, FlagSlot>> to_release;
  std::deque<std::shared_ptr<Async::Job>> to_cancel;
  std::atomic<bool> stop{false};

  // Binds a completion to its request, so that one function can serve all of them.
  class Handler final : public Async::ActionHandler {
   public:
    Handler(Request& request, std::function<void(Request&, const Common::Error&)> on) : request_(request), on_(on) {}
    void Completed(const Common::Error& result) override { on_(request_, result); }

   private:
    Request& request_;
    std::function<void(Request&, const Common::Error&)> on_;
  };
  // A holder is counted after its grant and uncounted before its flag is destroyed. The counters
  // can therefore fall short of the real holders but never exceed them, and a violation seen here
  // is a real one.
  auto on_completed = [&](Request& r, const Common::Error& result) {
    r.calls.fetch_add(1);
    if (result.IsFailure()) {
      if (result.GetCode() != 0xF90002) violations.fetch_add(1);
      return;
    }
    r.successes.fetch_add(1);
    if (r.exclusive) {
      // Each side first adds itself and then reads the other counter. If an exclusive and a shared
      // holder are counted at the same time, at least one of them sees the other.
      if (exclusive_holders.fetch_add(1) != 0 || shared_holders.load() != 0) violations.fetch_add(1);
    } else {
      shared_holders.fetch_add(1);
      if (exclusive_holders.load() != 0) violations.fetch_add(1);
    }
    std::lock_guard<std::mutex> lock(release_mutex);
    // The slot is filled before the handler is called, so the flag can be moved out here for
    // another thread to destroy.
    to_release.emplace_back(&r, std::move(r.flag));
  };
  auto release_one = [&]() -> bool {
    std::pair<Request*, FlagSlot> entry;
    {
      std::lock_guard<std::mutex> lock(release_mutex);
      if (to_release.empty()) return false;
      entry = std::move(to_release.front());
      to_release.pop_front();
    }
    // Must come before the reset: the reset may admit a waiter at once, which would still find
    // this holder counted.
    if (entry.first->exclusive) {
      exclusive_holders.fetch_sub(1);
    } else {
      shared_holders.fetch_sub(1);
    }
    // Outside the lock, because the reset can call a waiter's handler on this thread, and that
    // handler locks `release_mutex` itself.
    entry.second.reset();
    return true;
  };

  auto cancel_one = [&]() -> bool {
    std::shared_ptr<Async::Job> job;
    {
      std::lock_guard<std::mutex> lock(release_mutex);
      if (to_cancel.empty()) return false;
      job = std::move(to_cancel.front());
      to_cancel.pop_front();
    }
    // The request may be waiting, granted or already released by now. The final check wants one
    // call of its handler in each case.
    job->Cancel();
    return true;
  };

  constexpr int kThreads = 3;
  // Requests and handlers are referred to while more are added, and a deque leaves its elements in
  // place when it grows at the end. Each capturing thread has its own pair, so adding needs no
  // lock.
  std::vector<std::deque<Request>> requests(kThreads);
  std::vector<std::deque<Handler>> handlers(kThreads);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  std::vector<std::thread> capturers;
  for (int t = 0; t < kThreads; ++t) {
    capturers.emplace_back([&, t] {
      // Fixed seeds: the choices of each thread are the same in every run, only the interleaving
      // differs.
      std::mt19937 random(static_cast<unsigned>(t) + 1);
      while (std::chrono::steady_clock::now() < end) {
        Request& r = requests[t].emplace_back();
        r.exclusive = random() % 3 == 0;
        Handler& h = handlers[t].emplace_back(r, on_completed);
        // The handler may run inside this call, before `r.job` is assigned, so `on_completed` does
        // not touch the job.
        r.job = r.exclusive ? gate.CaptureExclusive(r.flag, h) : gate.CaptureShared(r.flag, h);
        if (random() % 5 == 0) {
          std::lock_guard<std::mutex> lock(release_mutex);
          to_cancel.push_back(r.job);
        }
        if (requests[t].size() % 64 == 0) std::this_thread::yield();
      }
    });
  }
  std::vector<std::thread> releasers;
  for (int t = 0; t < 2; ++t) {
    releasers.emplace_back([&] {
      while (!stop.load()) {
        const bool cancelled = cancel_one();
        // Yields only when there was nothing to cancel and nothing to release.
        if (!release_one() && !cancelled) std::this_thread::yield();
      }
    });
  }
  for (std::thread& t : capturers) t.join();
  // Everything still waiting is admitted as the releasers go on.
  auto all_called = [&] {
    for (auto& list : requests) {
      for (Request& r : list) {
        if (r.calls.load() == 0) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(TestSupport::WaitUntil(all_called));
  // Not earlier: waiters are admitted only as long as the releasers keep destroying flags.
  stop = true;
  for (std::thread& t : releasers) t.join();
  // Takes what the releasers left behind; the cancel queue is tried only when there is no flag to
  // release.
  while (release_one() || cancel_one()) {
  }
  PlatformStandin::WaitAsyncIdle();
  EXPECT_EQ(violations.load(), 0);
  size_t total = 0;
  for (auto& list : requests) {
    for (Request& r : list) {
      ++total;
      // Admitted or cancelled, each request is reported once, also when both happen at nearly the
      // same time.
      ASSERT_EQ(r.calls.load(), 1);
    }
  }
  EXPECT_GT(total, 0u);
}

// Captures made in one order behind an exclusive flag are admitted in that order: every
// capture before an exclusive one is admitted before it, every capture after it only once its
// flag is gone. Flags are destroyed on other threads.
TEST(GatewayConcurrency, ArrivalOrderIsKept) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 2);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  int rounds = 0;
  // Goes on for 300 ms but makes at least three rounds on a slow machine.
  while (std::chrono::steady_clock::now() < end || rounds < 3) {
    ++rounds;
    constexpr int kCaptures = 200;
    // One capture with the ticks of its admission and of its release, taken from the round's
    // `clock`.
    struct Entry {
      FlagSlot flag;
      RecordingHandler handler;
      std::shared_ptr<Async::Job> job;
      bool exclusive = false;
      std::atomic<uint64_t> admitted_at{0};
      std::atomic<uint64_t> released_at{0};
    };
    // A shared counter instead of real time: each event gets a different tick, so any two can be
    // ordered. Ticks start at 1, which leaves 0 for an event that has not happened.
    std::atomic<uint64_t> clock{0};
    std::deque<Entry> entries(kCaptures);
    std::mutex mutex;
    std::deque<Entry*> granted;
    // Held while the captures are made, so that all of them are queued in index order before the
    // first is admitted.
    FlagSlot initial;
    Async::Gateway gate(initial);
    std::mt19937 random(static_cast<unsigned>(rounds));
    for (int i = 0; i < kCaptures; ++i) {
      Entry& e = entries[i];
      e.exclusive = random() % 4 == 0;
      e.handler.on_completed = [&, entry = &e](const Common::Error&) {
        // Stamped before the entry is offered to the releasers, so an admission always has a lower
        // tick than its release.
        entry->admitted_at = clock.fetch_add(1) + 1;
        std::lock_guard<std::mutex> lock(mutex);
        granted.push_back(entry);
      };
      e.job = e.exclusive ? gate.CaptureExclusive(e.flag, e.handler) : gate.CaptureShared(e.flag, e.handler);
    }
    std::atomic<int> released{0};
    auto releaser = [&] {
      while (released.load() < kCaptures) {
        Entry* e = nullptr;
        {
          std::lock_guard<std::mutex> lock(mutex);
          if (!granted.empty()) {
            e = granted.front();
            granted.pop_front();
          }
        }
        if (e == nullptr) {
          std::this_thread::yield();
          continue;
        }
        // Stamped before the reset, because the reset may admit the next captures at once. If the
        // release gets tick 6, whatever it admits gets 7 or more.
        e->released_at = clock.fetch_add(1) + 1;
        e->flag.reset();
        released.fetch_add(1);
      }
    };
    std::thread a(releaser), b(releaser);
    initial.reset();
    a.join();
    b.join();
    PlatformStandin::WaitAsyncIdle();
    for (int i = 0; i < kCaptures; ++i) {
      const Entry& e = entries[i];
      ASSERT_EQ(e.handler.calls.load(), 1);
      // Shared captures admitted together have no order among themselves, so only the exclusive
      // ones are compared with the rest.
      if (!e.exclusive) continue;
      for (int j = 0; j < kCaptures; ++j) {
        if (j < i) {
          // With shared, shared, exclusive, shared the ticks could be 1 and 2 for the first
          // admissions, 5 for the exclusive one, 6 for its release and 7 for the last. Earlier
          // captures must lie below 5 and later ones above 6.
          ASSERT_LT(entries[j].admitted_at.load(), e.admitted_at.load()) << i << " " << j;
        } else if (j > i) {
          ASSERT_GT(entries[j].admitted_at.load(), e.released_at.load()) << i << " " << j;
        }
      }
    }
  }
}

}  // namespace
