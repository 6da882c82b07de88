// The asynchronizer runners: readers producing nothing, synchronous and parked actions,
// refusals, failed reads, cancels, and results only after every started action.
#include "enterprise/common/async/asynchronizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

// A reader that runs `body` with the consumer; when `complete_in_read` is set it completes with
// `result` inside Read, otherwise the test completes it through Finish.
class ScriptedReader final : public Async::ActionReader {
 public:
  std::function<void(Async::ActionConsumer&)> body;
  bool complete_in_read = true;
  Common::Error result;
  Async::ActionConsumer* consumer = nullptr;
  Async::ActionHandler* handler = nullptr;
  std::shared_ptr<ScriptedJob> job = std::make_shared<ScriptedJob>();

  std::shared_ptr<Async::Job> Read(Async::ActionConsumer& c, Async::ActionHandler& h) override {
    consumer = &c;
    handler = &h;
    if (body) body(c);
    if (complete_in_read) {
      Finish(result);
      return nullptr;
    }
    return job;
  }
  void Finish(const Common::Error& e) { std::exchange(handler, nullptr)->Completed(e); }
};

std::unique_ptr<Async::Action> Noting(std::vector<int>& log, int value, Common::Error result = Common::Success) {
  return std::make_unique<ScriptedAction>([&log, value, result](Async::ActionHandler& h) {
    log.push_back(value);
    return Async::CompleteImmediately(h, result);
  });
}

// An action that parks its handler; the parked job's cancel completes it with 0xF90002 when
// `complete_on_cancel` is set.
struct Parked {
  explicit Parked(bool complete_on_cancel) {
    if (complete_on_cancel) job->on_cancel = [this] { Complete(Async::MakeCancelledError(COMMON_ERROR_LOCATION())); };
  }
  std::unique_ptr<Async::Action> MakeAction() {
    return std::make_unique<ScriptedAction>([this](Async::ActionHandler& h) {
      performs += 1;
      handler = &h;
      return job;
    });
  }
  void Complete(const Common::Error& e) {
    if (Async::ActionHandler* h = std::exchange(handler, nullptr)) h->Completed(e);
  }
  int performs = 0;
  Async::ActionHandler* handler = nullptr;
  std::shared_ptr<ScriptedJob> job = std::make_shared<ScriptedJob>();
};

std::shared_ptr<Async::Job> StartLazyBarrierRunner(std::unique_ptr<Async::ActionReader> reader,
                                                   Async::ActionHandler& handler) {
  auto job = std::make_shared<Async::AsynchronizerImpl::LazyBarrierAsynchronizerJob>(std::move(reader));
  job->Begin(handler);
  return job;
}

TEST(Asynchronizer, AReaderThatProducesNothingSucceeds) {
  std::unique_ptr<Async::ActionReader> reader = std::make_unique<ScriptedReader>();
  RecordingHandler handler;
  const auto job = Async::StartSequenceAsynchronizer(reader, handler);
  EXPECT_EQ(reader, nullptr);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_TRUE(handler.Last().IsSuccess());
}

TEST(Asynchronizer, SynchronousActionsRunInOrderAtConstantStack) {
  constexpr int kActions = 100000;
  std::vector<int> log;
  log.reserve(kActions);
  uintptr_t lowest = UINTPTR_MAX;
  uintptr_t highest = 0;
  auto reader = std::make_unique<ScriptedReader>();
  reader->body = [&](Async::ActionConsumer& consumer) {
    for (int i = 0; i < kActions; ++i) {
      std::unique_ptr<Async::Action> action = std::make_unique<ScriptedAction>([&, i](Async::ActionHandler& h) {
        const char marker = 0;
        const auto here = reinterpret_cast<uintptr_t>(&marker);
        lowest = std::min(lowest, here);
        highest = std::max(highest, here);
        log.push_back(i);
        return Async::CompleteImmediately(h, Common::Success);
      });
      ASSERT_TRUE(consumer.Consume(action).IsSuccess());
      ASSERT_EQ(action, nullptr);
    }
  };
  std::unique_ptr<Async::ActionReader> owned = std::move(reader);
  RecordingHandler handler;
  const auto job = Async::StartSequenceAsynchronizer(owned, handler);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_TRUE(handler.Last().IsSuccess());
  ASSERT_EQ(log.size(), static_cast<size_t>(kActions));
  for (int i = 0; i < kActions; ++i) ASSERT_EQ(log[i], i);
  EXPECT_LT(highest - lowest, 64u * 1024u);
}

