// The wait-completion handler: the target first, then the waiters in arrival order; waits
// with and without propagation, late waits, second completions and cancels.
#include "enterprise/common/async/wait_completion_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/async/error.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using TestSupport::HasCode;

Common::Error Failure() { return Common::Error(0x01490002, u"Backup failed", COMMON_ERROR_LOCATION()); }

TEST(WaitCompletionHandler, TargetFirstThenThreeWaitsInTheOrderPerformed) {
  for (const bool propagate : {false, true}) {
    SCOPED_TRACE(propagate);
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](std::string what) {
      std::lock_guard<std::mutex> lock(mutex);
      order.push_back(std::move(what));
    };
    Async::WaitCompletionHandler waiter;
    waiter.SetPropagateResult(propagate);
    RecordingHandler target;
    target.on_completed = [&](const Common::Error&) { note("target"); };
    waiter.SetTarget(&target);
    RecordingHandler handlers[3];
    std::vector<std::unique_ptr<Async::Action>> actions;
    std::vector<std::shared_ptr<Async::Job>> jobs;
    for (int i = 0; i < 3; ++i) {
      handlers[i].on_completed = [&, i](const Common::Error&) { note("wait " + std::to_string(i)); };
      actions.push_back(waiter.MakeWaitAction());
      jobs.push_back(actions.back()->Perform(handlers[i]));
      EXPECT_EQ(handlers[i].calls.load(), 0);
    }
    waiter.Completed(Failure());
    EXPECT_EQ(order, (std::vector<std::string>{"target", "wait 0", "wait 1", "wait 2"}));
    EXPECT_THAT(target.Last(), HasCode(0x01490002u));
    for (const RecordingHandler& handler : handlers) {
      ASSERT_EQ(handler.calls.load(), 1);
      EXPECT_EQ(handler.Last().GetCode(), propagate ? 0x01490002u : 0u);
    }
  }
}

TEST(WaitCompletionHandler, AWaitMadeBeforeAndPerformedAfterCompletesInsidePerform) {
  Async::WaitCompletionHandler waiter;
  waiter.SetPropagateResult(true);
  RecordingHandler target;
  waiter.SetTarget(&target);
  auto early = waiter.MakeWaitAction();
  waiter.Completed(Failure());
  RecordingHandler handler;
  const auto job = early->Perform(handler);
  EXPECT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0x01490002u));
}

TEST(WaitCompletionHandler, LateWaitsReportTheStoredResultOnlyWhileTheLogicLives) {
  Async::WaitCompletionHandler waiter;
  waiter.SetPropagateResult(true);
  RecordingHandler target;
  waiter.SetTarget(&target);
  auto kept = waiter.MakeWaitAction();
  waiter.Completed(Failure());
  {
    RecordingHandler handler;
    auto late = waiter.MakeWaitAction();
    const auto job = late->Perform(handler);
    EXPECT_THAT(handler.Last(), HasCode(0x01490002u));
  }
  kept.reset();
  RecordingHandler handler;
  auto after_all = waiter.MakeWaitAction();
  EXPECT_EQ(after_all->Perform(handler), nullptr);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_TRUE(handler.Last().IsSuccess());
}

TEST(WaitCompletionHandler, ASecondCompletionReachesOnlyTheTarget) {
  Async::WaitCompletionHandler waiter;
  RecordingHandler target;
  waiter.SetTarget(&target);
  RecordingHandler handler;
  auto wait = waiter.MakeWaitAction();
  const auto job = wait->Perform(handler);
  waiter.Completed(Common::Success);
  waiter.Completed(Failure());
  EXPECT_EQ(target.calls.load(), 2);
  EXPECT_THAT(target.Last(), HasCode(0x01490002u));
  EXPECT_EQ(handler.calls.load(), 1);
  EXPECT_TRUE(handler.Last().IsSuccess());
}

TEST(WaitCompletionHandler, CancelsBeforeTheCompletion) {
  struct Case {
    const char* name;
    bool uncancellable;
    bool propagate;
    uint32_t at_cancel;  // the code the waiter gets inside Cancel, 0 for success
    bool completes_at_cancel;
  };
  const Case cases[] = {
      {"plain", false, false, Async::kCancelledCode, true},
      {"propagating: the stored result, success then", false, true, 0, true},
      {"uncancellable", true, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Async::WaitCompletionHandler waiter;
    waiter.SetPropagateResult(c.propagate);
    RecordingHandler target;
    waiter.SetTarget(&target);
    RecordingHandler handler;
    auto wait = c.uncancellable ? waiter.MakeUncancellableWaitAction() : waiter.MakeWaitAction();
    const auto job = wait->Perform(handler);
    ASSERT_NE(job, nullptr);
    job->Cancel();
    EXPECT_EQ(handler.calls.load(), c.completes_at_cancel ? 1 : 0);
    if (c.completes_at_cancel) {
      EXPECT_EQ(handler.Last().GetCode(), c.at_cancel);
    }
    waiter.Completed(Failure());
    EXPECT_EQ(handler.calls.load(), 1);
    if (!c.completes_at_cancel) {
      EXPECT_TRUE(handler.Last().IsSuccess());
    }
  }
}

TEST(WaitCompletionHandler, WithoutATargetTheWaitersAreStillReleased) {
  Async::WaitCompletionHandler waiter;
  RecordingHandler handler;
  auto wait = waiter.MakeWaitAction();
  const auto job = wait->Perform(handler);
  waiter.Completed(Common::Success);
  EXPECT_EQ(handler.calls.load(), 1);
}

// Propagating waits cancelled on one thread while another completes the handler: each waiter
// hears once, with success (cancelled first) or with the completion's error.
TEST(WaitCompletionHandlerConcurrency, CancelsRaceTheCompletion) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end || rounds < 20) {
    ++rounds;
    constexpr int kWaits = 16;
    Async::WaitCompletionHandler waiter;
    waiter.SetPropagateResult(true);
    RecordingHandler target;
    waiter.SetTarget(&target);
    std::vector<RecordingHandler> handlers(kWaits);
    std::vector<std::unique_ptr<Async::Action>> actions;
    std::vector<std::shared_ptr<Async::Job>> jobs;
    for (int i = 0; i < kWaits; ++i) {
      actions.push_back(waiter.MakeWaitAction());
      jobs.push_back(actions.back()->Perform(handlers[i]));
    }
    std::atomic<bool> go{false};
    std::thread completer([&] {
      while (!go.load()) {
      }
      waiter.Completed(Failure());
    });
    go.store(true);
    for (auto& job : jobs) job->Cancel();
    completer.join();
    for (const RecordingHandler& handler : handlers) {
      ASSERT_EQ(handler.calls.load(), 1);
      const uint32_t code = handler.Last().GetCode();
      EXPECT_TRUE(code == 0 || code == 0x01490002u) << std::hex << code;
    }
  }
}

}  // namespace
