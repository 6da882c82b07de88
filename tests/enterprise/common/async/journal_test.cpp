// Journals and cyclic journals: recording order, conditional actions, branch points, futures,
// waits on the run and runs that outlive the journal.
#include "enterprise/common/async/journal.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"
#include "tests/core/common/unix/sync_test_support.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::Failure;
using AsyncTest::Holds;
using AsyncTest::RecordingHandler;
using AsyncTest::ScriptedAction;
using AsyncTest::ScriptedJob;
using TestSupport::HasCode;

// An action that notes its name and completes at once with `result`.
std::shared_ptr<ScriptedAction> Noting(std::vector<std::string>& log, std::string name,
                                       Common::Error result = Common::Success) {
  // The log is held by reference and must outlive every journal that keeps the action, which is
  // why the tests declare it first; the name and the result are copied into the lambda.
  return std::make_shared<ScriptedAction>([&log, name, result](Async::ActionHandler& handler) {
    log.push_back(name);
    return Async::CompleteImmediately(handler, result);
  });
}

// An action that parks its handler until the test completes it.
struct Parked {
  Async::ActionHandler* handler = nullptr;
  std::shared_ptr<ScriptedJob> job = std::make_shared<ScriptedJob>();
  // The lambda keeps a pointer to this object, so a Parked has to stay where it was built: the
  // action of a copy would still write its handler into the original. Returning the job without
  // calling the handler leaves the run outstanding.
  std::shared_ptr<ScriptedAction> action = std::make_shared<ScriptedAction>([this](Async::ActionHandler& h) {
    handler = &h;
    return job;
  });
  // The pointer is cleared before Completed is called, so a new Perform made from within that call
  // can park its handler without having it wiped afterwards. Each Perform allows one Complete;
  // with nothing parked the call would go through a null pointer.
  void Complete(const Common::Error& result) { std::exchange(handler, nullptr)->Completed(result); }
};

// The cyclic journal matters most here: with no records there is no branch point to end the loop,
// so it has to finish at once instead of going round forever.
TEST(Journal, NothingRecordedCompletesInsidePerformWithoutAJob) {
  for (const bool cyclic : {false, true}) {
    SCOPED_TRACE(cyclic);
    // The two arms have different types. The conditional compiles because a pointer to the cyclic
    // journal converts to one to the plain journal and not the other way round.
    std::unique_ptr<Async::Journal> journal =
        cyclic ? std::make_unique<Async::CyclicJournal>() : std::make_unique<Async::Journal>();
    EXPECT_EQ(journal->IsCyclic(), cyclic);
    RecordingHandler handler;
    // A null job means that there is nothing left to cancel or wait for; the handler has already
    // been called by the time Perform returns, as the count of one shows.
    EXPECT_EQ(journal->Perform(handler), nullptr);
    ASSERT_EQ(handler.calls.load(), 1);
    EXPECT_TRUE(handler.Last().IsSuccess());
  }
}

TEST(Journal, RunsRecordsInOrderAndSkipsConditionalsThatDoNotHold) {
  std::vector<std::string> log;
  Async::Journal journal;
  journal.Execute(Noting(log, "first"));
  // A null action is accepted and leaves no trace in the run: the records on both sides of it
  // still execute.
  journal.Execute(nullptr);
  journal.ExecuteIf(Async::FalseCondition(), Noting(log, "skipped"));
  journal.ExecuteIf(Async::TrueCondition(), Noting(log, "taken"));
  journal.Execute(Noting(log, "last"));
  RecordingHandler handler;
  const auto job = journal.Perform(handler);
  // All the actions complete inside Perform, yet a job comes back. Null is thus no general sign of
  // a run that ended synchronously; compare the journal without records.
  EXPECT_NE(job, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "taken", "last"}));
  EXPECT_TRUE(handler.Last().IsSuccess());
}

// The second action is recorded but never performed, and the caller receives the failure of the
// first one instead of success.
TEST(Journal, AFailureEndsTheRun) {
  std::vector<std::string> log;
  Async::Journal journal;
  journal.Execute(Noting(log, "first", Failure()));
  journal.Execute(Noting(log, "second"));
  RecordingHandler handler;
  const auto job = journal.Perform(handler);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_THAT(handler.Last(), Holds(0x01490002u));
}

