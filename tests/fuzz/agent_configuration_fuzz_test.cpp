// Replays the agent configuration fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/agent_configuration_property.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"
#include "tests/support/fuzz_inputs.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/agent_configuration";
// Kept inputs: those that made it fail, and a seed cut short (the readers' short-input paths).
constexpr const char* kFailedInputs = "tests/data/agent_configuration";

void ReplayAll(const std::vector<TestSupport::FuzzInput>& inputs) {
  SerializeTest::UseTestObscurerSettings();
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(AgentConfigurationFuzz::ReadsHold(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

TEST(AgentConfigurationFuzz, SeedConfigurationsReadAsTheyShould) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  ReplayAll(seeds);
}

TEST(AgentConfigurationFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  ReplayAll(inputs);
}

}  // namespace
