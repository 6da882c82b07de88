/*
 * Drives a cyclic runner over actions that complete inside Perform or later from the service's
 * queue, and checks when it repeats, when it stops and what it reports. The actions count their
 * performances and fail once the count passes a limit, so a run that ends by failure takes one
 * performance more than it has successes. The handler given to StartCyclicRunner sees the final
 * result alone; the successes in between only start the next turn. Tests of queued work keep the
 * service in manual mode and run the works themselves, so each step happens at a known point; the
 * concurrency test uses real workers.
 */
#include "enterprise/common/async/cyclic_runner.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <memory>
#include <thread>

#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/service.h"
#include "tests/core/common/unix/sync_test_support.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using AsyncTest::ScopedServiceMode;
using AsyncTest::ScriptedAction;
using PlatformStandin::AsyncServiceMode;
using TestSupport::HasCode;
using TestSupport::TextIs;

Common::Error Failure() { return Common::Error(0x00AB0041, u"no news", COMMON_ERROR_LOCATION()); }

TEST(CyclicRunner, RepeatsUntilTheFirstFailureAndReportsItOnce) {
  // The script reads the counter of the action that owns the script, so the pointer can be set
  // only after the action is built. It must be set before the runner starts, because the runner
  // performs the action inside StartCyclicRunner.
  ScriptedAction* performed = nullptr;
  int successes = 3;
  auto action = std::make_unique<ScriptedAction>([&](Async::ActionHandler& h) {
    // The count already includes the current turn: with 3 successes, turns 1 to 3 succeed and turn
    // 4 fails, which gives the 4 performances expected below.
    return Async::CompleteImmediately(h, performed->performs.load() <= successes ? Common::Error() : Failure());
  });
  performed = action.get();
  RecordingHandler handler;
  std::shared_ptr<Async::Job> runner = Async::StartCyclicRunner(std::move(action), handler);
  EXPECT_FALSE(action);
  EXPECT_EQ(performed->performs.load(), 4);
  ASSERT_EQ(handler.calls.load(), 1);
  // Reported inside Perform: wrapped with the runner's description.
  EXPECT_THAT(handler.Last(), HasCode(0xF90004));
  EXPECT_THAT(handler.Last(), TextIs("Cyclic runner"));
  // The action's own failure is not lost in the wrapping; it stays one level down as the reason.
  EXPECT_THAT(handler.Last().GetReason(), HasCode(0x00AB0041));
}

// Each performance posts a work to the service; the test runs the works.
class PostingAction final : public Async::Action, public Async::Work {
 public:
  explicit PostingAction(int successes) : successes_(successes) {}
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override {
    // Counted before the work is posted, so that Run, possibly on a worker, sees the number of its
    // own turn.
    performs.fetch_add(1);
    // The action posts itself as the work. One object is enough because the next turn starts only
    // after the previous work has completed.
    return Async::GetServiceInstance()->Execute(*this, handler);
  }
  // With successes_ at 3 the works of turns 1 to 3 succeed and the work of turn 4 fails.
  Common::Error Run() override { return performs <= successes_ ? Common::Error() : Failure(); }
  void Interrupt() override {}
  // Atomic because the concurrency test polls it while workers advance it.
  std::atomic<int> performs{0};

 private:
  const int successes_;
};

TEST(CyclicRunner, RepeatsFromAsynchronousCompletions) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  auto action = std::make_unique<PostingAction>(3);
  PostingAction* view = action.get();
  RecordingHandler handler;
  std::shared_ptr<Async::Job> runner = Async::StartCyclicRunner(std::move(action), handler);
  // Three successful works each lead to the next one being posted; the fourth fails and posts
  // nothing, so the queue runs dry after 4.
  EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), 4u);
  EXPECT_EQ(view->performs.load(), 4);
  ASSERT_EQ(handler.calls.load(), 1);
  // The completion arrives after Perform has returned, so here the failure is passed on as it is,
  // without the runner's wrapping error.
  EXPECT_THAT(handler.Last(), HasCode(0x00AB0041));
}

