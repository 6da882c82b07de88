/*
 * Drives JobControl through Perform, Cancel and Completed and checks the state it rests in and
 * what the caller's handler received. The first group of tests forces one order of calls at a
 * time, often by calling back into the control from inside the action, the job's cancel or the
 * handler. The concurrency tests let threads pick the order and check rules that must hold
 * whichever call wins. Two rules run through the file: a run is reported to its handler once, and
 * a cancel that no run has used up waits for the next Perform.
 */
#include "enterprise/common/async/job_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"
#include "tests/core/common/unix/sync_test_support.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using Async::JobControl;
using AsyncTest::NamedEntity;
using AsyncTest::RecordingHandler;
using AsyncTest::ScriptedAction;
using AsyncTest::ScriptedJob;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;

// Its code is 0xF90002, the value the tests compare with. JobControl treats a completion with this
// error as the answer to a cancel, unlike a completion with success.
Common::Error Cancelled() { return Async::MakeCancelledError(COMMON_ERROR_LOCATION()); }
Common::Error Failure(uint32_t code) { return Common::Error(code, u"failed", COMMON_ERROR_LOCATION()); }

// An action that hands out `job` and keeps the handler for the test to complete later.
struct PendingRun {
  std::shared_ptr<ScriptedJob> job = std::make_shared<ScriptedJob>();
  // Set from inside Perform, before Perform returns. Threads that wait for it to become non-null
  // can therefore complete the run while Perform is still on the stack, which is why it is atomic.
  std::atomic<Async::ActionHandler*> handler{nullptr};
  // The lambda captures this, so a PendingRun has to stay where it was built. The atomic member
  // already rules out copying and moving it.
  ScriptedAction action{[this](Async::ActionHandler& h) {
    handler = &h;
    return job;
  }};
};

// Compares the whole array, so a change to one entry fails here even if no scenario in the other
// tests reaches that entry.
TEST(JobControl, TransitionTableHasTheSixteenBytes) {
  const JobControl::TransitionTable expected = {0x00, 0x0C, 0x40, 0x00, 0x62, 0x8D, 0x14, 0x06,
                                                0x20, 0x00, 0x08, 0x02, 0x00, 0xC8, 0xAF, 0x00};
  EXPECT_EQ(JobControl::GetTransitionTable(), expected);
}

TEST(JobControl, NumbersGrowByOne) {
  JobControl first;
  JobControl second;
  // The difference is exact, so nothing may construct another JobControl between these two.
  EXPECT_EQ(second.GetNumber(), first.GetNumber() + 1);
}

TEST(JobControl, ActionCompletingInsidePerformIsReportedAfterItsPerformReturned) {
  JobControl control;
  RecordingHandler handler;
  bool body_returned = false;
  std::thread::id reported_on;
  // Runs on the thread that called Perform, after the action has returned. Reporting straight from
  // Completed would find body_returned still false.
  handler.on_completed = [&](const Common::Error&) {
    EXPECT_TRUE(body_returned);
    reported_on = std::this_thread::get_id();
  };
  ScriptedAction action([&](Async::ActionHandler& h) {
    Async::CompleteImmediatelyWithSuccess(h);
    // The completion has been recorded by now, but the report waits until Perform has the action's
    // return value.
    EXPECT_EQ(handler.calls.load(), 0);
    body_returned = true;
    // A null job fits here because the run has already completed and nothing is left to cancel.
    return std::shared_ptr<Async::Job>();
  });
  control.Perform(action, handler, nullptr);
  EXPECT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), IsSuccess());
  EXPECT_EQ(reported_on, std::this_thread::get_id());
  EXPECT_EQ(control.GetState(), JobControl::STATE_BEGIN);
}

TEST(JobControl, CompletionOnAWorkerAfterPerformReturned) {
  JobControl control;
  RecordingHandler handler;
  std::thread::id reported_on;
  handler.on_completed = [&](const Common::Error&) { reported_on = std::this_thread::get_id(); };
  PendingRun run;
  control.Perform(run.action, handler, nullptr);
  // The action returned a job without completing, so the run stays open and the handler has heard
  // nothing.
  EXPECT_EQ(control.GetState(), JobControl::STATE_RUNNING);
  EXPECT_EQ(handler.calls.load(), 0);
  std::thread::id worker_id;
  std::thread worker([&] {
    worker_id = std::this_thread::get_id();
    run.handler.load()->Completed(Failure(0x00AB0001));
  });
  // The join orders the worker's writes before the reads below, so the two plain thread ids need
  // no lock.
  worker.join();
  EXPECT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0x00AB0001));
  EXPECT_EQ(reported_on, worker_id);
  EXPECT_EQ(control.GetState(), JobControl::STATE_BEGIN);
}

