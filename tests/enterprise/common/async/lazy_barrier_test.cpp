// The lazy barrier: jobs made by the first action and handed to the waiting party, the first
// failure, cancels, waits, destruction, and the last completion racing a wait.
#include "enterprise/common/async/lazy_barrier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::Failure;
using AsyncTest::Holds;
using AsyncTest::RecordingHandler;
using AsyncTest::ScriptedAction;
using AsyncTest::ScriptedJob;
using TestSupport::HasCode;

// An action that parks its handler; its job's cancel completes it with 0xF90002 when
// `complete_on_cancel` is set.
struct Parked {
  // With false a cancel is merely counted by the job and the test decides when the action ends,
  // which shows what the barrier does between a cancel and the completion.
  explicit Parked(bool complete_on_cancel = true) {
    if (complete_on_cancel) job->on_cancel = [this] { Complete(Async::MakeCancelledError(COMMON_ERROR_LOCATION())); };
  }
  void Complete(const Common::Error& result) {
    // The atomic exchange hands the handler to one caller only, so a cancel and an explicit
    // Complete may meet and the loser does nothing. Calling it with no handler parked has no
    // effect.
    Async::ActionHandler* h = handler.exchange(nullptr);
    if (h != nullptr) h->Completed(result);
  }
  std::atomic<Async::ActionHandler*> handler{nullptr};
  std::shared_ptr<ScriptedJob> job = std::make_shared<ScriptedJob>();
  // The action stores into this object through a captured pointer, so a Parked must outlive every
  // run of its action.
  ScriptedAction action{[this](Async::ActionHandler& h) {
    handler.store(&h);
    return job;
  }};
};

ScriptedAction Immediate(Common::Error result) {
  return ScriptedAction([result](Async::ActionHandler& h) { return Async::CompleteImmediately(h, result); });
}

// With nothing to wait for, both kinds of wait call their handler before returning and give no
// job.
TEST(LazyBarrier, WithoutActionsWaitsCompleteAtOnce) {
  Async::LazyBarrier barrier;
  RecordingHandler perform;
  RecordingHandler cancel;
  EXPECT_EQ(barrier.Perform(perform), nullptr);
  EXPECT_EQ(barrier.CancelAndWait(cancel), nullptr);
  EXPECT_EQ(perform.calls.load(), 1);
  EXPECT_EQ(cancel.calls.load(), 1);
  EXPECT_TRUE(perform.Last().IsSuccess());
}

// Execute tells its own caller about the failure, and the barrier keeps it as well until a wait
// collects it. That wait also ends the failed state, so later actions are accepted again.
TEST(LazyBarrier, SynchronousActionsLeaveTheResultForTheWait) {
  Async::LazyBarrier barrier;
  ScriptedAction ok = Immediate(Common::Success);
  ScriptedAction bad = Immediate(Failure());
  EXPECT_TRUE(barrier.Execute(ok).IsSuccess());
  EXPECT_THAT(barrier.Execute(bad), testing::AllOf(HasCode(Async::kJobFailureCode), Holds(0x01490002u)));
  // After a failure with nothing running the action is refused with the failure.
  EXPECT_THAT(barrier.Execute(ok), Holds(0x01490002u));
  // The count is still one because the refused call never performed the action; it only returned
  // the recorded failure.
  EXPECT_EQ(ok.performs.load(), 1);
  RecordingHandler handler;
  const auto job = barrier.Perform(handler);
  EXPECT_NE(job, nullptr);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), Holds(0x01490002u));
  // The next action starts a fresh job.
  EXPECT_TRUE(barrier.Execute(ok).IsSuccess());
  RecordingHandler fresh;
  const auto next = barrier.Perform(fresh);
  EXPECT_TRUE(fresh.Last().IsSuccess());
}

TEST(LazyBarrier, TheFirstFailureCancelsTheOthersAndIsTheResult) {
  Async::LazyBarrier barrier;
  // None of the three completes on cancel, so the wait has to stay open after the first failure
  // until the test has ended the other two.
  Parked first(false), second(false), third(false);
  ASSERT_TRUE(barrier.Execute(first.action).IsSuccess());
  ASSERT_TRUE(barrier.Execute(second.action).IsSuccess());
  ASSERT_TRUE(barrier.Execute(third.action).IsSuccess());
  RecordingHandler handler;
  const auto job = barrier.Perform(handler);
  first.Complete(Failure(0x01490002));
  EXPECT_EQ(second.job->cancels.load(), 1);
  EXPECT_EQ(third.job->cancels.load(), 1);
  // This failure arrives after 0x01490002 and must not replace it. The wait stays open too,
  // because the third action has been cancelled but has not completed.
  second.Complete(Failure(0x01490003));
  EXPECT_EQ(handler.calls.load(), 0);
  third.Complete(Common::Success);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), Holds(0x01490002u));
}

