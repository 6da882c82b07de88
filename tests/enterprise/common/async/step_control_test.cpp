/*
 * Drives a step control through chains of scripted, pending and service-run steps and checks the
 * single result that reaches the job's completion handler. Setup comes first and names that
 * handler, an optional handler for refused failures and an optional entity; PerformStep then
 * starts an action together with the handler for its result. That handler either starts the next
 * step through the same control and returns success, or returns the result that ends the job. A
 * failure reaches it only if it accepts failures, and a step without a handler is the last one.
 */
#include "enterprise/common/async/step_control.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/async/service.h"
#include "platform/standin_control.h"
#include "tests/core/common/unix/sync_test_support.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using AsyncTest::ScopedServiceMode;
using AsyncTest::ScriptedAction;
using PlatformStandin::AsyncServiceMode;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;

Common::Error Failure(uint32_t code) { return Common::Error(code, u"step failed", COMMON_ERROR_LOCATION()); }

// A step handler made of a function.
class LambdaStep final : public Async::StepHandler {
 public:
  // The choice to accept failures is fixed for the life of the handler; the body alone decides
  // what happens to a result that gets through.
  LambdaStep(std::function<Common::Error(const Common::Error&)> body, bool accepts_failure)
      : body_(std::move(body)), accepts_failure_(accepts_failure) {}
  Common::Error Handle(const Common::Error& previous) override {
    // Counted before the body runs, so a body that throws still counts as called.
    calls.fetch_add(1);
    return body_(previous);
  }
  bool AcceptsFailure() const override { return accepts_failure_; }
  std::atomic<int> calls{0};

 private:
  std::function<Common::Error(const Common::Error&)> body_;
  bool accepts_failure_;
};

// The result is copied into the lambda and the action completes inside its own Perform. It holds
// no other state, so one action can be performed again and again, as the long chain below does.
ScriptedAction CompletingWith(const Common::Error& result) {
  return ScriptedAction([result](Async::ActionHandler& h) { return Async::CompleteImmediately(h, result); });
}

// The step completes later, when the test calls `complete`.
struct PendingStep {
  // Null until the action has been performed, so a test must call PerformStep before it completes
  // the step.
  Async::ActionHandler* handler = nullptr;
  // The lambda writes through this, so a PendingStep must stay at its address while its action is
  // in use.
  ScriptedAction action{[this](Async::ActionHandler& h) {
    handler = &h;
    return std::make_shared<AsyncTest::ScriptedJob>();
  }};
};