TEST(JobControl, CancelBeforePerformReportsCancelledWithoutPerforming) {
  JobControl control;
  RecordingHandler handler;
  PendingRun run;
  // With no run to cancel, the request is stored in the state. The following Perform uses it up:
  // it skips the action, reports 0xF90002 and returns to STATE_BEGIN, so a further Perform would
  // run normally.
  control.Cancel();
  EXPECT_EQ(control.GetState(), JobControl::STATE_CANCEL_SCHEDULED_WAIT_ALL);
  control.Perform(run.action, handler, nullptr);
  EXPECT_EQ(run.action.performs.load(), 0);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0xF90002));
  EXPECT_EQ(control.GetState(), JobControl::STATE_BEGIN);
}

// Cancel while the job runs; the job then completes with `result`. A completion other than
// the cancelled error keeps the cancel for the next run.
TEST(JobControl, CancelWhileRunningEndsAsTheCompletionSays) {
  // state_after is the state once the cancelled run has ended. next_performs and next_code
  // describe a second run on the same control, which shows whether the cancel was used up or kept.
  struct Case {
    const char* name;
    bool job_reports_cancel;
    uint64_t state_after;
    int next_performs;
    uint32_t next_code;
  };
  // In the second row the job completes with success although it was cancelled. The handler gets
  // code 0 and the cancel stays scheduled, so the next Perform runs its action 0 times and reports
  // 0xF90002. In the first row the cancelled error uses up the cancel and the next action runs
  // once.
  const Case cases[] = {
      {"cancelled", true, JobControl::STATE_BEGIN, 1, 0},
      {"finished first", false, JobControl::STATE_CANCEL_SCHEDULED_WAIT_ALL, 0, 0xF90002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobControl control;
    RecordingHandler handler;
    PendingRun run;
    control.Perform(run.action, handler, nullptr);
    control.Cancel();
    // Cancel calls the job's cancel on the calling thread before it returns, so the count can be
    // checked at once.
    EXPECT_EQ(run.job->cancels.load(), 1);
    EXPECT_EQ(control.GetState(), JobControl::STATE_CANCEL_DELIVERED);
    run.handler.load()->Completed(c.job_reports_cancel ? Cancelled() : Common::Success);
    ASSERT_EQ(handler.calls.load(), 1);
    EXPECT_EQ(handler.Last().GetCode(), c.job_reports_cancel ? 0xF90002u : 0u);
    EXPECT_EQ(control.GetState(), c.state_after);

    RecordingHandler next_handler;
    ScriptedAction next([](Async::ActionHandler& h) { return Async::CompleteImmediatelyWithSuccess(h); });
    control.Perform(next, next_handler, nullptr);
    EXPECT_EQ(next.performs.load(), c.next_performs);
    ASSERT_EQ(next_handler.calls.load(), 1);
    EXPECT_EQ(next_handler.Last().GetCode(), c.next_code);
    // Both rows end here, because a kept cancel lasts for one Perform only.
    EXPECT_EQ(control.GetState(), JobControl::STATE_BEGIN);
  }
}

TEST(JobControl, CompletionDuringTheJobsCancelIsFinishedByTheCanceller) {
  JobControl control;
  RecordingHandler handler;
  PendingRun run;
  // Completes the run while control.Cancel() is still inside the job's cancel. The completion only
  // changes the state. The handler is called by the outer Cancel once the job's cancel has
  // returned, so the report cannot overtake that call.
  run.job->on_cancel = [&] {
    run.handler.load()->Completed(Cancelled());
    EXPECT_EQ(control.GetState(), JobControl::STATE_COMPLETED_WHILE_CANCELLING);
    EXPECT_EQ(handler.calls.load(), 0);
  };
  control.Perform(run.action, handler, nullptr);
  control.Cancel();
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0xF90002));
  EXPECT_EQ(control.GetState(), JobControl::STATE_BEGIN);
}