TEST(CyclicRunner, CancelEndsItWithTheCancelledError) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  // The limit is far above the two works run below, so only the cancel can end this run.
  auto action = std::make_unique<PostingAction>(1000);
  RecordingHandler handler;
  std::shared_ptr<Async::Job> runner = Async::StartCyclicRunner(std::move(action), handler);
  EXPECT_TRUE(PlatformStandin::RunAsyncWork());
  // The completion of each work posts the next, so one work is still queued when the cancel comes.
  EXPECT_TRUE(PlatformStandin::RunAsyncWork());
  EXPECT_EQ(handler.calls.load(), 0);
  runner->Cancel();
  // The report is made within Cancel; the service has run nothing since.
  ASSERT_EQ(handler.calls.load(), 1);
  // Reported while the cancel is delivered: the job control names the runner.
  EXPECT_THAT(handler.Last(), HasCode(0xF90004));
  EXPECT_THAT(handler.Last().GetReason(), HasCode(0xF90002));
  // The work that was queued at the cancel is gone as well, so no further turn can start.
  EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), 0u);
}

// State shared between the test and the thread body. It lives on the test's stack, so the test
// must not return before the run has reported and the workers are idle.
struct ManyTurns {
  static constexpr int kTurns = 1000000;
  ScriptedAction* view = nullptr;
  RecordingHandler handler;
  std::shared_ptr<Async::Job> runner;
};

// The stack of 256 KB is 262144 bytes, about a quarter of a byte for each of the million turns. A
// runner that nested one turn in the completion of the previous one would overflow it, so the
// turns have to be looped.
TEST(CyclicRunner, MillionSynchronousTurnsOnASmallStack) {
  ManyTurns turns;
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  // The lambda captures nothing, so it converts to the plain function pointer that pthread_create
  // takes; its state comes in through the argument.
  auto body = [](void* argument) -> void* {
    auto* t = static_cast<ManyTurns*>(argument);
    auto action = std::make_unique<ScriptedAction>([t](Async::ActionHandler& h) {
      return Async::CompleteImmediately(h, t->view->performs.load() <= ManyTurns::kTurns ? Common::Error() : Failure());
    });
    // Must precede the start, since the first turn reads `view` on this thread during the call.
    t->view = action.get();
    t->runner = Async::StartCyclicRunner(std::move(action), t->handler);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, &turns), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  // A pass that keeps the thread past one tick goes on on a worker. The turns take long
  // under a sanitizer on a loaded machine: the test's own time limit bounds the wait.
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return turns.handler.calls.load() != 0; }, std::chrono::hours(1)));
  // The report can be visible before the worker that made it has left the runner, which would
  // still use `turns`.
  PlatformStandin::WaitAsyncIdle();
  EXPECT_EQ(turns.view->performs.load(), ManyTurns::kTurns + 1);
  EXPECT_EQ(turns.handler.calls.load(), 1);
}

// Works complete on two workers while another thread cancels: one report, the cancel error.
TEST(CyclicRunnerConcurrency, CancelFromAnotherThreadWhileWorkersRepeat) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 2);
  // About a billion successes: the run cannot end by itself before the cancel.
  auto action = std::make_unique<PostingAction>(1 << 30);
  PostingAction* view = action.get();
  std::atomic<int> reports{0};
  Async::Detail::ActionHandlerAdaptor counting([&](const Common::Error& result) {
    // The cancel code may arrive bare or below a wrapping error, depending on where the cancel
    // meets the run, so the whole chain is searched.
    EXPECT_TRUE(Async::ChainHoldsCode(result, 0xF90002));
    reports.fetch_add(1);
  });
  std::shared_ptr<Async::Job> runner = Async::StartCyclicRunner(std::move(action), counting);
  // Lets the run get well under way so that the cancel meets busy workers. A report that comes too
  // early also ends the wait, and the handler's check then shows its error.
  EXPECT_TRUE(TestSupport::WaitUntil([&] { return reports.load() != 0 || view->performs >= 2000; }));
  runner->Cancel();
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return reports.load() != 0; })) << "no report after the cancel";
  // Gives a wrong second report the time to arrive before the count is checked.
  PlatformStandin::WaitAsyncIdle();
  EXPECT_EQ(reports.load(), 1);
}

}  // namespace