TEST(StepControl, HandlerResultsEndTheJob) {
  struct Case {
    const char* name;
    Common::Error step_result;
    Common::Error handler_result;
    uint32_t expected;
  };
  // The step succeeds in each row, so the handler's return value decides. The steps-finished error
  // is a signal to stop and not a failure: it comes out as code 0, while 0x00AB0001 comes out
  // unchanged.
  const Case cases[] = {
      {"success", Common::Success, Common::Success, 0},
      {"steps finished", Common::Success, Async::StepsFinishedError::Get(), 0},
      {"failure without a next step", Common::Success, Failure(0x00AB0001), 0x00AB0001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto control = std::make_shared<Async::StepControl>();
    RecordingHandler done;
    control->Setup(&done, nullptr, nullptr);
    LambdaStep last([&](const Common::Error&) { return c.handler_result; }, false);
    ScriptedAction step = CompletingWith(c.step_result);
    // The step and its handler both finish inside this call, so the result can be checked right
    // after it.
    control->PerformStep(step, &last);
    ASSERT_EQ(done.calls.load(), 1);
    EXPECT_EQ(done.Last().GetCode(), c.expected);
  }
}

TEST(StepControl, FinalStepWithoutHandlerReportsItsResult) {
  for (const Common::Error& result : {Common::Error(), Failure(0x00AB0002)}) {
    SCOPED_TRACE(result.GetCode());
    auto control = std::make_shared<Async::StepControl>();
    RecordingHandler done;
    control->Setup(&done, nullptr, nullptr);
    PendingStep step;
    // No step handler marks this as the final step, so its result, success or failure, goes
    // straight to the job's handler.
    control->PerformStep(step.action, nullptr);
    // Starting the step reports nothing; the job ends when the step does.
    EXPECT_EQ(done.calls.load(), 0);
    step.handler->Completed(result);
    ASSERT_EQ(done.calls.load(), 1);
    EXPECT_EQ(done.Last().GetCode(), result.GetCode());
  }
}

TEST(StepControl, FailureGoesToTheHandlerOnlyWhenItAcceptsFailures) {
  auto control = std::make_shared<Async::StepControl>();
  RecordingHandler done;
  control->Setup(&done, nullptr, nullptr);
  Common::Error seen;
  // Takes the failure and returns success, which turns the whole job into a success.
  LambdaStep accepting(
      [&](const Common::Error& previous) {
        seen = previous;
        return Common::Error();
      },
      true);
  PendingStep step;
  control->PerformStep(step.action, &accepting);
  step.handler->Completed(Failure(0x00AB0003));
  EXPECT_THAT(seen, HasCode(0x00AB0003));
  ASSERT_EQ(done.calls.load(), 1);
  EXPECT_THAT(done.Last(), IsSuccess());

  // Not accepted and no error step handler: the failure is the job's result.
  auto second = std::make_shared<Async::StepControl>();
  RecordingHandler second_done;
  second->Setup(&second_done, nullptr, nullptr);
  LambdaStep refusing([](const Common::Error&) { return Common::Error(); }, false);
  PendingStep second_step;
  second->PerformStep(second_step.action, &refusing);
  second_step.handler->Completed(Failure(0x00AB0004));
  // The refusing handler is passed over entirely and is not asked for another result.
  EXPECT_EQ(refusing.calls.load(), 0);
  ASSERT_EQ(second_done.calls.load(), 1);
  EXPECT_THAT(second_done.Last(), HasCode(0x00AB0004));
}

TEST(StepControl, RefusedFailureGoesToTheErrorStepHandler) {
  auto control = std::make_shared<Async::StepControl>();
  RecordingHandler done;
  Common::Error seen;
  // Returns a different code from the one it is given, so the test can tell which of the two ends
  // the job.
  LambdaStep rollback(
      [&](const Common::Error& previous) {
        seen = previous;
        return Failure(0x00AB0006);
      },
      true);
  // The second argument is the fallback for failures that a step's own handler refuses. It sees
  // 0x00AB0005, and its answer, 0x00AB0006, becomes the job's result.
  control->Setup(&done, &rollback, nullptr);
  LambdaStep refusing([](const Common::Error&) { return Common::Error(); }, false);
  PendingStep step;
  control->PerformStep(step.action, &refusing);
  step.handler->Completed(Failure(0x00AB0005));
  EXPECT_EQ(refusing.calls.load(), 0);
  EXPECT_THAT(seen, HasCode(0x00AB0005));
  ASSERT_EQ(done.calls.load(), 1);
  EXPECT_THAT(done.Last(), HasCode(0x00AB0006));
}

TEST(StepControl, ErrorThrownByAHandlerEndsTheChainAsStepFailure) {
  auto control = std::make_shared<Async::StepControl>();
  RecordingHandler done;
  control->Setup(&done, nullptr, nullptr);
  // The exception must not escape from PerformStep, which is where the handler runs in this test.
  LambdaStep throwing([](const Common::Error&) -> Common::Error { throw Failure(0x00AB0007); }, false);
  ScriptedAction step = CompletingWith(Common::Success);
  control->PerformStep(step, &throwing);
  ASSERT_EQ(done.calls.load(), 1);
  const Common::Error result = done.Last();
  // The thrown error is not reported as it is: a step failure with its own code and text wraps it,
  // and the original stays reachable as the reason.
  EXPECT_THAT(result, HasCode(0xF90006));
  EXPECT_THAT(result, TextIs("Step failed with an error."));
  EXPECT_EQ(result.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(result.GetParameterNames(), "TraceLevel,$module");
  EXPECT_THAT(result.GetReason(), HasCode(0x00AB0007));
}

// The operation's name comes from the text bundle, like the pattern around it.
TEST(StepControl, TheStepFailuresNameIsLocalized) {
  // The destructor puts English back on leaving the scope, because other tests compare English
  // texts in the same process.
  struct PseudoLanguage {
    PseudoLanguage() { EXPECT_TRUE(PlatformStandin::SetLanguage("qps")); }
    ~PseudoLanguage() { PlatformStandin::SetLanguage("en"); }
  } language;
  auto control = std::make_shared<Async::StepControl>();
  RecordingHandler done;
  control->Setup(&done, nullptr, nullptr);
  LambdaStep throwing([](const Common::Error&) -> Common::Error { throw Failure(0x00AB0007); }, false);
  ScriptedAction step = CompletingWith(Common::Success);
  control->PerformStep(step, &throwing);
  // Both the name and the sentence around it appear in their changed form, each in its own
  // brackets. The literal is split before the d because a hex escape takes in every hex digit that
  // follows it.
  EXPECT_THAT(done.Last(), TextIs("[[St\xC3\xA9p] f\xC3\xA1\xC3\xADl\xC3\xA9" "d w\xC3\xADth \xC3\xA1n \xC3\xA9rr\xC3\xB3r.]"));
}

TEST(StepControl, HandlerThatStartsAStepAndFailsIsALogicError) {
  // Collects the assertion raised by the broken handler so that its text can be examined below.
  TestSupport::AssertionRecorder assertions;
  auto control = std::make_shared<Async::StepControl>();
  RecordingHandler done;
  control->Setup(&done, nullptr, nullptr);
  PendingStep second;
  LambdaStep broken(
      [&](const Common::Error&) {
        // A step is now running, so the job already has a way to go on. The failure returned next
        // contradicts that, and ending the job with it would leave the running step to report a
        // second time.
        control->PerformStep(second.action, nullptr);
        return Failure(0x00AB0008);
      },
      false);
  ScriptedAction first = CompletingWith(Common::Success);
  control->PerformStep(first, &broken);
  EXPECT_EQ(done.calls.load(), 0);  // the failure is dropped
  // The job follows the step that was really started and takes its success as the result.
  second.handler->Completed(Common::Success);
  ASSERT_EQ(done.calls.load(), 1);
  EXPECT_THAT(done.Last(), IsSuccess());
  const std::vector<std::string> messages = assertions.Messages();
  ASSERT_EQ(messages.size(), 1u);
  // Matching the asserted expression makes sure that this check fired and not some other one.
  EXPECT_NE(messages[0].find("stepResult == Common::Success && \"Logic broken\""), std::string::npos) << messages[0];
}

TEST(StepControl, FailureInsideAStepsPerformNamesTheJob) {
  auto control = std::make_shared<Async::StepControl>();
  RecordingHandler done;
  AsyncTest::NamedEntity entity;
  control->Setup(&done, nullptr, &entity);
  // The failure arrives while Perform is still running. Together with the entity given to Setup,
  // this makes the control report 0xF90004 with the job's name as text and keep 0x00AB0009 as the
  // reason.
  ScriptedAction step = CompletingWith(Failure(0x00AB0009));
  control->PerformStep(step, nullptr);
  ASSERT_EQ(done.calls.load(), 1);
  EXPECT_THAT(done.Last(), HasCode(0xF90004));
  EXPECT_THAT(done.Last(), TextIs("named work"));
  EXPECT_THAT(done.Last().GetReason(), HasCode(0x00AB0009));
}

TEST(StepControl, CancelReachesTheRunningStep) {
  auto control = std::make_shared<Async::StepControl>();
  RecordingHandler done;
  control->Setup(&done, nullptr, nullptr);
  PendingStep step;
  auto job = std::make_shared<AsyncTest::ScriptedJob>();
  // Completes the step from inside its own cancel, so the whole outcome is settled by the time
  // control->Cancel() returns.
  job->on_cancel = [&] { step.handler->Completed(Async::MakeCancelledError(COMMON_ERROR_LOCATION())); };
  ScriptedAction action([&](Async::ActionHandler& h) {
    step.handler = &h;
    return job;
  });
  // Does not accept failures. The cancelled error counts as one, so it passes this handler by and
  // ends the job.
  LambdaStep next([](const Common::Error&) { return Common::Error(); }, false);
  control->PerformStep(action, &next);
  control->Cancel();
  EXPECT_EQ(job->cancels.load(), 1);
  EXPECT_EQ(next.calls.load(), 0);
  ASSERT_EQ(done.calls.load(), 1);
  EXPECT_THAT(done.Last(), HasCode(0xF90002));
}

// Chains whose steps are works of the service, run one at a time: the steps run in order,
// a failure or a cancel ends the chain where it happens, an accepted failure goes on.
TEST(StepControl, StepsThroughTheServiceRunInOrderUntilAFailureOrACancel) {
  struct Case {
    const char* name;
    int failing;       // the step whose work fails (-1: none)
    bool accepts;      // the handlers take failures
    int cancel_after;  // works run before the cancel (-1: none)
    std::vector<int> order;
    uint32_t code;   // of the job's result, 0: success
    size_t handled;  // results the handlers saw
  };
  // The last step has no handler, so five successes give four handled results. A refused failure
  // in the third step leaves two, from steps 0 and 1; once accepted, it is handled as well and the
  // chain runs on to four. In the last row nothing has run, and the one handled result is the
  // cancel itself.
  const Case cases[] = {
      {"all succeed", -1, false, -1, {0, 1, 2, 3, 4}, 0, 4},
      {"third fails", 2, false, -1, {0, 1, 2}, 0x00AB0601, 2},
      {"third fails, taken", 2, true, -1, {0, 1, 2, 3, 4}, 0, 4},
      {"last fails", 4, false, -1, {0, 1, 2, 3, 4}, 0x00AB0601, 4},
      {"cancel while the third waits", -1, false, 2, {0, 1}, 0xF90002, 2},
      {"cancel while the first waits, taken", -1, true, 0, {}, 0xF90002, 1},
  };
  constexpr int kSteps = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In manual mode works run when the test asks for them, so a cancel can be placed exactly
    // between two steps.
    ScopedServiceMode mode(AsyncServiceMode::kManual, true);
    Async::Service* service = Async::GetServiceInstance();
    std::vector<int> order;
    // Action and work in one object: performing it posts the object itself to the service, and
    // running it records its index.
    struct Posted final : public Async::Action, public Async::Work {
      Async::Service* service = nullptr;
      std::vector<int>* order = nullptr;
      int index = 0;
      Common::Error result;
      std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override {
        return service->Execute(*this, handler);
      }
      Common::Error Run() override {
        order->push_back(index);
        return result;
      }
      void Interrupt() override {}
    };
    // Sized once and never grown, because the posted works are passed on by reference.
    std::vector<Posted> steps(kSteps);
    for (int i = 0; i < kSteps; ++i) {
      steps[i].service = service;
      steps[i].order = &order;
      steps[i].index = i;
      if (i == c.failing) steps[i].result = Failure(0x00AB0601);
    }
    auto control = std::make_shared<Async::StepControl>();
    RecordingHandler done;
    control->Setup(&done, nullptr, nullptr);
    // Step 0 is started by the test itself, so the handler begins with step 1.
    int next = 1;
    std::vector<Common::Error> seen;
    LambdaStep handler(
        [&](const Common::Error& previous) {
          seen.push_back(previous);
          // An accepting handler sees the cancel too. Returning it ends the chain; going on to the
          // next step would undo the cancel.
          if (Async::ChainHoldsCode(previous, 0xF90002)) return previous;
          const int step = next++;
          // After step 3, step is 4 and step + 1 equals kSteps, so the last step gets no handler
          // and its result is the job's.
          control->PerformStep(steps[step], step + 1 == kSteps ? nullptr : &handler);
          return Common::Error();
        },
        c.accepts);
    control->PerformStep(steps[0], &handler);
    if (c.cancel_after >= 0) {
      // With cancel_after = 2 this runs steps 0 and 1. Handling the second result has posted step
      // 2, which is still waiting when the cancel comes.
      for (int i = 0; i < c.cancel_after; ++i) ASSERT_TRUE(PlatformStandin::RunAsyncWork());
      control->Cancel();
    }
    // Runs whatever is left. After a cancel the order must not grow, even though the queue is
    // drained.
    PlatformStandin::RunAsyncUntilIdle();
    EXPECT_EQ(order, c.order);
    ASSERT_EQ(done.calls.load(), 1);
    if (c.code == 0) {
      EXPECT_THAT(done.Last(), IsSuccess());
    } else {
      EXPECT_THAT(done.Last(), HasCode(c.code));
    }
    ASSERT_EQ(seen.size(), c.handled);
    if (c.accepts && c.failing >= 0) {
      // Results are handled in step order, so the index of a step is also the index of its result.
      EXPECT_THAT(seen[c.failing], HasCode(0x00AB0601));
    }
    if (c.cancel_after >= 0 && c.accepts) {
      EXPECT_THAT(seen.back(), HasCode(0xF90002));
    }
  }
}

TEST(StepControl, CompleteSuccessfullyEndsTheJobFromAHandler) {
  auto control = std::make_shared<Async::StepControl>();
  RecordingHandler done;
  control->Setup(&done, nullptr, nullptr);
  LambdaStep ending(
      [&](const Common::Error&) {
        // This ends the job, and the success returned afterwards must not report it a second time.
        control->CompleteSuccessfully();
        return Common::Error();
      },
      false);
  ScriptedAction step = CompletingWith(Common::Success);
  control->PerformStep(step, &ending);
  ASSERT_EQ(done.calls.load(), 1);
  EXPECT_THAT(done.Last(), IsSuccess());
}

// A chain of steps, each completing inside its own Perform, started on a 256 KiB stack.
struct SynchronousChain {
  static constexpr int kSteps = 1000000;
  std::shared_ptr<Async::StepControl> control = std::make_shared<Async::StepControl>();
  RecordingHandler done;
  int started = 0;
  // One action and one handler serve all the steps, so the chain itself needs no memory for each
  // step.
  ScriptedAction step = CompletingWith(Common::Success);
  // Runs after each finished step. A step is counted before it starts, so the chain stops with
  // started at exactly kSteps.
  LambdaStep next{[this](const Common::Error&) {
                    if (started == kSteps) return Async::StepsFinishedError::Get();
                    ++started;
                    // Called while the previous step's Perform is still on the stack. The control
                    // has to note the step and start it from a loop: 256 KiB over 1,000,000 steps
                    // is about a quarter of a byte each, so nested calls would overflow the stack.
                    control->PerformStep(step, &next);
                    return Common::Error();
                  },
                  false};
};

TEST(StepControl, MillionSynchronousStepsOnASmallStackReportOnce) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  SynchronousChain chain;
  chain.control->Setup(&chain.done, nullptr, nullptr);
  // Plain pthreads, because std::thread offers no way to set the stack size.
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  // Captures nothing, so it converts to the function pointer that pthread_create takes; the chain
  // comes in through the argument.
  auto body = [](void* argument) -> void* {
    auto* c = static_cast<SynchronousChain*>(argument);
    // Counts the first step, which no handler starts.
    ++c->started;
    c->control->PerformStep(c->step, &c->next);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, &chain), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(chain.started, SynchronousChain::kSteps);
  ASSERT_EQ(chain.done.calls.load(), 1);
  EXPECT_THAT(chain.done.Last(), IsSuccess());
}

