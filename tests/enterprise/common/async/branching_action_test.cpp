#include "enterprise/common/async/branching_action.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "enterprise/common/async/completion.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using AsyncTest::ScriptedAction;
using TestSupport::HasCode;

std::shared_ptr<ScriptedAction> Reporting(uint32_t code) {
  return std::make_shared<ScriptedAction>([code](Async::ActionHandler& h) {
    return Async::CompleteImmediately(h, Common::Error(code, COMMON_ERROR_LOCATION()));
  });
}

TEST(BranchingAction, FollowsTheConditionAtEachPerform) {
  bool flag = false;
  auto then_action = Reporting(0x00AB00A1);
  auto else_action = Reporting(0x00AB00A2);
  Async::BranchingAction branch([&] { return flag; }, then_action, else_action);
  RecordingHandler handler;
  branch.Perform(handler);
  EXPECT_THAT(handler.Last(), HasCode(0x00AB00A2));
  EXPECT_EQ(then_action->performs.load(), 0);
  flag = true;
  branch.Perform(handler);
  EXPECT_THAT(handler.Last(), HasCode(0x00AB00A1));
  EXPECT_EQ(else_action->performs.load(), 1);
  EXPECT_EQ(handler.calls.load(), 2);
}

TEST(BranchingAction, EmptyChosenActionReportsUndefinedResult) {
  Async::BranchingAction branch(Async::TrueCondition(), nullptr, Reporting(0x00AB00A3));
  RecordingHandler handler;
  EXPECT_EQ(branch.Perform(handler), nullptr);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0xF90001));
}

TEST(BranchingAction, EmptyConditionThrowsOutOfPerform) {
  Async::BranchingAction branch(Async::Condition(), Reporting(1), Reporting(2));
  RecordingHandler handler;
  EXPECT_THROW(branch.Perform(handler), std::bad_function_call);
  EXPECT_EQ(handler.calls.load(), 0);
}

TEST(Conditions, ConstantsAndNegation) {
  EXPECT_TRUE(Async::TrueCondition()());
  EXPECT_FALSE(Async::FalseCondition()());
  EXPECT_FALSE(Async::Not(Async::TrueCondition())());
  EXPECT_TRUE(Async::Not(Async::FalseCondition())());
  const Async::Condition negated_empty = Async::Not(Async::Condition());
  ASSERT_TRUE(static_cast<bool>(negated_empty));
  EXPECT_THROW(negated_empty(), std::bad_function_call);
}

}  // namespace
