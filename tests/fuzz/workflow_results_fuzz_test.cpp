// Replays the workflow-results fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fuzz/workflow_results_property.h"
#include "tests/support/fuzz_inputs.h"
#include "tests/support/log_capture.h"

namespace {

// Checks workflow results in two ways: a property over whole folders of inputs, and a table of
// exact slices and names for chosen seeds. The table test calls the same property with an extra
// argument that hands back what was seen.
constexpr const char* kCorpus = "fuzz/corpus/workflow_results";
// Kept inputs: those that made it fail, and a seed cut short (the readers' short-input paths).
constexpr const char* kFailedInputs = "tests/data/workflow_results";

void ReplayAll(const std::vector<TestSupport::FuzzInput>& inputs) {
  // Lives until the function returns, so it spans the whole replay.
  TestSupport::LogCapture capture;
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(WorkflowResultsFuzz::PropertiesHold(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

TEST(WorkflowResultsFuzz, SeedsKeepTheProperty) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  ReplayAll(seeds);
}

// What some seeds give.
TEST(WorkflowResultsFuzz, SeedsGiveTheirSlicesAndNames) {
  TestSupport::LogCapture capture;
  struct Expected {
    const char* name;
    std::vector<Common::String> slices;
    std::optional<Common::String> file_name;
    std::optional<Common::String> archive_name;
  };
  // The table tells an empty name from an absent one: "several_stages_no_operation_3" expects
  // empty strings, while "response_not_a_list" expects no value at all.
  const Expected expected[] = {
      {"one_stage_created_slices", {u"tape://a/s0", u"tape://a/s1"}, u"Seed2.jvx", u"Seed"},
      {"one_stage_without_result", {}, u"Win1.jvx", u"Win"},
      {"several_stages_responses", {u"a", u"ab", u"b"}, u"ArchiveF3.jvx", u"Archive"},
      {"several_stages_no_operation_3", {}, u"", u""},
      {"response_not_a_list", {}, std::nullopt, std::nullopt},
      {"path_ends_with_separator", {u"tape://a/s0", u"tape://a/s1"}, u"", u""},
  };
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const TestSupport::FuzzInput* seed = nullptr;
    for (const TestSupport::FuzzInput& input : seeds) {
      // Points into seeds, which outlives the loop and is not changed, so the pointer stays valid.
      if (input.name == e.name) seed = &input;
    }
    // Also catches an empty corpus, which this test does not check for separately.
    ASSERT_NE(seed, nullptr);
    WorkflowResultsFuzz::Seen seen;
    std::string why;
    // The values in seen are compared only once the property has held.
    ASSERT_TRUE(WorkflowResultsFuzz::PropertiesHold(seed->bytes.data(), seed->bytes.size(), why, &seen)) << why;
    EXPECT_EQ(seen.slices, e.slices);
    EXPECT_EQ(seen.file_name, e.file_name);
    EXPECT_EQ(seen.archive_name, e.archive_name);
  }
}

TEST(WorkflowResultsFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  ReplayAll(inputs);
}

}  // namespace
