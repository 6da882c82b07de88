#include "enterprise/common/vum/command/cancel_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/vum/command/activity_context_stub.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using CommandTest::ChildClient;
using CommandTest::Failure;
using CommandTest::ScriptedCommand;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Records its cancels into a shared log and answers as scripted.
class LoggingHandler final : public Vum::CancelHandler {
 public:
  LoggingHandler(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  Common::Error Cancel(const Common::Error& reason) override {
    log_->push_back(name_);
    reasons.push_back(reason);
    if (action) return action();
    return Common::Error();
  }
  std::function<Common::Error()> action;
  std::vector<Common::Error> reasons;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(CancelHandlerStack, CancelsNewestFirstWithTheReason) {
  std::vector<std::string> log;
  LoggingHandler a("A", &log), b("B", &log);
  Vum::CancelHandlerStack stack;
  stack.Push(a);
  stack.Push(b);
  const Common::Error reason = Failure(0x00fc0010);
  EXPECT_THAT(stack.Cancel(reason), IsSuccess());
  EXPECT_THAT(log, ElementsAre("B", "A"));
  ASSERT_EQ(a.reasons.size(), 1u);
  EXPECT_EQ(a.reasons[0].GetHead(), reason.GetHead());
}

TEST(CancelHandlerStack, LateJoinerIsCancelledAtItsPush) {
  std::vector<std::string> log;
  LoggingHandler late("late", &log);
  Vum::CancelHandlerStack stack;
  const Common::Error reason = Failure(0x00fc0011);
  EXPECT_THAT(stack.Cancel(reason), IsSuccess());
  EXPECT_TRUE(log.empty());
  stack.Push(late);
  EXPECT_THAT(log, ElementsAre("late"));
  EXPECT_THAT(late.reasons[0], HasCode(0x00fc0011u));
  stack.Pop();
  stack.Pop();  // nothing left: no effect
}

TEST(CancelHandlerStack, FailingOrThrowingHandlerIsTracedAndTheOthersRun) {
  struct Case {
    const char* name;
    bool throws;
  };
  for (const Case& c : {Case{"returns a failure", false}, Case{"throws", true}}) {
    SCOPED_TRACE(c.name);
    CommandTest::TraceRecorder traces;
    std::vector<std::string> log;
    LoggingHandler bottom("bottom", &log), middle("middle", &log), top("top", &log);
    middle.action = [&]() -> Common::Error {
      if (c.throws) throw Failure(0x00fc0012);
      return Failure(0x00fc0012);
    };
    Vum::CancelHandlerStack stack;
    stack.Push(bottom);
    stack.Push(middle);
    stack.Push(top);
    EXPECT_THAT(stack.Cancel(Common::Error()), IsSuccess());
    EXPECT_THAT(log, ElementsAre("top", "middle", "bottom"));
    ASSERT_EQ(traces.Errors().size(), 1u);
    EXPECT_EQ(traces.Errors()[0].level, 1u);
    EXPECT_THAT(traces.Errors()[0].error, HasCode(0x00fc0012u));
  }
}

TEST(CancelHandlerStack, HandlerMayPopAndPushFromItsCancel) {
  std::vector<std::string> log;
  Vum::CancelHandlerStack stack;
  LoggingHandler bottom("bottom", &log), pushed("pushed", &log), top("top", &log);
  top.action = [&] {
    stack.Pop();
    stack.Push(pushed);  // cancelled at once: the stack is cancelled
    return Common::Error();
  };
  stack.Push(bottom);
  stack.Push(top);
  EXPECT_THAT(stack.Cancel(Common::Error()), IsSuccess());
  EXPECT_THAT(log, ElementsAre("top", "pushed", "bottom"));
}

TEST(CancelHandlerScope, PushFailureThrowsAndPopFailureIsTraced) {
  std::vector<std::string> log;
  LoggingHandler handler("h", &log);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { Vum::CancelHandlerScope scope(Vum::GetActivityContextStub(), handler); }),
              HasCode(0x01350002u));
  CommandTest::TraceRecorder traces;
  {
    CommandTest::Host host;
    host.context.SetPopError(Failure(0x00fc0013));
    {
      Vum::CancelHandlerScope scope(host.context, handler);
      EXPECT_EQ(host.context.HandlerCount(), 1u);
    }
    EXPECT_EQ(host.context.HandlerCount(), 1u);
  }
  ASSERT_EQ(traces.Errors().size(), 1u);
  EXPECT_EQ(traces.Errors()[0].level, 1u);
  EXPECT_THAT(traces.Errors()[0].error, HasCode(0x00fc0013u));
}

TEST(CommandCancelHandler, EveryChildAndOnCancelRunWhateverThrows) {
  CommandTest::TraceRecorder traces;
  ScriptedCommand command;
  auto first = std::make_shared<ChildClient>();
  auto second = std::make_shared<ChildClient>();
  auto third = std::make_shared<ChildClient>();
  first->cancel_error = Failure(0x00fc0020);
  second->cancel_error = Failure(0x00fc0021);
  command.on_cancel = [] { throw Failure(0x00fc0022); };
  command.AddChild(first);
  command.AddChild(second);
  command.AddChild(third);
  CommandTest::Host host;
  host.context.Cancel(u"operator");
  EXPECT_THAT(command.Execute(host.context), HasCode(0x0135005Eu));
  EXPECT_EQ(first->cancels.load(), 1);
  EXPECT_EQ(second->cancels.load(), 1);
  EXPECT_EQ(third->cancels.load(), 1);
  EXPECT_EQ(command.on_cancel_calls.load(), 1);
  std::vector<uint32_t> traced;
  for (const CommandTest::TracedError& e : traces.Errors()) {
    EXPECT_EQ(e.level, 1u);
    traced.push_back(e.error.GetCode());
  }
  EXPECT_THAT(traced, UnorderedElementsAre(0x00fc0020u, 0x00fc0021u, 0x00fc0022u));
  // The list was emptied: a child added later is not cancelled by this cancellation.
  auto late = std::make_shared<ChildClient>();
  command.AddChild(late);
  EXPECT_EQ(late->cancels.load(), 0);
}

// One thread pushes and pops a handler over and over while others cancel: every handler is
// cancelled at most once per cancellation and the stack's bottom exactly once.
TEST(CancelHandlerStackConcurrency, CancelRacingPushAndPop) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < deadline || rounds < 20) {
    ++rounds;
    struct Counting final : Vum::CancelHandler {
      Common::Error Cancel(const Common::Error&) override {
        calls.fetch_add(1);
        return Common::Error();
      }
      std::atomic<int> calls{0};
    };
    Counting bottom, moving, nested;
    Vum::CancelHandlerStack stack;
    stack.Push(bottom);
    std::atomic<bool> go{false};
    std::thread pusher([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < 50; ++i) {
        stack.Push(moving);
        stack.Push(nested);
        stack.Pop();
        stack.Pop();
      }
    });
    std::thread canceller([&] {
      while (!go.load()) std::this_thread::yield();
      EXPECT_THAT(stack.Cancel(Common::Error()), IsSuccess());
    });
    go.store(true);
    pusher.join();
    canceller.join();
    EXPECT_EQ(bottom.calls.load(), 1);
    // Pushed after the cancellation, every push cancels at once; before it, at most once.
    EXPECT_LE(moving.calls.load(), 50);
    const int difference = moving.calls.load() - nested.calls.load();
    EXPECT_TRUE(difference == 0 || difference == 1) << difference;
  }
}

}  // namespace