TEST(JobControl, CancelDuringPerformIsDeliveredWhenPerformReturns) {
  JobControl control;
  RecordingHandler handler;
  PendingRun run;
  ScriptedAction action([&](Async::ActionHandler& h) {
    // The control has no job yet at this point, so the cancel can only be scheduled. Perform
    // passes it on as soon as the action hands over the job, which is why cancels is 1 right after
    // Perform.
    control.Cancel();
    EXPECT_EQ(control.GetState(), JobControl::STATE_CANCEL_SCHEDULED_WAIT_ALL);
    // Delegates to the pending action, which stores the handler and returns the job that the
    // cancel will reach.
    return run.action.Perform(h);
  });
  control.Perform(action, handler, nullptr);
  EXPECT_EQ(run.job->cancels.load(), 1);
  EXPECT_EQ(control.GetState(), JobControl::STATE_CANCEL_DELIVERED);
  run.handler.load()->Completed(Cancelled());
  EXPECT_THAT(handler.Last(), HasCode(0xF90002));
  EXPECT_EQ(control.GetState(), JobControl::STATE_BEGIN);
}

// A second Cancel while the first is inside the job's Cancel returns at once: the first one
// owns the run's end.
TEST(JobControl, SecondCancelWhileTheFirstDeliversReturns) {
  // complete_first chooses whether the run completes before or after the nested Cancel. The two
  // choices put that Cancel in different states, and it must do nothing visible in either.
  struct Case {
    const char* name;
    bool complete_first;
    uint64_t state_after;
  };
  const Case cases[] = {
      {"finds 8", false, JobControl::STATE_CANCEL_SCHEDULED_WAIT_ALL},
      {"finds 9", true, JobControl::STATE_BEGIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobControl control;
    RecordingHandler handler;
    PendingRun run;
    // Runs inside the outer Cancel, so control.Cancel() here is the second one. It must neither
    // reach the job again, which would recurse into this lambda, nor report the run.
    run.job->on_cancel = [&] {
      if (c.complete_first) run.handler.load()->Completed(Cancelled());
      control.Cancel();
      EXPECT_EQ(handler.calls.load(), 0);
      EXPECT_EQ(control.GetState(),
                c.complete_first ? JobControl::STATE_COMPLETED_WHILE_CANCELLING : JobControl::STATE_CANCELLING);
    };
    control.Perform(run.action, handler, nullptr);
    control.Cancel();
    EXPECT_EQ(run.job->cancels.load(), 1);
    // Success instead of the cancelled error leaves the cancel unused, so this row ends with it
    // scheduled. The other row completed with Cancelled() and ends in STATE_BEGIN.
    if (!c.complete_first) run.handler.load()->Completed(Common::Success);
    EXPECT_EQ(handler.calls.load(), 1);
    EXPECT_EQ(control.GetState(), c.state_after);
  }
}

// An exception from the action does not leave Perform. It becomes the reason of a new 0xF90006
// error, which goes both to the handler and to the trace.
TEST(JobControl, ThrowingPerformReportsErrorInOperation) {
  AsyncTest::TraceRecorder traces;
  JobControl control;
  RecordingHandler handler;
  ScriptedAction action([](Async::ActionHandler&) -> std::shared_ptr<Async::Job> { throw Failure(0x00AB0002); });
  control.Perform(action, handler, nullptr);
  ASSERT_EQ(handler.calls.load(), 1);
  const Common::Error result = handler.Last();
  EXPECT_THAT(result, HasCode(0xF90006));
  EXPECT_THAT(result, TextIs("Performing an action failed with an error."));
  EXPECT_EQ(result.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(result.GetParameterNames(), "TraceLevel,$module");
  EXPECT_THAT(result.GetReason(), HasCode(0x00AB0002));
  ASSERT_EQ(traces.Errors().size(), 1u);
  // The level of the trace entry, 4, is separate from the TraceLevel parameter, 1, that the error
  // itself carries.
  EXPECT_EQ(traces.Errors()[0].level, 4u);
  EXPECT_THAT(traces.Errors()[0].error, HasCode(0xF90006));
  EXPECT_EQ(control.GetState(), JobControl::STATE_BEGIN);
}

// A start that fails reports 0xF90006 and not the cancelled error, and the cancel is not kept
// either. This differs from a started job that ends with success after a cancel, where the cancel
// waits for the next run.
TEST(JobControl, FailedStartDropsAPendingCancel) {
  JobControl control;
  RecordingHandler handler;
  ScriptedAction action([&](Async::ActionHandler&) -> std::shared_ptr<Async::Job> {
    control.Cancel();
    throw Failure(0x00AB0003);
  });
  control.Perform(action, handler, nullptr);
  EXPECT_THAT(handler.Last(), HasCode(0xF90006));
  EXPECT_EQ(control.GetState(), JobControl::STATE_BEGIN);
}

// The entity given to Perform describes failures that arrive while the action is still being
// performed. Such a failure, here 0x00AB0004, becomes the reason of a 0xF90004 error with the
// entity's text and location. A later failure arrives unwrapped, and a success inside Perform
// stays a plain success.
TEST(JobControl, FailureContextOnlyForCompletionsInsidePerform) {
  NamedEntity entity;
  {
    SCOPED_TRACE("inside Perform");
    JobControl control;
    RecordingHandler handler;
    ScriptedAction action([](Async::ActionHandler& h) { return Async::CompleteImmediately(h, Failure(0x00AB0004)); });
    control.Perform(action, handler, &entity);
    const Common::Error result = handler.Last();
    EXPECT_THAT(result, HasCode(0xF90004));
    EXPECT_THAT(result, TextIs("named work"));
    EXPECT_EQ(result.GetLocation().id, 77u);
    EXPECT_STREQ(result.GetLocation().function, "Describe");
    EXPECT_THAT(result.GetReason(), HasCode(0x00AB0004));
  }
  {
    SCOPED_TRACE("after Perform");
    JobControl control;
    RecordingHandler handler;
    PendingRun run;
    control.Perform(run.action, handler, &entity);
    run.handler.load()->Completed(Failure(0x00AB0004));
    EXPECT_THAT(handler.Last(), HasCode(0x00AB0004));
  }
  {
    SCOPED_TRACE("success inside Perform");
    JobControl control;
    RecordingHandler handler;
    ScriptedAction action([](Async::ActionHandler& h) { return Async::CompleteImmediatelyWithSuccess(h); });
    control.Perform(action, handler, &entity);
    EXPECT_THAT(handler.Last(), IsSuccess());
  }
}

TEST(JobControl, HandlerPerformsTheNextRunFromCompleted) {
  JobControl control;
  RecordingHandler second;
  ScriptedAction action([](Async::ActionHandler& h) { return Async::CompleteImmediately(h, Failure(0x00AB0005)); });
  RecordingHandler first;
  // Starts a new run from inside the report of the previous one. This works only if the control is
  // back in its idle state before it calls the handler; otherwise the nested call would count as a
  // second Perform of the same run. The handler called second has no callback, which ends the
  // recursion.
  first.on_completed = [&](const Common::Error&) { control.Perform(action, second, nullptr); };
  control.Perform(action, first, nullptr);
  EXPECT_EQ(first.calls.load(), 1);
  EXPECT_EQ(second.calls.load(), 1);
  EXPECT_EQ(action.performs.load(), 2);
  EXPECT_EQ(control.GetState(), JobControl::STATE_BEGIN);
}

TEST(JobControl, ThrowingHandlerIsTracedAndNotPassedOn) {
  AsyncTest::TraceRecorder traces;
  JobControl control;
  RecordingHandler handler;
  // The caller of Perform must not see this exception. It is caught, wrapped as the reason of a
  // 0xF90006 error and traced, with a text that differs from the one for a throwing action.
  handler.on_completed = [](const Common::Error&) { throw Failure(0x00AB0006); };
  ScriptedAction action([](Async::ActionHandler& h) { return Async::CompleteImmediatelyWithSuccess(h); });
  EXPECT_NO_THROW(control.Perform(action, handler, nullptr));
  ASSERT_EQ(traces.Errors().size(), 1u);
  const Common::Error traced = traces.Errors()[0].error;
  EXPECT_EQ(traces.Errors()[0].level, 4u);
  EXPECT_THAT(traced, HasCode(0xF90006));
  EXPECT_THAT(traced, TextIs("Finishing a run failed with an error."));
  EXPECT_THAT(traced.GetReason(), HasCode(0x00AB0006));
}

TEST(JobControl, IdleWithAScheduledCancelIsDestroyedQuietly) {
  TestSupport::AssertionRecorder assertions;
  {
    // The inner scope destroys the control while the recorder is still listening, so a message
    // from the destructor would be caught too.
    JobControl control;
    control.Cancel();
  }
  EXPECT_TRUE(assertions.Messages().empty());
}

// The recorder collects the assertion messages so that the test can go on and check that a misused
// control still reports once per run.
TEST(JobControl, MisuseIsReportedAsLogicErrors) {
  TestSupport::AssertionRecorder assertions;
  JobControl control;
  RecordingHandler handler;
  PendingRun run;
  control.Perform(run.action, handler, nullptr);
  control.Perform(run.action, handler, nullptr);  // second Perform of one run
  run.handler.load()->Completed(Common::Success);
  EXPECT_EQ(handler.calls.load(), 1);
  // Both completions come from one run inside Perform. The first decides the result and the second
  // only adds a message.
  ScriptedAction twice([](Async::ActionHandler& h) {
    h.Completed(Common::Success);
    h.Completed(Common::Success);
    return std::shared_ptr<Async::Job>();
  });
  RecordingHandler twice_handler;
  control.Perform(twice, twice_handler, nullptr);
  EXPECT_EQ(twice_handler.calls.load(), 1);
  const std::vector<std::string> messages = assertions.Messages();
  // Has to stop the test on a mismatch, since the next lines index both messages.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("!\"State logic broken. Second Perform() called.\""), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("!\"State logic broken. Second Completed() called.\""), std::string::npos) << messages[1];
}

// The caller's handler frees the job control; the run ends on another thread while Perform
// returns, or under the Cancel that delivers. Nothing may touch the freed object (ASan, TSan).
TEST(JobControlConcurrency, HandlerFreesItsJobControl) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // The fixed seed repeats the same sequence of delays. Only the completer draws from it, and it
  // is joined before the next round, so the generator is never used by two threads at once.
  std::mt19937 random(23);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    const bool through_cancel = (rounds++ % 2) == 1;
    auto* control = new JobControl();
    RecordingHandler handler;
    // The run's single report is what frees the control, so the test has no delete of its own. A
    // second report would delete it twice.
    handler.on_completed = [control](const Common::Error&) { delete control; };
    PendingRun run;
    std::atomic<bool> go{false};
    std::thread completer([&] {
      while (run.handler.load() == nullptr) std::this_thread::yield();
      if (through_cancel) {
        while (!go.load()) std::this_thread::yield();
      }
      // The signal fence emits no instruction but keeps the compiler from removing the empty loop,
      // which gives a short delay of varying length.
      for (int spin = static_cast<int>(random() % 200); spin > 0; --spin) {
        std::atomic_signal_fence(std::memory_order_seq_cst);
      }
      run.handler.load()->Completed(run.job->cancels.load() > 0 ? Cancelled() : Common::Success);
    });
    control->Perform(run.action, handler, nullptr);
    if (through_cancel) {
      run.job->on_cancel = [&] { go = true; };
      go = true;  // the completion may also come before the Cancel
      control->Cancel();
    }
    completer.join();
    EXPECT_EQ(handler.calls.load(), 1);
  }
}