TEST(Asynchronizer, TheSequenceRunnerRunsOneActionAtATime) {
  Parked first(true), second(true);
  std::vector<int> log;
  auto reader = std::make_unique<ScriptedReader>();
  reader->body = [&](Async::ActionConsumer& consumer) {
    auto a = first.MakeAction();
    auto b = second.MakeAction();
    auto c = Noting(log, 3);
    EXPECT_TRUE(consumer.Consume(a).IsSuccess());
    EXPECT_TRUE(consumer.Consume(b).IsSuccess());
    EXPECT_TRUE(consumer.Consume(c).IsSuccess());
  };
  std::unique_ptr<Async::ActionReader> owned = std::move(reader);
  RecordingHandler handler;
  const auto job = Async::StartSequenceAsynchronizer(owned, handler);
  EXPECT_EQ(first.performs, 1);
  EXPECT_EQ(second.performs, 0);
  first.Complete(Common::Success);
  EXPECT_EQ(second.performs, 1);
  EXPECT_TRUE(log.empty());
  second.Complete(Common::Success);
  EXPECT_EQ(log, (std::vector<int>{3}));
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_TRUE(handler.Last().IsSuccess());
}

TEST(Asynchronizer, AFailureCancelsTheRunningActionsAndStopsTheReader) {
  Parked failing(false), a(false), b(false);
  std::vector<int> log;
  auto reader = std::make_unique<ScriptedReader>();
  reader->complete_in_read = false;
  reader->body = [&](Async::ActionConsumer& consumer) {
    auto x = failing.MakeAction();
    auto y = a.MakeAction();
    auto z = b.MakeAction();
    ASSERT_TRUE(consumer.Consume(x).IsSuccess());
    ASSERT_TRUE(consumer.Consume(y).IsSuccess());
    ASSERT_TRUE(consumer.Consume(z).IsSuccess());
  };
  ScriptedReader* raw = reader.get();
  RecordingHandler handler;
  const auto job = StartLazyBarrierRunner(std::move(reader), handler);
  ASSERT_EQ(a.performs + b.performs + failing.performs, 3);
  failing.Complete(Failure());
  EXPECT_EQ(a.job->cancels.load(), 1);
  EXPECT_EQ(b.job->cancels.load(), 1);
  // The cancel empties the barrier's running list at once, so the reader is stopped with the
  // failure even while the cancelled actions still run.
  auto refused = Noting(log, 1);
  EXPECT_THAT(raw->consumer->Consume(refused), HasCode(0x01490002u));
  a.Complete(Async::MakeCancelledError(COMMON_ERROR_LOCATION()));
  b.Complete(Common::Success);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(handler.calls.load(), 0);
  raw->Finish(Common::Success);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), Holds(0x01490002u));
}

TEST(Asynchronizer, AConsumeAfterTheReadIsRefusedWithTraceLevelOne) {
  auto reader = std::make_unique<ScriptedReader>();
  ScriptedReader* raw = reader.get();
  std::unique_ptr<Async::ActionReader> owned = std::move(reader);
  RecordingHandler handler;
  const auto job = Async::StartSequenceAsynchronizer(owned, handler);
  std::vector<int> log;
  auto late = Noting(log, 1);
  const Common::Error refused = raw->consumer->Consume(late);
  EXPECT_THAT(refused, HasCode(Async::kConsumeStepFailureCode));
  EXPECT_EQ(refused.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(refused.GetParameterNames(), "TraceLevel,$module");
  EXPECT_EQ(refused.GetLocation().function, std::string("Consume"));
  EXPECT_NE(late, nullptr);  // stays with the caller
  EXPECT_TRUE(log.empty());
}

TEST(Asynchronizer, AFailedReadCancelsAndWaitsForTheRunningActions) {
  Parked a(false), b(false);
  auto reader = std::make_unique<ScriptedReader>();
  reader->complete_in_read = false;
  reader->body = [&](Async::ActionConsumer& consumer) {
    auto x = a.MakeAction();
    auto y = b.MakeAction();
    ASSERT_TRUE(consumer.Consume(x).IsSuccess());
    ASSERT_TRUE(consumer.Consume(y).IsSuccess());
  };
  ScriptedReader* raw = reader.get();
  RecordingHandler handler;
  const auto job = StartLazyBarrierRunner(std::move(reader), handler);
  raw->Finish(Failure(0x01490007));
  EXPECT_EQ(a.job->cancels.load(), 1);
  EXPECT_EQ(b.job->cancels.load(), 1);
  a.Complete(Common::Success);
  EXPECT_EQ(handler.calls.load(), 0);
  b.Complete(Async::MakeCancelledError(COMMON_ERROR_LOCATION()));
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), Holds(0x01490007u));
}

