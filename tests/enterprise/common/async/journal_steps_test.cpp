// Steps over futures recorded into journals: when they read their futures, and in what order
// they run.
#include "enterprise/common/async/journal_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/journal.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;
using TestSupport::IsSuccess;

// A plain function whose address can be passed as a step. std::min is an overloaded template, so
// its bare name would not tell which version is meant.
unsigned int Smaller(unsigned int a, unsigned int b) { return std::min(a, b); }

TEST(JournalSteps, BoundFuturesAreReadWhenTheStepRunsAndConstantsAreTheValuesGiven) {
  Async::Journal journal;
  const Async::Future<unsigned int> input;
  const Async::Future<unsigned int> output;
  unsigned int constant = 3;
  // The future is bound and the constant is copied while recording. With input 4 and constant 3
  // the run gives 4 * 10 + 3 = 43. Reading the constant late would give 49, and reading the input
  // early would give 3.
  Async::ExecuteAndAssign(journal, output, [](unsigned int a, unsigned int b) { return a * 10 + b; }, input, constant);
  constant = 9;
  *input.GetSlot() = 4;
  // Recording a step does not run it, so the slot still has its initial value.
  EXPECT_EQ(*output.GetSlot(), 0u);
  AsyncTest::RecordingHandler handler;
  const std::shared_ptr<Async::Job> job = journal.Perform(handler);
  EXPECT_THAT(handler.Last(), IsSuccess());
  EXPECT_EQ(*output.GetSlot(), 43u);
}

TEST(JournalSteps, AStepThatAssignsIntoTheSlotItReadsReadsTheOldValueFirst) {
  Async::Journal journal;
  const Async::Future<unsigned int> total;
  Async::ExecuteAndAssign(journal, total, &Smaller, total, 50u);
  // One journal is performed three times, so the step has to read the slot anew in each run: 120
  // becomes 50, while 30 stays 30.
  for (const auto& [before, after] : std::vector<std::pair<unsigned int, unsigned int>>{{120, 50}, {30, 30}, {50, 50}}) {
    SCOPED_TRACE(before);
    *total.GetSlot() = before;
    AsyncTest::RecordingHandler handler;
    const std::shared_ptr<Async::Job> job = journal.Perform(handler);
    EXPECT_THAT(handler.Last(), IsSuccess());
    EXPECT_EQ(*total.GetSlot(), after);
  }
}

TEST(JournalSteps, ARequestFillsItsNewSlotAndTheNextStepStartsOnlyWhenItsJobCompletes) {
  Async::Journal journal;
  Async::ActionHandler* pending = nullptr;
  const Async::Future<std::string> name = Async::ExecuteWithResult<std::string>(
      journal, [&pending](std::string& value, Async::ActionHandler& handler) -> std::shared_ptr<Async::Job> {
        // The value is written before the job completes. Filling the slot is therefore not the
        // signal for the next step; the completion is.
        value = "counted";
        pending = &handler;
        return std::make_shared<AsyncTest::ScriptedJob>();
      });
  std::vector<std::string> seen;
  // The future is captured by value, and the copy still reaches the slot that the request fills.
  Async::ExecuteSynchronous(journal, [&seen, name] { seen.push_back(*name.GetSlot()); });
  EXPECT_EQ(*name.GetSlot(), "");

  AsyncTest::RecordingHandler handler;
  const std::shared_ptr<Async::Job> job = journal.Perform(handler);
  ASSERT_NE(job, nullptr);
  ASSERT_NE(pending, nullptr);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(handler.calls.load(), 0);
  // Runs the second step and reports the journal's end before it returns, so the checks below need
  // no waiting.
  pending->Completed(Common::Success);
  EXPECT_EQ(seen, (std::vector<std::string>{"counted"}));
  EXPECT_THAT(handler.Last(), IsSuccess());
}

TEST(JournalSteps, AFailingFirstStepRunsNoLaterStepAndEndsTheJournalWithItsError) {
  Async::Journal journal;
  Async::ActionHandler* pending = nullptr;
  const Async::Future<unsigned int> count = Async::ExecuteWithResult<unsigned int>(
      journal, [&pending](unsigned int&, Async::ActionHandler& handler) -> std::shared_ptr<Async::Job> {
        pending = &handler;
        return std::make_shared<AsyncTest::ScriptedJob>();
      });
  int later = 0;
  Async::ExecuteSynchronous(journal, [&later] { ++later; });
  // Shares the counter with the step above, so later stays 0 only if neither kind of step ran
  // after the failure.
  Async::ExecuteAndAssign(journal, count, [&later](unsigned int n) { return ++later + n; }, count);

  AsyncTest::RecordingHandler handler;
  const std::shared_ptr<Async::Job> job = journal.Perform(handler);
  ASSERT_NE(pending, nullptr);
  pending->Completed(AsyncTest::Failure(0x01490007));
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0x01490007u));
  // The reason is a success, which shows that the step's error was passed on as it was and not
  // wrapped in another one.
  EXPECT_THAT(handler.Last().GetReason(), IsSuccess());
  EXPECT_EQ(later, 0);
}

TEST(JournalSteps, ASynchronousStepKeepsItsDataAsLongAsTheStepAndAThrowEndsTheRun) {
  // Held by pointer so that the test can destroy the journal before the job of its run.
  auto journal = std::make_unique<Async::Journal>();
  auto data = std::make_shared<int>(5);
  const std::weak_ptr<int> watch = data;
  // The lambda takes no argument; the extra data is only stored with the step. Moving it in leaves
  // the test with just the weak pointer, so watch expires when the last owner of the step goes.
  Async::ExecuteSynchronous(
      *journal, [] { throw Common::Error(0x01490008, u"no batch", COMMON_ERROR_LOCATION()); }, std::move(data));
  int later = 0;
  Async::ExecuteSynchronous(*journal, [&later] { ++later; });
  EXPECT_FALSE(watch.expired());
  AsyncTest::RecordingHandler handler;
  std::shared_ptr<Async::Job> job = journal->Perform(handler);
  EXPECT_THAT(handler.Last(), AsyncTest::Holds(0x01490008u));
  EXPECT_EQ(later, 0);
  // A failed run does not release its steps, so the data is still there after the throw.
  EXPECT_FALSE(watch.expired());
  journal.reset();
  EXPECT_FALSE(watch.expired()) << "the run's job keeps the steps";
  // The job is the last owner, and dropping it frees the steps together with their data.
  job.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
