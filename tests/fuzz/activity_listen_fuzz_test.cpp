// Replays the activity listen fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/activity_listen_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/activity_listen";
// Kept inputs: those that made it fail, and a seed cut short (the readers' short-input paths).
constexpr const char* kFailedInputs = "tests/data/activity_listen";

// Returns how many inputs made a case.
size_t ReplayAll(const std::vector<TestSupport::FuzzInput>& inputs) {
  size_t cases = 0;
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    ActivityListenFuzz::Case c;
    if (!ActivityListenFuzz::ReadCase(input.bytes.data(), input.bytes.size(), c)) continue;
    ++cases;
    std::string why;
    EXPECT_TRUE(ActivityListenFuzz::ListeningAgrees(c, why)) << why;
  }
  return cases;
}

TEST(ActivityListenFuzz, SeedsKeepTheProperty) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  // Every seed is a case: a real activity and a change of it.
  EXPECT_EQ(ReplayAll(seeds), seeds.size());
}

TEST(ActivityListenFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  ReplayAll(inputs);
}

}  // namespace
