#include "enterprise/common/async/action_sequence.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
using AsyncTest::ScriptedJob;
using PlatformStandin::AsyncServiceMode;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;

// Actions that log their number when performed; each completes at once with success unless
// the test scripts it otherwise.
struct Log {
  std::mutex mutex;
  std::vector<int> performed;
  void Add(int n) {
    std::lock_guard<std::mutex> lock(mutex);
    performed.push_back(n);
  }
  std::vector<int> Get() {
    std::lock_guard<std::mutex> lock(mutex);
    return performed;
  }
};

std::shared_ptr<ScriptedAction> Immediate(Log& log, int n, Common::Error result = Common::Error()) {
  return std::make_shared<ScriptedAction>([&log, n, result](Async::ActionHandler& h) {
    log.Add(n);
    return Async::CompleteImmediately(h, result);
  });
}

// Completes later, through `handler`.
struct Deferred {
  Async::ActionHandler* handler = nullptr;
  std::shared_ptr<ScriptedAction> action;
  Deferred(Log& log, int n)
      : action(std::make_shared<ScriptedAction>([this, &log, n](Async::ActionHandler& h) {
          log.Add(n);
          handler = &h;
          return std::make_shared<ScriptedJob>();
        })) {}
};

Common::Error Failure(uint32_t code) { return Common::Error(code, u"failed", COMMON_ERROR_LOCATION()); }

Common::Error WithReason(uint32_t outer, uint32_t inner) {
  Common::Error error = Failure(outer);
  error.SetReason(Common::Error(inner, COMMON_ERROR_LOCATION()));
  return error;
}

TEST(ActionSequence, SecondActionsResultDecidesTheRun) {
  struct Case {
    const char* name;
    bool cyclic;
    bool inside_perform;  // the second action reports inside its Perform
    Common::Error second_result;
    uint32_t expected_code;
    uint32_t expected_reason;
    std::vector<int> expected_performed;
  };
  const Case cases[] = {
      {"success runs all", false, false, Common::Error(), 0, 0, {1, 2, 3}},
      {"X after Perform", false, false, Failure(0x00AB0091), 0x00AB0091, 0, {1, 2}},
      {"X inside Perform", false, true, Failure(0x00AB0091), 0xF90004, 0x00AB0091, {1, 2}},
      {"sequence end as reason", false, false, WithReason(0x00AB0092, 0xF9000E), 0, 0, {1, 2}},
      {"sequence end in a cycle", true, true, Common::Error(0xF9000E, COMMON_ERROR_LOCATION()), 0, 0,
       {1, 2}},
      {"cycle end in a sequence", false, false, Async::CyclicSequenceEndError::Get(), 0xF9000F, 0, {1, 2}},
      {"cycle end in a cycle", true, false, Async::CyclicSequenceEndError::Get(), 0, 0, {1, 2}},
      {"cycle end as reason in a cycle", true, true, WithReason(0x00AB0093, 0xF9000F), 0, 0, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    std::unique_ptr<Async::ActionSequence> sequence =
        c.cyclic ? std::make_unique<Async::ActionCycle>() : std::make_unique<Async::ActionSequence>();
    Deferred second(log, 2);
    sequence->Execute(Immediate(log, 1));
    sequence->Execute(c.inside_perform ? Immediate(log, 2, c.second_result) : second.action);
    sequence->Execute(Immediate(log, 3));
    RecordingHandler handler;
    std::shared_ptr<Async::Job> job = sequence->Perform(handler);
    ASSERT_TRUE(job);
    if (!c.inside_perform) {
      EXPECT_EQ(handler.calls.load(), 0);
      second.handler->Completed(c.second_result);
    }
    ASSERT_EQ(handler.calls.load(), 1);
    EXPECT_EQ(handler.Last().GetCode(), c.expected_code);
    EXPECT_EQ(handler.Last().GetReason().GetCode(), c.expected_reason);
    EXPECT_EQ(log.Get(), c.expected_performed);
  }
}

TEST(ActionSequence, FailureInsidePerformIsWrappedWithTheJobsDescription) {
  Log log;
  Async::ActionSequence sequence;
  sequence.Execute(Immediate(log, 1, Failure(0x00AB0094)));
  RecordingHandler handler;
  std::shared_ptr<Async::Job> job = sequence.Perform(handler);
  EXPECT_THAT(handler.Last(), HasCode(0xF90004));
  EXPECT_THAT(handler.Last(), TextIs("Asynchronous job"));
}

TEST(ActionSequence, EmptySequenceOrCycleSucceedsAtOnceWithoutJob) {
  Async::ActionSequence sequence;
  sequence.Execute(nullptr);
  Async::ActionCycle cycle;
  for (Async::ActionSequence* s : {&sequence, static_cast<Async::ActionSequence*>(&cycle)}) {
    RecordingHandler handler;
    EXPECT_EQ(s->Perform(handler), nullptr);
    EXPECT_EQ(s->PerformCyclic(handler), nullptr);
    EXPECT_EQ(handler.calls.load(), 2);
    EXPECT_THAT(handler.Last(), IsSuccess());
  }
}

TEST(ActionSequence, ActionAppendedWhileRunningIsPerformedByThatJob) {
  Log log;
  Async::ActionSequence sequence;
  Deferred first(log, 1);
  sequence.Execute(first.action);
  RecordingHandler handler;
  std::shared_ptr<Async::Job> job = sequence.Perform(handler);
  sequence.Execute(Immediate(log, 2));
  first.handler->Completed(Common::Success);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2}));

  // Appended after the job completed: only later performs run it.
  sequence.Execute(Immediate(log, 3));
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2}));
  RecordingHandler again;
  std::shared_ptr<Async::Job> second_job = sequence.Perform(again);
  first.handler->Completed(Common::Success);
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2, 1, 2, 3}));
  EXPECT_EQ(again.calls.load(), 1);
}

