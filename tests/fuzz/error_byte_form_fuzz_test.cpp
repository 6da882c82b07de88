// Replays the error byte-form fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/error_byte_form_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/error_byte_form";
constexpr const char* kFailedInputs = "tests/data/error_byte_form";

TEST(ErrorByteFormFuzz, SeedsAreByteFormsTheWriterMakes) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  for (const TestSupport::FuzzInput& seed : seeds) {
    SCOPED_TRACE(seed.name);
    const std::vector<uint8_t>& bytes = seed.bytes;
    std::string why;
    EXPECT_TRUE(ErrorByteFormFuzz::ReadWriteReadAgrees(bytes.data(), static_cast<uint32_t>(bytes.size()), why))
        << why;
    uint32_t size = 0;
    const std::unique_ptr<uint8_t[]> written =
        Common::Error::Deserialize(bytes.data(), static_cast<uint32_t>(bytes.size())).Serialize(size);
    EXPECT_EQ(std::vector<uint8_t>(written.get(), written.get() + size), bytes);
  }
}

TEST(ErrorByteFormFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(ErrorByteFormFuzz::ReadWriteReadAgrees(input.bytes.data(), static_cast<uint32_t>(input.bytes.size()),
                                                       why))
        << why;
  }
}

}  // namespace