// A condition that holds at a branch point stops everything recorded after it, and the caller sees
// success, not an error. A condition that does not hold lets the run go on into the next sequence.
TEST(Journal, BranchPointsEndTheRunWithSuccessWhenTheirConditionHolds) {
  struct Case {
    bool first_holds;
    bool second_holds;
    std::vector<std::string> ran;
    int second_evaluations;
  };
  // In the first case the run stops at the first branch point, so the second condition is
  // evaluated 0 times and only "before" is logged. In the second case the first condition is
  // false, "between" runs, and the single evaluation of the second condition ends the run before
  // "after".
  const Case cases[] = {
      {true, false, {"before"}, 0},
      {false, true, {"before", "between"}, 1},
      {false, false, {"before", "between", "after"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first_holds << c.second_holds);
    std::vector<std::string> log;
    int second_evaluations = 0;
    Async::Journal journal;
    journal.Execute(Noting(log, "before"));
    journal.BeginBranch([&] { return c.first_holds; });
    journal.Execute(Noting(log, "between"));
    journal.BeginBranch([&] {
      ++second_evaluations;
      return c.second_holds;
    });
    journal.Execute(Noting(log, "after"));
    RecordingHandler handler;
    const auto job = journal.Perform(handler);
    EXPECT_EQ(log, c.ran);
    EXPECT_EQ(second_evaluations, c.second_evaluations);
    ASSERT_EQ(handler.calls.load(), 1);
    EXPECT_TRUE(handler.Last().IsSuccess());
  }
}

// A true condition is the way out of the loop here. Evaluations 1, 2 and 3 give false and each
// lets one "pass" through; evaluation 4 gives true and ends the run, which leaves four evaluations
// but three log entries.
TEST(Journal, ACyclicJournalEvaluatesItsBranchPointEveryPass) {
  std::vector<std::string> log;
  int evaluations = 0;
  Async::CyclicJournal journal;
  journal.BeginBranch([&] { return ++evaluations == 4; });
  journal.Execute(Noting(log, "pass"));
  RecordingHandler handler;
  const auto job = journal.Perform(handler);
  EXPECT_EQ(evaluations, 4);
  EXPECT_EQ(log.size(), 3u);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_TRUE(handler.Last().IsSuccess());
}

TEST(Journal, AFutureIsReadWhenTheRunReachesIt) {
  std::vector<std::string> log;
  Async::Future<std::unique_ptr<Async::Action>> next;
  Async::Journal journal;
  // The slot is filled only while the run is under way. At the time ExecuteFuture records the
  // future it is still empty, so a journal that read the slot while recording would find no action
  // to perform.
  journal.Execute(std::make_shared<ScriptedAction>([&](Async::ActionHandler& handler) {
    *next.GetSlot() = std::make_unique<ScriptedAction>([&](Async::ActionHandler& inner) {
      log.push_back("from the future");
      return Async::CompleteImmediately(inner, Common::Success);
    });
    return Async::CompleteImmediately(handler, Common::Success);
  }));
  journal.ExecuteFuture(next);
  journal.Execute(Noting(log, "after"));
  RecordingHandler handler;
  const auto job = journal.Perform(handler);
  EXPECT_EQ(log, (std::vector<std::string>{"from the future", "after"}));
  EXPECT_TRUE(handler.Last().IsSuccess());
  EXPECT_NE(*next.GetSlot(), nullptr);  // the adaptor leaves the value in the slot
}

// Nothing ever writes to the slot, so the run reaches a null action. It must turn that into an
// error with the undefined-result code in its chain and still call the handler exactly once.
TEST(Journal, AnEmptyFutureReportsTheUndefinedResult) {
  Async::Future<std::unique_ptr<Async::Action>> never_filled;
  Async::Journal journal;
  journal.ExecuteFuture(never_filled);
  RecordingHandler handler;
  const auto job = journal.Perform(handler);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_TRUE(Async::ChainHoldsCode(handler.Last(), Async::kUndefinedResultCode));
}

// The result wait is made and performed before the completion wait but is told after it, and the
// caller hears before both. Code that continues from a wait can therefore rely on the caller
// having been told already.
TEST(Journal, WaitsCompleteAfterTheCallerInChainOrder) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    std::vector<std::string> order;
    Parked work;
    Async::Journal journal;
    journal.Execute(work.action);
    // Both waits are taken and performed before the journal itself runs, so they have to stay
    // pending until a run ends.
    auto wait_result = journal.WaitResult();
    auto wait_completion = journal.WaitCompletion();
    RecordingHandler result_handler;
    RecordingHandler completion_handler;
    RecordingHandler caller;
    result_handler.on_completed = [&](const Common::Error&) { order.push_back("result"); };
    completion_handler.on_completed = [&](const Common::Error&) { order.push_back("completion"); };
    caller.on_completed = [&](const Common::Error&) { order.push_back("caller"); };
    const auto result_job = wait_result->Perform(result_handler);
    const auto completion_job = wait_completion->Perform(completion_handler);
    completion_job->Cancel();  // no effect
    const auto job = journal.Perform(caller);
    // The parked action holds the run open, so neither the caller nor a waiter may have been told
    // yet.
    EXPECT_TRUE(order.empty());
    work.Complete(fails ? Failure() : Common::Success);
    EXPECT_EQ(order, (std::vector<std::string>{"caller", "completion", "result"}));
    EXPECT_EQ(caller.Last().GetCode(), fails ? 0x01490002u : 0u);
    EXPECT_EQ(result_handler.Last().GetCode(), fails ? 0x01490002u : 0u);
    // The completion wait reports only that the run has ended: it gives success even when the work
    // failed with 0x01490002, whereas the result wait passes that failure on.
    EXPECT_TRUE(completion_handler.Last().IsSuccess());
  }
}