TEST(LazyBarrier, AfterAFailureActionsAreDroppedWhileOthersRun) {
  Async::LazyBarrier barrier;
  Parked running(false);
  ScriptedAction bad = Immediate(Failure());
  ScriptedAction later = Immediate(Common::Success);
  ASSERT_TRUE(barrier.Execute(running.action).IsSuccess());
  // The failure cancels `running`, which moves out of the running list: refusals report it.
  EXPECT_THAT(barrier.Execute(bad), Holds(0x01490002u));
  EXPECT_EQ(running.job->cancels.load(), 1);
  EXPECT_THAT(barrier.Execute(later), Holds(0x01490002u));
  // An action offered after the failure is dropped without being started, although the barrier
  // still has a running one to wait for.
  EXPECT_EQ(later.performs.load(), 0);
  RecordingHandler handler;
  const auto job = barrier.Perform(handler);
  // The failure is already known, but the wait may not report it while the cancelled action is
  // still outstanding.
  EXPECT_EQ(handler.calls.load(), 0);
  running.Complete(Common::Success);
  EXPECT_THAT(handler.Last(), Holds(0x01490002u));
}

TEST(LazyBarrier, CancelAndWait) {
  {
    SCOPED_TRACE("had to wait: success");
    Async::LazyBarrier barrier;
    Parked a(false), b(false);
    ASSERT_TRUE(barrier.Execute(a.action).IsSuccess());
    ASSERT_TRUE(barrier.Execute(b.action).IsSuccess());
    RecordingHandler handler;
    // Both actions are running, so this call cancels them and waits. Their outcomes are then
    // discarded: the first completes with a failure and the waiter still gets success.
    const auto job = barrier.CancelAndWait(handler);
    EXPECT_EQ(a.job->cancels.load(), 1);
    EXPECT_EQ(b.job->cancels.load(), 1);
    a.Complete(Failure());
    EXPECT_EQ(handler.calls.load(), 0);
    b.Complete(Common::Success);
    ASSERT_EQ(handler.calls.load(), 1);
    EXPECT_TRUE(handler.Last().IsSuccess());
  }
  {
    SCOPED_TRACE("nothing running: the recorded result");
    Async::LazyBarrier barrier;
    ScriptedAction bad = Immediate(Failure());
    (void)barrier.Execute(bad);
    RecordingHandler handler;
    // No action is left to cancel, so the failure recorded by Execute is handed over instead of
    // the success that a real wait would give.
    const auto job = barrier.CancelAndWait(handler);
    EXPECT_THAT(handler.Last(), Holds(0x01490002u));
  }
  {
    SCOPED_TRACE("cancelled job: 0xF90002 for a later Perform");
    Async::LazyBarrier barrier;
    Parked a(true);
    ASSERT_TRUE(barrier.Execute(a.action).IsSuccess());
    RecordingHandler handler;
    const auto job = barrier.Perform(handler);
    // The job from Perform passes the cancel to the parked action, which completes at once with
    // the cancelled error, and that becomes the result of the wait.
    job->Cancel();
    EXPECT_THAT(handler.Last(), HasCode(Async::kCancelledCode));
  }
}

TEST(LazyBarrier, DestructionCancelsAndBlocksUntilAllHaveCompleted) {
  // These live outside the barrier's scope because its destructor still cancels and awaits them.
  // The second completes within its cancel, the first only later on another thread, so both ways
  // of ending are covered.
  Parked a(false), b(true);
  std::atomic<bool> destroyed{false};
  std::thread late;
  {
    Async::LazyBarrier barrier;
    ASSERT_TRUE(barrier.Execute(a.action).IsSuccess());
    ASSERT_TRUE(barrier.Execute(b.action).IsSuccess());
    // The cancel only starts a thread that completes the action about 20 ms later. A destructor
    // that did not block would let the flag below be set first, and the check in the thread would
    // fail.
    a.job->on_cancel = [&] {
      late = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(destroyed.load());
        a.Complete(Async::MakeCancelledError(COMMON_ERROR_LOCATION()));
      });
    };
  }
  destroyed.store(true);
  late.join();
  EXPECT_EQ(a.job->cancels.load(), 1);
  EXPECT_EQ(b.job->cancels.load(), 1);
}

// The last completion on a worker races Perform or CancelAndWait on this thread: the waiter is
// told exactly once.
TEST(LazyBarrierConcurrency, LastCompletionRacesTheWait) {
  // The loop runs for at least 400 ms and at least 200 rounds, whichever takes longer, so a slow
  // machine still gets a fair number of attempts.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end || rounds < 200) {
    ++rounds;
    const bool cancel = rounds % 2 == 0;
    Parked a(false), b(false);
    Async::LazyBarrier barrier;
    ASSERT_TRUE(barrier.Execute(a.action).IsSuccess());
    ASSERT_TRUE(barrier.Execute(b.action).IsSuccess());
    // Ending the first action here leaves the second as the last one, whose completion is what
    // races the wait.
    a.Complete(Common::Success);
    // Both threads spin until released together: the last completion meets the wait.
    std::atomic<int> ready{0};
    std::thread worker([&] {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      // Failure comes every third round and CancelAndWait every second, so six rounds in a row
      // cover all four combinations of outcome and kind of wait.
      b.Complete(rounds % 3 == 0 ? Failure() : Common::Success);
    });
    RecordingHandler handler;
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    std::shared_ptr<Async::Job> job = cancel ? barrier.CancelAndWait(handler) : barrier.Perform(handler);
    // The handler may be called from the worker or from the wait itself, so the count is final
    // only after the join.
    worker.join();
    // A cancel reaches the parked jobs only; the worker completes them either way.
    ASSERT_EQ(handler.calls.load(), 1) << "round " << rounds;
  }
}

}  // namespace