TEST(Asynchronizer, CancellingDuringTheReadCancelsTheReader) {
  Parked a(true);
  auto reader = std::make_unique<ScriptedReader>();
  reader->complete_in_read = false;
  reader->body = [&](Async::ActionConsumer& consumer) {
    auto x = a.MakeAction();
    ASSERT_TRUE(consumer.Consume(x).IsSuccess());
  };
  ScriptedReader* raw = reader.get();
  raw->job->on_cancel = [raw] { raw->Finish(Async::MakeCancelledError(COMMON_ERROR_LOCATION())); };
  std::unique_ptr<Async::ActionReader> owned = std::move(reader);
  RecordingHandler handler;
  const auto job = Async::StartSequenceAsynchronizer(owned, handler);
  job->Cancel();
  EXPECT_EQ(raw->job->cancels.load(), 1);
  EXPECT_EQ(a.job->cancels.load(), 1);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_TRUE(Async::ChainHoldsCode(handler.Last(), Async::kCancelledCode));
}

// A reader that ignores the cancel and ends its read anyway: the final step still runs, cancels
// the started action, and the result waits for it; the queued action never starts.
TEST(Asynchronizer, AReadThatEndsAfterACancelStillWaitsForTheStartedActions) {
  struct Case {
    const char* name;
    uint32_t read_code;  // 0 succeeds
    uint32_t expected;
    uint32_t expected_reason;
  };
  const Case cases[] = {
      {"the read succeeds", 0, 0xF90002, 0},
      {"the read fails", 0x01490007, 0xF90004, 0x01490007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parked running(false), queued(true);
    auto reader = std::make_unique<ScriptedReader>();
    reader->complete_in_read = false;
    reader->body = [&](Async::ActionConsumer& consumer) {
      auto x = running.MakeAction();
      auto y = queued.MakeAction();
      ASSERT_TRUE(consumer.Consume(x).IsSuccess());
      ASSERT_TRUE(consumer.Consume(y).IsSuccess());
    };
    ScriptedReader* raw = reader.get();
    std::unique_ptr<Async::ActionReader> owned = std::move(reader);
    RecordingHandler handler;
    std::shared_ptr<Async::Job> job = Async::StartSequenceAsynchronizer(owned, handler);
    job->Cancel();
    EXPECT_EQ(raw->job->cancels.load(), 1);
    raw->Finish(c.read_code == 0 ? Common::Success : Failure(c.read_code));
    EXPECT_EQ(running.job->cancels.load(), 1);
    EXPECT_EQ(handler.calls.load(), 0);
    running.Complete(Common::Success);
    EXPECT_EQ(queued.performs, 0);
    ASSERT_EQ(handler.calls.load(), 1);
    EXPECT_THAT(handler.Last(), HasCode(c.expected));
    if (c.expected_reason != 0) {
      EXPECT_THAT(handler.Last().GetReason(), HasCode(c.expected_reason));
    }
    job.reset();
  }
}

// The table of results: the first failure among the actions, a refusal's reason, or the read's
// failure, each after every started action has completed.
TEST(Asynchronizer, ResultsByCourse) {
  struct Case {
    const char* name;
    std::vector<uint32_t> action_codes;  // 0 succeeds
    uint32_t read_code;
    uint32_t expected;
  };
  const Case cases[] = {
      {"all succeed", {0, 0, 0}, 0, 0},
      {"the first failure", {0, 0x01490003, 0x01490004}, 0, 0x01490003},
      {"a failed read", {0, 0}, 0x01490007, 0x01490007},
      {"a failed read after a failed action", {0x01490003}, 0x01490007, 0x01490003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> log;
    auto reader = std::make_unique<ScriptedReader>();
    reader->result = c.read_code == 0 ? Common::Success : Failure(c.read_code);
    reader->body = [&](Async::ActionConsumer& consumer) {
      for (size_t i = 0; i < c.action_codes.size(); ++i) {
        auto action = Noting(log, static_cast<int>(i),
                             c.action_codes[i] == 0 ? Common::Success : Failure(c.action_codes[i]));
        if (consumer.Consume(action).IsFailure()) return;
      }
    };
    std::unique_ptr<Async::ActionReader> owned = std::move(reader);
    RecordingHandler handler;
    const auto job = Async::StartSequenceAsynchronizer(owned, handler);
    ASSERT_EQ(handler.calls.load(), 1);
    if (c.expected == 0) {
      EXPECT_TRUE(handler.Last().IsSuccess());
    } else {
      EXPECT_THAT(handler.Last(), Holds(c.expected));
      EXPECT_FALSE(Async::ChainHoldsCode(handler.Last(), c.expected + 1));  // not a later one
    }
  }
}

}  // namespace
