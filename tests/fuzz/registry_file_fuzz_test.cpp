// Replays the registry_file fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/registry_file_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

// Puts the contents of two folders through one round-trip property, with a test for each folder.
// Both tests insist on a non-empty set before calling ReplayAll, because its loop would pass
// without checking anything if there were no inputs.
constexpr const char* kCorpus = "fuzz/corpus/registry_file";
constexpr const char* kFailedInputs = "tests/data/registry_file";

void ReplayAll(const std::vector<TestSupport::FuzzInput>& inputs) {
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    // A failure does not end the loop, so the remaining inputs still run.
    EXPECT_TRUE(RegistryFuzz::SetBackRoundTripHolds(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

TEST(RegistryFileFuzz, SeedsRoundTrip) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  ReplayAll(seeds);
}

TEST(RegistryFileFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  ReplayAll(inputs);
}

}  // namespace
