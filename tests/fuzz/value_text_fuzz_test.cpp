// Replays the value text fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/value_text_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

// Feeds raw input bytes to a property that turns on text being read back, for seeds and kept
// inputs alike. The two tests differ only in their folder, and both refuse an empty set so that
// ReplayAll cannot pass without running.
constexpr const char* kCorpus = "fuzz/corpus/value_text";
constexpr const char* kFailedInputs = "tests/data/value_text";

void ReplayAll(const std::vector<TestSupport::FuzzInput>& inputs) {
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    // Carries on after a failure; the trace above names the input at fault.
    EXPECT_TRUE(ValueTextFuzz::TextReadsBack(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

TEST(ValueTextFuzz, SeedTextsReadBack) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  ReplayAll(seeds);
}

TEST(ValueTextFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  ReplayAll(inputs);
}

}  // namespace
