// Synchronous actions: results before Perform returns, the error-context applier, thrown
// errors as 0xF9000B, other exceptions, and the silent adapter.
#include "enterprise/common/async/synchronous_action.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/error.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using TestSupport::HasCode;
using TestSupport::TextIs;

class Body final : public Async::SynchronousAction {
 public:
  explicit Body(std::function<Common::Error()> run) : run_(std::move(run)) {}
  Common::Error Run() override { return run_(); }
  // Wraps a failure in 0x01490099.
  Common::Error ApplyContext(const Common::Error& error) override {
    ++applied;
    Common::Error wrapped(0x01490099, u"In context", COMMON_ERROR_LOCATION());
    wrapped.SetReason(error);
    return wrapped;
  }
  int applied = 0;

 private:
  std::function<Common::Error()> run_;
};

TEST(SynchronousAction, ReportsBeforePerformReturns) {
  struct Case {
    const char* name;
    std::function<Common::Error()> run;
    uint32_t code;
    uint32_t reason;
    int applied;
  };
  const Case cases[] = {
      {"success", [] { return Common::Success; }, 0, 0, 0},
      {"a failure, through the applier",
       [] { return Common::Error(0x01490002, u"failed", COMMON_ERROR_LOCATION()); }, 0x01490099, 0x01490002, 1},
      {"a thrown error",
       []() -> Common::Error { throw Common::Error(0x01490003, u"thrown", COMMON_ERROR_LOCATION()); },
       Async::kSynchronousActionFailureCode, 0x01490003, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body body(c.run);
    RecordingHandler handler;
    EXPECT_EQ(body.Perform(handler), nullptr);
    ASSERT_EQ(handler.calls.load(), 1);
    EXPECT_EQ(handler.Last().GetCode(), c.code);
    EXPECT_EQ(handler.Last().GetReason().GetCode(), c.reason);
    EXPECT_EQ(body.applied, c.applied);
    if (c.code == Async::kSynchronousActionFailureCode) {
      EXPECT_EQ(std::string(handler.Last().GetLocation().function), "Perform");
      EXPECT_THAT(handler.Last(), TextIs("The synchronous action failed with an error."));
    }
  }
}

TEST(SynchronousAction, TheDefaultApplierPassesTheFailureOn) {
  class Plain final : public Async::SynchronousAction {
    Common::Error Run() override { return Common::Error(0x01490002, u"failed", COMMON_ERROR_LOCATION()); }
  } plain;
  RecordingHandler handler;
  (void)plain.Perform(handler);
  EXPECT_THAT(handler.Last(), HasCode(0x01490002u));
}

TEST(SynchronousAction, AnotherExceptionLeavesPerformBeforeTheHandler) {
  Body body([]() -> Common::Error { throw std::runtime_error("boom"); });
  RecordingHandler handler;
  EXPECT_THROW(body.Perform(handler), std::runtime_error);
  EXPECT_EQ(handler.calls.load(), 0);
}

TEST(SilentSynchronousActionAdapter, CallsTheFunctionAndSucceeds) {
  int calls = 0;
  std::function<void()> count = [&] { ++calls; };
  Async::Detail::SilentSynchronousActionAdapter<std::function<void()>, Async::EmptyData> action(count, {});
  RecordingHandler handler;
  EXPECT_EQ(action.Perform(handler), nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(handler.Last().IsSuccess());

  Async::Detail::SilentSynchronousActionAdapter<std::function<void()>, Async::EmptyData> empty({}, {});
  RecordingHandler unused;
  EXPECT_THROW(empty.Perform(unused), std::bad_function_call);
  EXPECT_EQ(unused.calls.load(), 0);
}

}  // namespace