TEST(Journal, ARunOutlivesItsJournalWhileTheJobIsHeld) {
  std::vector<std::string> log;
  Parked work;
  RecordingHandler caller;
  RecordingHandler waiter;
  // The job and the wait are declared outside the inner scope because they are what remains of the
  // run once the journal has been destroyed.
  std::shared_ptr<Async::Job> job;
  std::unique_ptr<Async::Action> wait;
  {
    auto journal = std::make_unique<Async::Journal>();
    journal->Execute(work.action);
    // The step after the branch point has not started when the journal goes away. It sits in the
    // sequence that the branch point opens, so that sequence must stay alive along with the run.
    journal->BeginBranch(Async::FalseCondition());
    journal->Execute(Noting(log, "in the branch"));
    wait = journal->WaitResult();
    job = journal->Perform(caller);
  }
  // The wait is performed when the journal no longer exists, and its action is dropped straight
  // afterwards; the waiter must still be told when the work completes.
  const auto wait_job = wait->Perform(waiter);
  wait.reset();
  work.Complete(Common::Success);
  EXPECT_EQ(log, (std::vector<std::string>{"in the branch"}));
  ASSERT_EQ(caller.calls.load(), 1);
  EXPECT_TRUE(caller.Last().IsSuccess());
  EXPECT_EQ(waiter.calls.load(), 1);
  job.reset();
}