// Each performance posts its work to the service.
class PostingAction final : public Async::Action, public Async::Work {
 public:
  PostingAction(Log& log, int n) : log_(log), n_(n) {}
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override {
    log_.Add(n_);
    return Async::GetServiceInstance()->Execute(*this, handler);
  }
  Common::Error Run() override { return Common::Error(); }
  void Interrupt() override {}

 private:
  Log& log_;
  const int n_;
};

TEST(ActionCycle, AlternatesUntilCancelled) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  Log log;
  Async::ActionCycle cycle;
  cycle.Execute(std::make_shared<PostingAction>(log, 1));
  cycle.Execute(std::make_shared<PostingAction>(log, 2));
  RecordingHandler handler;
  std::shared_ptr<Async::Job> job = cycle.Perform(handler);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(PlatformStandin::RunAsyncWork());
  EXPECT_EQ(handler.calls.load(), 0);
  job->Cancel();
  ASSERT_EQ(handler.calls.load(), 1);
  // The cancelled step reports while the cancel is delivered: the job control names the job.
  EXPECT_THAT(handler.Last(), HasCode(0xF90004));
  EXPECT_THAT(handler.Last().GetReason(), HasCode(0xF90002));
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2, 1, 2, 1}));
  EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), 0u);
}

TEST(ActionSequence, PerformCyclicLoopsAPlainSequence) {
  Log log;
  Async::ActionSequence sequence;
  sequence.Execute(Immediate(log, 1));
  int turns = 0;
  sequence.Execute(std::make_shared<ScriptedAction>([&](Async::ActionHandler& h) {
    log.Add(2);
    return Async::CompleteImmediately(h, ++turns == 3 ? Async::CyclicSequenceEndError::Get() : Common::Error());
  }));
  RecordingHandler handler;
  std::shared_ptr<Async::Job> job = sequence.PerformCyclic(handler);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), IsSuccess());
  EXPECT_EQ(log.Get(), (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

struct ManyTurns {
  static constexpr int kTurns = 100000;
  Async::ActionCycle cycle;
  std::atomic<int> performs{0};
  RecordingHandler handler;
  std::shared_ptr<Async::Job> job;
};

TEST(ActionCycle, ManySynchronousTurnsOnASmallStack) {
  ManyTurns turns;
  turns.cycle.Execute(std::make_shared<ScriptedAction>([&turns](Async::ActionHandler& h) {
    turns.performs.fetch_add(1);
    return Async::CompleteImmediatelyWithSuccess(h);
  }));
  turns.cycle.Execute(std::make_shared<ScriptedAction>([&turns](Async::ActionHandler& h) {
    return Async::CompleteImmediately(
        h, turns.performs.load() == ManyTurns::kTurns ? Async::CyclicSequenceEndError::Get() : Common::Error());
  }));
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  auto body = [](void* argument) -> void* {
    auto* t = static_cast<ManyTurns*>(argument);
    t->job = t->cycle.Perform(t->handler);
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, &turns), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  // A pass that keeps the thread past one tick goes on on a worker. The turns take long
  // under a sanitizer on a loaded machine: the test's own time limit bounds the wait.
  ASSERT_TRUE(TestSupport::WaitUntil([&] { return turns.handler.calls.load() != 0; }, std::chrono::hours(1)));
  PlatformStandin::WaitAsyncIdle();
  EXPECT_EQ(turns.performs.load(), ManyTurns::kTurns);
  ASSERT_EQ(turns.handler.calls.load(), 1);
  EXPECT_THAT(turns.handler.Last(), IsSuccess());
}

TEST(ActionSequence, StopAndNullActions) {
  RecordingHandler handler;
  Async::MakeStopCycleAction()->Perform(handler);
  EXPECT_THAT(handler.Last(), HasCode(0xF9000F));
  EXPECT_EQ(handler.Last().GetText(), Common::String());
  Async::MakeNullAction()->Perform(handler);
  EXPECT_THAT(handler.Last(), IsSuccess());
}

// Steps complete on two workers while the test thread cancels: one report, the cancel error.
TEST(ActionCycleConcurrency, CancelledFromAnotherThread) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 2);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end || rounds < 3) {
    ++rounds;
    Log log;
    Async::ActionCycle cycle;
    cycle.Execute(std::make_shared<PostingAction>(log, 1));
    cycle.Execute(std::make_shared<PostingAction>(log, 2));
    std::atomic<int> reports{0};
    Async::Detail::ActionHandlerAdaptor counting([&](const Common::Error& result) {
      EXPECT_TRUE(Async::ChainHoldsCode(result, 0xF90002));
      reports.fetch_add(1);
    });
    std::shared_ptr<Async::Job> job = cycle.Perform(counting);
    const size_t turns = static_cast<size_t>(rounds % 7) * 20;
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return log.Get().size() >= turns; }));
    job->Cancel();
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return reports.load() != 0; })) << "no report after the cancel";
    PlatformStandin::WaitAsyncIdle();
    ASSERT_EQ(reports.load(), 1);
    const std::vector<int> performed = log.Get();
    for (size_t i = 0; i < performed.size(); ++i) ASSERT_EQ(performed[i], static_cast<int>(i % 2) + 1);
  }
}

}  // namespace
