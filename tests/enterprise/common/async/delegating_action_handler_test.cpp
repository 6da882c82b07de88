/*
 * Sends completions through a delegating handler and looks at what reaches its target. Completed
 * hands the received result to the virtual Transform and forwards what that returns; the base
 * class forwards the result unchanged. An error thrown by Transform does not escape but is
 * combined with the received result and forwarded too. A target has to be set before the first
 * completion, otherwise the completion is dropped with an assertion.
 */
#include "enterprise/common/async/delegating_action_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/core/common/unix/sync_test_support.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using TestSupport::HasCode;
using TestSupport::TextIs;

// Lets each test supply Transform as a function, including one that throws.
class Transforming final : public Async::DelegatingActionHandler {
 public:
  explicit Transforming(std::function<Common::Error(const Common::Error&)> transform)
      : transform_(std::move(transform)) {}
  Common::Error Transform(const Common::Error& result) override { return transform_(result); }

 private:
  std::function<Common::Error(const Common::Error&)> transform_;
};

Common::Error Received() { return Common::Error(0x00AB0051, u"received", COMMON_ERROR_LOCATION()); }

TEST(DelegatingActionHandler, ForwardsTheTransformedResult) {
  RecordingHandler target;
  Async::DelegatingActionHandler plain;
  plain.SetTarget(&target);
  plain.Completed(Received());
  EXPECT_THAT(target.Last(), HasCode(0x00AB0051));

  Transforming replacing([](const Common::Error&) { return Common::Error(0x00AB0052, COMMON_ERROR_LOCATION()); });
  replacing.SetTarget(&target);
  replacing.Completed(Received());
  EXPECT_THAT(target.Last(), HasCode(0x00AB0052));
  EXPECT_EQ(target.calls.load(), 2);
}

TEST(DelegatingActionHandler, ThrownErrorKeepsItsHeadWithTheReceivedResultAsReason) {
  RecordingHandler target;
  Transforming throwing([](const Common::Error&) -> Common::Error {
    Common::Error thrown(0x00AB0053, u"transform failed", COMMON_ERROR_LOCATION());
    // This reason is there to be replaced: the checks below show that only the head of the thrown
    // error survives.
    thrown.SetReason(Common::Error(0x00AB0054, COMMON_ERROR_LOCATION()));
    throw thrown;
  });
  throwing.SetTarget(&target);
  throwing.Completed(Received());
  ASSERT_EQ(target.calls.load(), 1);
  const Common::Error forwarded = target.Last();
  EXPECT_THAT(forwarded, HasCode(0x00AB0053));
  EXPECT_THAT(forwarded, TextIs("transform failed"));
  EXPECT_THAT(forwarded.GetReason(), HasCode(0x00AB0051));
  // The forwarded chain is 0x00AB0053 over 0x00AB0051 and ends there; 0x00AB0054 is gone.
  EXPECT_EQ(forwarded.GetReason().GetReason().GetHead(), nullptr);

  // An empty error has no head to put above the received result, so the received result is
  // forwarded alone instead of turning into a success.
  Transforming throwing_empty([](const Common::Error&) -> Common::Error { throw Common::Error(); });
  throwing_empty.SetTarget(&target);
  throwing_empty.Completed(Received());
  EXPECT_THAT(target.Last(), HasCode(0x00AB0051));
}

TEST(DelegatingActionHandler, WithoutTargetDropsTheCompletion) {
  // Must exist before the completion, so that the assertion is collected and can be compared.
  TestSupport::AssertionRecorder assertions;
  Async::DelegatingActionHandler handler;
  handler.Completed(Received());
  const std::vector<std::string> messages = assertions.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Handler && \"Invalid Delegating Action Handler state.\""), std::string::npos);
}

}  // namespace
