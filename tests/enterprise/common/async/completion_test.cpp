#include "enterprise/common/async/completion.h"

#include <gtest/gtest.h>

#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

// A prepared job that records how it was started.
class StartableJob final : public Async::BaseJob {
 public:
  void Start(Async::ActionHandler& handler) { started_with = &handler; }
  void Cancel() override {}
  Async::ActionHandler* started_with = nullptr;
};

TEST(CompleteImmediately, ReportsBeforeReturningAnEmptyJob) {
  RecordingHandler handler;
  const Common::Error failure(0x00AB0400, COMMON_ERROR_LOCATION());
  EXPECT_EQ(Async::CompleteImmediately(handler, failure), nullptr);
  EXPECT_THAT(handler.Last(), HasCode(0x00AB0400));
  EXPECT_EQ(Async::CompleteImmediatelyWithSuccess(handler), nullptr);
  EXPECT_EQ(handler.calls.load(), 2);
  EXPECT_THAT(handler.Last(), IsSuccess());
}

TEST(ImmediateResultAction, ReportsTheSameSharedErrorEachTime) {
  const std::unique_ptr<Async::Action> action =
      Async::MakeImmediateResultAction(Common::Error(0x00AB0401, COMMON_ERROR_LOCATION()));
  RecordingHandler handler;
  EXPECT_EQ(action->Perform(handler), nullptr);
  EXPECT_EQ(action->Perform(handler), nullptr);
  const std::vector<Common::Error> results = handler.Results();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_THAT(results[0], HasCode(0x00AB0401));
  EXPECT_EQ(results[0].GetHead(), results[1].GetHead());

  RecordingHandler success_handler;
  Async::MakeSuccessAction()->Perform(success_handler);
  EXPECT_THAT(success_handler.Last(), IsSuccess());
  EXPECT_EQ(success_handler.calls.load(), 1);
}

TEST(PendingJobAction, StartsItsJobOnceThenReportsEmpty) {
  auto job = std::make_shared<StartableJob>();
  Async::PendingJobAction<StartableJob> action(job);
  RecordingHandler handler;
  EXPECT_EQ(action.Perform(handler), job);
  EXPECT_EQ(job->started_with, &handler);
  EXPECT_EQ(handler.calls.load(), 0);
  EXPECT_EQ(action.Perform(handler), nullptr);
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0xF90001));
  EXPECT_THAT(handler.Last(), TestSupport::TextIs("Pending job is empty"));
}

}  // namespace
