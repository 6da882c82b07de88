// Replays the host string map fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/host_string_map_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/host_string_map";
// Kept inputs: those that made it fail, and a seed cut short (the readers' short-input paths).
constexpr const char* kFailedInputs = "tests/data/host_string_map";

void ReplayAll(const std::vector<TestSupport::FuzzInput>& inputs) {
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(HostStringMapFuzz::RoundTripAgrees(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

TEST(HostStringMapFuzz, SeedsRoundTrip) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  ReplayAll(seeds);
}

TEST(HostStringMapFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  ReplayAll(inputs);
}

}  // namespace