// Runs of one journal may overlap while it has no waiter; with a waiter the second Perform is
// refused with 0xF90001, and each caller hears of its own run only.
TEST(Journal, OverlappingRunsEachTellTheirOwnCaller) {
  enum class Waiter { kNone, kCompletion, kResult };
  for (const Waiter waiter_kind : {Waiter::kNone, Waiter::kCompletion, Waiter::kResult}) {
    SCOPED_TRACE(static_cast<int>(waiter_kind));
    TestSupport::AssertionRecorder assertions;
    // Handlers are collected in the order in which the action is performed, so the size of this
    // vector also counts how many runs really reached the action.
    std::vector<Async::ActionHandler*> parked;
    auto work = std::make_shared<ScriptedAction>([&](Async::ActionHandler& h) -> std::shared_ptr<Async::Job> {
      parked.push_back(&h);
      return std::make_shared<ScriptedJob>();
    });
    Async::Journal journal;
    journal.Execute(work);
    std::unique_ptr<Async::Action> wait;
    if (waiter_kind == Waiter::kCompletion) wait = journal.WaitCompletion();
    if (waiter_kind == Waiter::kResult) wait = journal.WaitResult();
    RecordingHandler waiter;
    // The wait is performed before either run, so the second Perform already finds a waiter
    // registered.
    const auto wait_job = wait ? wait->Perform(waiter) : nullptr;
    RecordingHandler first;
    RecordingHandler second;
    const auto first_job = journal.Perform(first);
    const auto second_job = journal.Perform(second);
    if (waiter_kind == Waiter::kNone) {
      ASSERT_EQ(parked.size(), 2u);
      // The runs are completed in reverse order and with different codes. If handlers were mixed
      // up between runs, the first caller would end up with 0x01490005 instead of 0x01490004.
      parked[1]->Completed(Failure(0x01490005));
      parked[0]->Completed(Failure(0x01490004));
      EXPECT_THAT(second.Last(), Holds(0x01490005u));
      EXPECT_TRUE(assertions.Messages().empty());
    } else {
      // The refusal comes through the handler, inside Perform, and the null job goes with it. The
      // refused run must not touch the action either, which is checked below by the single parked
      // handler.
      EXPECT_EQ(second_job, nullptr);
      ASSERT_EQ(second.calls.load(), 1);
      EXPECT_THAT(second.Last(), HasCode(0xF90001u));
      const std::vector<std::string> messages = assertions.Messages();
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("Second Perform() called while a run is outstanding"), std::string::npos)
          << messages[0];
      ASSERT_EQ(parked.size(), 1u);
      // The run ends in the caller's Completed, which may start the next one at once.
      RecordingHandler third;
      std::shared_ptr<Async::Job> third_job;
      // The run counts as finished before its caller is told; otherwise this nested Perform would
      // be refused just as the second one was.
      first.on_completed = [&](const Common::Error&) { third_job = journal.Perform(third); };
      parked[0]->Completed(Failure(0x01490004));
      EXPECT_NE(third_job, nullptr);
      ASSERT_EQ(parked.size(), 2u);
      // The waiter has heard of the first run even though the third one, started from the caller's
      // callback, is still parked.
      EXPECT_EQ(waiter.calls.load(), 1);
      parked[1]->Completed(Common::Success);
      ASSERT_EQ(third.calls.load(), 1);
      EXPECT_TRUE(third.Last().IsSuccess());
    }
    ASSERT_EQ(first.calls.load(), 1);
    EXPECT_THAT(first.Last(), Holds(0x01490004u));
    EXPECT_EQ(second.calls.load(), 1);
  }
}

// Every branch point opens a sequence that the one before holds; a long chain of them is
// released without one call frame per branch, here on a small stack.
TEST(Journal, ManyBranchPointsAreReleasedOnASmallStack) {
  // The stack set below has 256 * 1024 = 262144 bytes, less than 3 for each of the 100000
  // branches, so a release that recursed from one sequence into the next would overflow it.
  constexpr int kBranches = 100000;
  auto journal = std::make_unique<Async::Journal>();
  for (int i = 0; i < kBranches; ++i) journal->BeginBranch(Async::FalseCondition());
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  // The lambda captures nothing, so it converts to the plain function pointer that pthread_create
  // takes; the journal travels through the void pointer. Resetting it there makes the whole
  // release run on the small stack.
  auto body = [](void* argument) -> void* {
    static_cast<std::unique_ptr<Async::Journal>*>(argument)->reset();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, &journal), 0);
  // The join has to come before the journal is read again, since the other thread writes the
  // pointer.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(journal, nullptr);
}

TEST(Journal, CancellingTheRunCancelsTheRunningStep) {
  Parked work;
  // The cancel completes the step on the same call stack, so the handler is called while Cancel is
  // still running. The run must cope with ending inside its own Cancel.
  work.job->on_cancel = [&] { work.Complete(Async::MakeCancelledError(COMMON_ERROR_LOCATION())); };
  Async::Journal journal;
  journal.Execute(work.action);
  RecordingHandler caller;
  const auto job = journal.Perform(caller);
  job->Cancel();
  EXPECT_EQ(work.job->cancels.load(), 1);
  ASSERT_EQ(caller.calls.load(), 1);
  EXPECT_TRUE(Async::ChainHoldsCode(caller.Last(), Async::kCancelledCode));
}

}  // namespace
