#include "enterprise/common/async/cancel_disabling_action.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using TestSupport::HasCode;

TEST(DisableCancel, CancelDoesNotReachTheInnerJob) {
  auto inner_job = std::make_shared<AsyncTest::ScriptedJob>();
  Async::ActionHandler* inner_handler = nullptr;
  auto inner = std::make_unique<AsyncTest::ScriptedAction>([&](Async::ActionHandler& h) {
    inner_handler = &h;
    return inner_job;
  });
  std::unique_ptr<Async::Action> action = Async::DisableCancel(std::move(inner));
  EXPECT_FALSE(inner);
  RecordingHandler handler;
  std::shared_ptr<Async::Job> job = action->Perform(handler);
  ASSERT_TRUE(job);
  job->Cancel();
  EXPECT_EQ(inner_job->cancels.load(), 0);
  EXPECT_EQ(handler.calls.load(), 0);
  inner_handler->Completed(Common::Error(0x00AB0061, COMMON_ERROR_LOCATION()));
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0x00AB0061));
}

}  // namespace