// Perform, the completion and one or two Cancels on their own threads with random delays:
// the handler runs once, and the cancel is kept for the next run exactly when no completion
// with the cancelled error consumed it.
TEST(JobControlConcurrency, PerformCompletedAndCancelsRace) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  std::mt19937 random(5);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    const bool two_cancels = (rounds++ % 2) == 1;
    // Drawn here and not in the threads because the generator is not synchronized. Index 0 delays
    // Perform, 1 the completion, 2 and 3 the Cancels.
    const int delays[4] = {static_cast<int>(random() % 400), static_cast<int>(random() % 400),
                           static_cast<int>(random() % 400), static_cast<int>(random() % 400)};
    auto spin = [](int n) {
      for (; n > 0; --n) std::atomic_signal_fence(std::memory_order_seq_cst);
    };
    // A logical clock: fetch_add gives every event its own tick, so two ticks compared after the
    // joins tell which event came first.
    std::atomic<int> clock{0};
    int handler_exit = -1;
    int completed_start = 1 << 30;
    int cancel_start[2] = {-1, -1};
    int cancel_end[2] = {-1, -1};

    JobControl control;
    RecordingHandler handler;
    handler.on_completed = [&](const Common::Error&) { handler_exit = clock.fetch_add(1); };
    PendingRun run;
    std::thread performer([&] {
      spin(delays[0]);
      control.Perform(run.action, handler, nullptr);
    });
    // Also stops waiting once the handler was called, because a Cancel that beats Perform ends the
    // run without the action and run.handler would stay null forever.
    std::thread completer([&] {
      while (run.handler.load() == nullptr && handler.calls.load() == 0) std::this_thread::yield();
      if (run.handler.load() == nullptr) return;  // cancelled before the start
      spin(delays[1]);
      // Chosen before the tick is taken, so a Cancel can still slip in and reach the job while the
      // run completes with success. That cancel must then be kept.
      const Common::Error result = run.job->cancels.load() > 0 ? Cancelled() : Common::Success;
      completed_start = clock.fetch_add(1);
      run.handler.load()->Completed(result);
    });
    std::thread cancellers[2];
    for (int i = 0; i < (two_cancels ? 2 : 1); ++i) {
      cancellers[i] = std::thread([&, i] {
        spin(delays[2 + i]);
        // The two ticks bracket the call. A start after handler_exit proves that Cancel began
        // after the report, and an end before completed_start proves that it returned before the
        // completion began.
        cancel_start[i] = clock.fetch_add(1);
        control.Cancel();
        cancel_end[i] = clock.fetch_add(1);
      });
    }
    // The threads are joined before the first ASSERT: a failing ASSERT returns from the test, and
    // destroying a joinable std::thread terminates the program.
    performer.join();
    completer.join();
    for (std::thread& t : cancellers) {
      if (t.joinable()) t.join();
    }

    ASSERT_EQ(handler.calls.load(), 1);
    EXPECT_LE(run.job->cancels.load(), 1);
    const bool cancelled = handler.Last().GetCode() == 0xF90002;
    // A cancelled result needs a cause: either the action never ran, or the job received the
    // cancel.
    EXPECT_TRUE(!cancelled || run.action.performs.load() == 0 || run.job->cancels.load() == 1);
    const uint64_t state = control.GetState();
    ASSERT_TRUE(state == JobControl::STATE_BEGIN || state == JobControl::STATE_CANCEL_SCHEDULED_WAIT_ALL) << state;
    // With a single Cancel the outcome is exact: it was used up by a cancelled result, or it is
    // still scheduled.
    if (!two_cancels) {
      EXPECT_EQ(state == JobControl::STATE_CANCEL_SCHEDULED_WAIT_ALL, !cancelled);
    } else if (!cancelled) {
      EXPECT_EQ(state, JobControl::STATE_CANCEL_SCHEDULED_WAIT_ALL);
    } else {
      // One Cancel produced the cancelled result and the other came too late for this run. For
      // example, with handler_exit 3 and a second start at 4, that second cancel belongs to the
      // next run.
      if (cancel_start[0] > handler_exit || cancel_start[1] > handler_exit) {
        EXPECT_EQ(state, JobControl::STATE_CANCEL_SCHEDULED_WAIT_ALL);
      }
      // Both Cancels returned before the completion began, for example with ends at 2 and 3 and
      // the completion at 4, so one cancelled completion uses up both. Overlapping orders can end
      // in either state and are not checked further.
      if (run.action.performs.load() == 1 && cancel_end[0] < completed_start && cancel_end[1] < completed_start) {
        EXPECT_EQ(state, JobControl::STATE_BEGIN);
      }
    }

    RecordingHandler next_handler;
    ScriptedAction next([](Async::ActionHandler& h) { return Async::CompleteImmediatelyWithSuccess(h); });
    control.Perform(next, next_handler, nullptr);
    EXPECT_EQ(next.performs.load(), state == JobControl::STATE_BEGIN ? 1 : 0);
    EXPECT_EQ(next_handler.Last().GetCode(), state == JobControl::STATE_BEGIN ? 0u : 0xF90002u);
    // EXPECT failures do not leave the loop, so without this a broken rule would be reported again
    // round after round.
    if (HasFailure()) break;
  }
}

}  // namespace
