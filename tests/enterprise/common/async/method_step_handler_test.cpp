/*
 * Calls one of three kinds of member function on a bound object and turns the outcome into an
 * error value. The kinds are a method that takes the previous result, one that only returns a
 * result and one that does neither. Exactly one of them must be set, and an object must be bound,
 * before Handle can call anything. The target logs its calls, so a test can also tell when nothing
 * was called.
 */
#include "enterprise/common/async/method_step_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/common/unix/sync_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using Handler = Async::Detail::ObjectMethodHandler<struct Target>;
using TestSupport::HasCode;

struct Target {
  // Success is replaced by 0x00AB0011 while a failure is passed through, so the returned code
  // shows which previous result the method was given.
  Common::Error WithResult(const Common::Error& previous) {
    calls.push_back("with result");
    return previous.IsSuccess() ? Common::Error(0x00AB0011, COMMON_ERROR_LOCATION()) : previous;
  }
  Common::Error WithoutArgument() {
    calls.push_back("without argument");
    return Common::Error(0x00AB0012, COMMON_ERROR_LOCATION());
  }
  void Plain() { calls.push_back("plain"); }
  std::vector<std::string> calls;
};

TEST(ObjectMethodHandler, CallsTheOneMethodSet) {
  struct Case {
    const char* name;
    bool with_result, without_argument, plain;
    uint32_t expected_code;
    std::vector<std::string> expected_calls;
    bool accepts_failure;
  };
  const Case cases[] = {
      {"with result", true, false, false, 0x00AB0011, {"with result"}, true},
      {"without argument", false, true, false, 0x00AB0012, {"without argument"}, false},
      {"plain", false, false, true, 0, {"plain"}, false},
      {"none", false, false, false, 0xF90001, {}, false},
      {"two", true, true, false, 0xF90001, {}, true},
      {"three", true, true, true, 0xF90001, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target target;
    Handler handler;
    handler.Bind(&target);
    // Setting a method of another kind does not replace the earlier one. Both stay set, and Handle
    // then returns 0xF90001 without calling either.
    if (c.with_result) handler.Set(&Target::WithResult);
    if (c.without_argument) handler.Set(&Target::WithoutArgument);
    if (c.plain) handler.Set(&Target::Plain);
    EXPECT_THAT(handler.Handle(Common::Success), HasCode(c.expected_code));
    EXPECT_EQ(target.calls, c.expected_calls);
    // The answer depends only on whether the method that takes a result is set, so it is true even
    // for the combinations that Handle refuses.
    EXPECT_EQ(handler.AcceptsFailure(), c.accepts_failure);
  }
}

TEST(ObjectMethodHandler, MethodWithResultSeesThePreviousResult) {
  Target target;
  Handler handler(&target, &Target::WithResult);
  EXPECT_THAT(handler.Handle(Common::Error(0x00AB0013, COMMON_ERROR_LOCATION())), HasCode(0x00AB0013));
}

TEST(ObjectMethodHandler, WithoutObjectPassesTheResultOnAndReports) {
  TestSupport::AssertionRecorder assertions;
  Handler handler;
  handler.Set(&Target::Plain);
  EXPECT_THAT(handler.Handle(Common::Error(0x00AB0014, COMMON_ERROR_LOCATION())), HasCode(0x00AB0014));
  EXPECT_THAT(handler.Handle(Common::Success), HasCode(0u));
  const std::vector<std::string> messages = assertions.Messages();
  // The first call reports once and the second twice. The condition quoted in the middle message
  // fails only for success, so it belongs to the second call.
  ASSERT_EQ(messages.size(), 3u);
  const std::string rollback =
      "!\"Don't think about rollback in the middle of action. Initialize it from the begining.\"";
  EXPECT_NE(messages[0].find(rollback), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("result != Common::Success && \"Logic broken\""), std::string::npos) << messages[1];
  EXPECT_NE(messages[2].find(rollback), std::string::npos) << messages[2];
}

}  // namespace
