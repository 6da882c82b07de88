#include "enterprise/common/async/sync_cancel_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "enterprise/common/async/completion.h"
#include "tests/core/common/unix/sync_test_support.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using AsyncTest::ScriptedAction;
using AsyncTest::ScriptedJob;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;

// An action whose job counts cancels; the test completes it through `handler`.
struct PendingAction {
  std::atomic<Async::ActionHandler*> handler{nullptr};
  std::shared_ptr<ScriptedJob> job = std::make_shared<ScriptedJob>();
  ScriptedAction action{[this](Async::ActionHandler& h) {
    handler = &h;
    return job;
  }};
};

TEST(SyncCancelJob, CancelAfterTheCompletionReturnsAtOnce) {
  RecordingHandler outer;
  ScriptedAction action([](Async::ActionHandler& h) { return Async::CompleteImmediatelyWithSuccess(h); });
  Async::Detail::BasicSyncCancelAction wrapped(action);
  std::shared_ptr<Async::Job> job = wrapped.Perform(outer);
  ASSERT_TRUE(job);
  job->Cancel();
  job->Cancel();
  EXPECT_EQ(outer.calls.load(), 1);
  EXPECT_THAT(outer.Last(), IsSuccess());
}

TEST(SyncCancelJob, CancelledActionDeliversItsResultBeforeCancelReturns) {
  RecordingHandler outer;
  PendingAction pending;
  pending.job->on_cancel = [&] {
    pending.handler.load()->Completed(Async::MakeCancelledError(COMMON_ERROR_LOCATION()));
  };
  std::shared_ptr<Async::Job> job = Async::Detail::PerformSyncCancel(pending.action, outer);
  job->Cancel();
  EXPECT_EQ(pending.job->cancels.load(), 1);
  ASSERT_EQ(outer.calls.load(), 1);
  EXPECT_THAT(outer.Last(), HasCode(0xF90004));
  EXPECT_THAT(outer.Last().GetReason(), HasCode(0xF90002));
}

TEST(SyncCancelJob, FailureInsidePerformNamesTheJob) {
  RecordingHandler outer;
  auto failing = [](Async::ActionHandler& h) {
    return Async::CompleteImmediately(h, Common::Error(0x00AB0031, COMMON_ERROR_LOCATION()));
  };
  Async::Detail::SyncCancelAction<decltype(failing)> action(failing);
  std::shared_ptr<Async::Job> job = action.Perform(outer);
  ASSERT_EQ(outer.calls.load(), 1);
  EXPECT_THAT(outer.Last(), HasCode(0xF90004));
  EXPECT_THAT(outer.Last(), TextIs("Job that is cancelled synchronously"));
  EXPECT_THAT(outer.Last().GetReason(), HasCode(0x00AB0031));
  EXPECT_EQ(job->Describe().location.function, std::string("Describe"));
}

// The outer handler's own thread cannot wait for the Completed it is inside.
TEST(SyncCancelJob, CancelFromInsideTheOuterHandlerReturns) {
  RecordingHandler outer;
  PendingAction pending;
  std::shared_ptr<Async::Job> job = Async::Detail::PerformSyncCancel(pending.action, outer);
  int returned = 0;
  outer.on_completed = [&](const Common::Error&) {
    job->Cancel();
    ++returned;
  };
  pending.handler.load()->Completed(Common::Success);
  EXPECT_EQ(returned, 1);
  ASSERT_EQ(outer.calls.load(), 1);
  EXPECT_THAT(outer.Last(), IsSuccess());
  job->Cancel();
  EXPECT_EQ(outer.calls.load(), 1);
}

// A canceller that arrives while the outer handler runs returns only after it has returned.
TEST(SyncCancelJobConcurrency, CancelDuringTheOuterHandlerWaitsForIt) {
  RecordingHandler outer;
  PendingAction pending;
  std::shared_ptr<Async::Job> job = Async::Detail::PerformSyncCancel(pending.action, outer);
  std::atomic<bool> handler_returned{false};
  std::atomic<bool> cancel_returned_early{false};
  std::atomic<bool> cancelling{false};
  std::thread canceller;
  outer.on_completed = [&](const Common::Error&) {
    canceller = std::thread([&] {
      cancelling = true;
      job->Cancel();
      if (!handler_returned.load()) cancel_returned_early = true;
    });
    // Give the canceller time to arrive and block; the run has ended, so its job hears nothing.
    TestSupport::WaitUntil([&] { return cancelling.load(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    handler_returned = true;
  };
  pending.handler.load()->Completed(Common::Success);
  canceller.join();
  EXPECT_FALSE(cancel_returned_early.load());
  EXPECT_EQ(outer.calls.load(), 1);
}

// Cancellers from before the completion and from during the outer handler all return, every
// time, also with chains of displaced cancellers on both sides.
TEST(SyncCancelJobConcurrency, CancellersBeforeAndDuringTheOuterHandlerAllReturn) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end || rounds < 5) {
    ++rounds;
    const int before_count = 1 + rounds % 3;
    const int during_count = 1 + (rounds / 3) % 3;
    RecordingHandler outer;
    PendingAction pending;
    std::shared_ptr<Async::Job> job = Async::Detail::PerformSyncCancel(pending.action, outer);
    std::atomic<int> returned{0};
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    auto cancel = [&] {
      started.fetch_add(1);
      job->Cancel();
      returned.fetch_add(1);
    };
    for (int i = 0; i < before_count; ++i) threads.emplace_back(cancel);
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return started.load() == before_count; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::vector<std::thread> during;
    outer.on_completed = [&](const Common::Error&) {
      for (int i = 0; i < during_count; ++i) during.emplace_back(cancel);
      TestSupport::WaitUntil([&] { return started.load() == before_count + during_count; });
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      EXPECT_EQ(returned.load(), 0);
    };
    std::thread completer([&] { pending.handler.load()->Completed(Common::Success); });
    completer.join();
    for (std::thread& t : threads) t.join();
    for (std::thread& t : during) t.join();
    ASSERT_EQ(returned.load(), before_count + during_count);
    ASSERT_EQ(outer.calls.load(), 1);
  }
}

}  // namespace
