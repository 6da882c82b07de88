// The detach controller: synchronous and later completions, the traced 0xF90009 of a genuine
// failure, and cancels through the held job.
#include "enterprise/common/async/detach_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::ScriptedAction;
using AsyncTest::ScriptedJob;
using AsyncTest::TraceRecorder;
using TestSupport::HasCode;

Common::Error Failure() { return Common::Error(0x01490002, u"Listen failed", COMMON_ERROR_LOCATION()); }

TEST(DetachController, ASynchronousFailureIsTracedBeforeTheConstructorReturns) {
  // Created before the controller, because the trace is written while the constructor runs.
  TraceRecorder recorder;
  ScriptedAction action([](Async::ActionHandler& h) { return Async::CompleteImmediately(h, Failure()); });
  Async::DetachController detached(action);
  ASSERT_NE(detached.GetJob(), nullptr);
  // The action has already completed, so the job left to hold is one whose Cancel does nothing.
  EXPECT_NE(dynamic_cast<Async::Detail::NullJob*>(detached.GetJob().get()), nullptr);
  detached.GetJob()->Cancel();  // ignored
  // Read after the cancel, so the single trace also shows that the cancel added none.
  const auto traced = recorder.Errors();
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].level, 1u);
  EXPECT_THAT(traced[0].error, HasCode(Async::kDetachedJobResultCode));
  EXPECT_EQ(std::string(traced[0].error.GetLocation().function), "TraceResult");
  // The traced error only says that a detached job ended badly; the cause is its reason.
  EXPECT_THAT(traced[0].error.GetReason(), HasCode(0x01490002u));
}

TEST(DetachController, ALaterCompletionIsHandledByTheController) {
  // `fails` and `cancel` choose how the operation ends, `traces` is the number of errors expected
  // in the trace. A cancel is not a genuine failure and so leaves no trace.
  struct Case {
    const char* name;
    bool fails;
    bool cancel;
    size_t traces;
  };
  const Case cases[] = {
      {"success", false, false, 0},
      {"failure", true, false, 1},
      {"cancelled", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceRecorder recorder;
    auto job = std::make_shared<ScriptedJob>();
    // A plain pointer to the handler passed to Perform; it does not keep that handler alive.
    Async::ActionHandler* parked = nullptr;
    // The exchange clears `parked` before completing, so the completion after the block is skipped
    // in the cancelled case and the handler is called once.
    job->on_cancel = [&] { std::exchange(parked, nullptr)->Completed(Async::MakeCancelledError(COMMON_ERROR_LOCATION())); };
    {
      ScriptedAction action([&](Async::ActionHandler& h) {
        parked = &h;
        return job;
      });
      Async::DetachController detached(action);
      // A job of an operation still running is handed out as it is, so cancelling it reaches the
      // action's own job.
      EXPECT_EQ(detached.GetJob(), job);
      if (c.cancel) detached.GetJob()->Cancel();
    }  // handle and action gone; the controller lives on
    // The controller object has been destroyed by now, yet its handler must still accept the
    // completion and trace a failure.
    if (parked != nullptr) std::exchange(parked, nullptr)->Completed(c.fails ? Failure() : Common::Success);
    const auto traced = recorder.Errors();
    ASSERT_EQ(traced.size(), c.traces);
    // Guards the index as well: in the other cases the list is empty.
    if (c.traces == 1) {
      EXPECT_THAT(traced[0].error.GetReason(), HasCode(0x01490002u));
    }
  }
}

TEST(JobTracingAction, KeepsTheLastJob) {
  auto first = std::make_shared<ScriptedJob>();
  auto second = std::make_shared<ScriptedJob>();
  int n = 0;
  // The first performance returns `first` and any later one `second`, so the test can tell which
  // job was kept.
  ScriptedAction inner([&](Async::ActionHandler&) -> std::shared_ptr<Async::Job> {
    return ++n == 1 ? first : second;
  });
  Async::JobTracingAction tracing(inner);
  AsyncTest::RecordingHandler handler;
  EXPECT_EQ(tracing.Perform(handler), first);
  EXPECT_EQ(tracing.Perform(handler), second);
  // The second Perform replaced the job of the first; the caller still got each job unchanged.
  EXPECT_EQ(tracing.GetJob(), second);
}

}  // namespace