// Each step hands its work to a service worker and is completed there.
class ServiceWork final : public Async::Work {
 public:
  // All steps share one work object. The next step is posted only after the previous one has
  // completed, so it is not queued twice at the same time.
  Common::Error Run() override {
    runs.fetch_add(1);
    return Common::Error();
  }
  void Interrupt() override {}
  std::atomic<int> runs{0};
};

TEST(StepControlConcurrency, StepsCompletingOnWorkersReportOnce) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 2);
  constexpr int kSteps = 2000;
  auto control = std::make_shared<Async::StepControl>();
  Async::WaitingHandler done(true);
  std::atomic<int> reports{0};
  // Counts each report before passing it on, so the count already includes the report that wakes
  // the waiting test.
  Async::Detail::ActionHandlerAdaptor counting([&](const Common::Error& result) {
    reports.fetch_add(1);
    done.Completed(result);
  });
  control->Setup(&counting, nullptr, nullptr);
  ServiceWork work;
  auto post = [&](Async::ActionHandler& h) {
    return Async::GetServiceInstance()->Execute(work, h);
  };
  Async::ActionRefAdaptor<decltype(post)> step(post);
  // A plain int is enough although the handler may run on either worker: each step is posted by
  // the handler of the one before it, so the accesses follow one another.
  int started = 1;
  LambdaStep next(
      [&](const Common::Error&) {
        // The last step has a handler too, unlike in the manual chain. It starts nothing and
        // returns success, which ends the job, so the handler is called 2000 times for 2000 steps.
        if (started == kSteps) return Common::Error();
        ++started;
        control->PerformStep(step, &next);
        return Common::Error();
      },
      false);
  control->PerformStep(step, &next);
  EXPECT_THAT(done.Wait(nullptr), IsSuccess());
  // The wait can end while a worker is still inside the completion. Letting the service go idle
  // gives a wrong second report time to show up before the counts are read.
  PlatformStandin::WaitAsyncIdle();
  EXPECT_EQ(reports.load(), 1);
  EXPECT_EQ(work.runs.load(), kSteps);
  EXPECT_EQ(next.calls.load(), kSteps);
}

}  // namespace
