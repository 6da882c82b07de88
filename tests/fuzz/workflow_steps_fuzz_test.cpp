// Replays the workflow-steps fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fuzz/workflow_steps_property.h"
#include "tests/support/fuzz_inputs.h"
#include "tests/support/log_capture.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/workflow_steps";
// Kept inputs: those that made it fail, and a seed cut short (the readers' short-input paths).
constexpr const char* kFailedInputs = "tests/data/workflow_steps";

void ReplayAll(const std::vector<TestSupport::FuzzInput>& inputs) {
  TestSupport::LogCapture capture;  // every build logs its steps
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(WorkflowStepsFuzz::PropertiesHold(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

TEST(WorkflowStepsFuzz, SeedsKeepTheProperty) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  ReplayAll(seeds);
}

// The seeds are plans that list steps, and a few whose build throws.
TEST(WorkflowStepsFuzz, SeedsBuildListsAndErrors) {
  TestSupport::LogCapture capture;
  size_t listing = 0;
  size_t throwing = 0;
  for (const TestSupport::FuzzInput& seed : TestSupport::ReadFuzzInputs(kCorpus)) {
    SCOPED_TRACE(seed.name);
    WorkflowStepsFuzz::Built built;
    built.thrown = 0xFFFFFFFFu;  // stays when the seed gives no plan
    std::string why;
    ASSERT_TRUE(WorkflowStepsFuzz::PropertiesHold(seed.bytes.data(), seed.bytes.size(), why, &built)) << why;
    EXPECT_NE(built.thrown, std::optional<uint32_t>(0xFFFFFFFFu)) << "the plan unit does not read";
    if (built.thrown) ++throwing;
    if (!built.steps.empty()) ++listing;
    if (seed.name == "forensic_live_os") {
      ASSERT_FALSE(built.steps.empty());
      EXPECT_EQ(built.steps.front().name, "Backup");
      // Four steps under the environment's {2, 5}: {2 * 4 + i, 4 * 5}.
      ASSERT_EQ(built.environments.size(), 4u);
      EXPECT_EQ(built.environments[0], std::optional<WorkflowStepsFuzz::Composed>({8, 20}));
      EXPECT_EQ(built.environments[3], std::optional<WorkflowStepsFuzz::Composed>({11, 20}));
    }
    if (seed.name == "plain_plan_no_environment") {
      // Without a parent description the count is 0.
      ASSERT_EQ(built.environments.size(), 2u);
      EXPECT_EQ(built.environments[1], std::optional<WorkflowStepsFuzz::Composed>({1, 0}));
    }
    if (seed.name == "to_be_continued_not_text") {
      EXPECT_EQ(built.thrown, std::optional<uint32_t>(0xfa000au));
    }
    if (seed.name == "eject_without_location_manager") {
      EXPECT_EQ(built.thrown, std::optional<uint32_t>(0xac0002u));
    }
  }
  EXPECT_GE(listing, 9u);
  EXPECT_EQ(throwing, 2u);
}

TEST(WorkflowStepsFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  ReplayAll(inputs);
}

}  // namespace
