/*
 * Runs jobs that are built from member functions and checks the order of their steps, how errors
 * are reported and what a cancel leads to. A descriptor names the method that performs a step and
 * the method that supplies the next descriptor once the step has succeeded. Start drives this
 * chain and tells its handler when the chain ends or something fails. The jobs are made with
 * make_shared, and the test completes the second step by hand through the handler that the job
 * stored.
 */
#include "enterprise/common/async/method_composition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;

// Connect, then Read; Read either completes now or waits for the test.
class FetchJob final : public Async::BaseMethodComposition<FetchJob> {
 public:
  FetchJob() { SetDescriptor({&FetchJob::Connect, nullptr, &FetchJob::AfterConnect, {}}); }

  std::shared_ptr<Async::Job> Connect(Async::ActionHandler& handler) {
    log.push_back("connect");
    return Async::CompleteImmediately(handler, connect_result);
  }
  // Runs only after Connect has succeeded. A descriptor that carries an error ends the job without
  // a further step; one without a next function, as for Read, makes that step the last.
  StepDescriptor AfterConnect() {
    log.push_back("after connect");
    if (after_connect_error.IsFailure()) return {nullptr, nullptr, nullptr, after_connect_error};
    return {&FetchJob::Read, nullptr, nullptr, {}};
  }
  // Returns without completing, so the job stays open until the test calls the stored handler.
  std::shared_ptr<Async::Job> Read(Async::ActionHandler& handler) {
    log.push_back("read");
    read_handler = &handler;
    return std::make_shared<AsyncTest::ScriptedJob>();
  }

  std::vector<std::string> log;
  Common::Error connect_result;
  Common::Error after_connect_error;
  Async::ActionHandler* read_handler = nullptr;
};

// No descriptor of its own: the three default steps.
class DefaultJob final : public Async::BaseMethodComposition<DefaultJob> {};

TEST(BaseMethodComposition, StepsRunInDescriptorOrder) {
  auto job = std::make_shared<FetchJob>();
  RecordingHandler done;
  job->Start(done);
  EXPECT_EQ(job->log, (std::vector<std::string>{"connect", "after connect", "read"}));
  EXPECT_EQ(done.calls.load(), 0);
  job->read_handler->Completed(Common::Success);
  ASSERT_EQ(done.calls.load(), 1);
  EXPECT_THAT(done.Last(), IsSuccess());
  // Connect and Read count as steps; the function that chooses the descriptor between them does
  // not.
  EXPECT_EQ(job->GetStepCount(), 2u);
}

TEST(BaseMethodComposition, FailedStepOrDescriptorErrorEndsTheJob) {
  const Common::Error failure(0x00AB0021, u"down", COMMON_ERROR_LOCATION());
  {
    SCOPED_TRACE("failed step");
    auto job = std::make_shared<FetchJob>();
    job->connect_result = failure;
    RecordingHandler done;
    job->Start(done);
    // The failed step ends the chain at once, so the function for the next descriptor is not even
    // called.
    EXPECT_EQ(job->log, (std::vector<std::string>{"connect"}));
    ASSERT_EQ(done.calls.load(), 1);
    // Reported inside the step's Perform: wrapped with the job's description.
    EXPECT_THAT(done.Last(), HasCode(0xF90004));
    EXPECT_THAT(done.Last(), TextIs("Undefined job"));
    EXPECT_THAT(done.Last().GetReason(), HasCode(0x00AB0021));
  }
  {
    SCOPED_TRACE("descriptor error");
    auto job = std::make_shared<FetchJob>();
    job->after_connect_error = failure;
    RecordingHandler done;
    job->Start(done);
    EXPECT_EQ(job->log, (std::vector<std::string>{"connect", "after connect"}));
    ASSERT_EQ(done.calls.load(), 1);
    // An error from a descriptor reaches the handler as it is, unlike the failed step above, which
    // arrives wrapped in 0xF90004.
    EXPECT_THAT(done.Last(), HasCode(0x00AB0021));
  }
}

TEST(BaseMethodComposition, DefaultStepsCompleteWithSuccess) {
  auto job = std::make_shared<DefaultJob>();
  RecordingHandler done;
  job->Start(done);
  ASSERT_EQ(done.calls.load(), 1);
  EXPECT_THAT(done.Last(), IsSuccess());
  EXPECT_EQ(job->GetStepCount(), 3u);
}

TEST(BaseMethodComposition, CancelReachesTheRunningStepAndDescribeUsesTheFunction) {
  auto job = std::make_shared<FetchJob>();
  job->SetDescribe([] { return Async::MakeWorkDescription(u"fetching", COMMON_ERROR_LOCATION()); });
  EXPECT_EQ(job->Describe().text, Common::String(u"fetching"));
  RecordingHandler done;
  job->Start(done);
  job->Cancel();
  // The scripted job has no reaction to a cancel set, so the test itself ends the step with the
  // cancelled error. The handler then gets that error as the reason of one that carries the text
  // from the describe function.
  job->read_handler->Completed(Async::MakeCancelledError(COMMON_ERROR_LOCATION()));
  ASSERT_EQ(done.calls.load(), 1);
  EXPECT_THAT(done.Last(), HasCode(0xF90004));
  EXPECT_THAT(done.Last(), TextIs("fetching"));
  EXPECT_THAT(done.Last().GetReason(), HasCode(0xF90002));
}

}  // namespace
