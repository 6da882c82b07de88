// Replays the error byte-form fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/error_byte_form_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCorpus = "fuzz/corpus/error_byte_form";
constexpr const char* kFailedInputs = "tests/data/error_byte_form";

TEST(ErrorByteFormFuzz, SeedsAreByteFormsTheWriterMakes) {
  const fs::path root = TestSupport::FindSourceRoot(kCorpus);
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  const std::vector<fs::path> seeds = TestSupport::RegularFilesIn(root / kCorpus);
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    const std::vector<uint8_t> bytes = TestSupport::FileBytes(seed);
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
  const fs::path root = TestSupport::FindSourceRoot(kCorpus);
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  const std::vector<fs::path> inputs = TestSupport::RegularFilesIn(root / kFailedInputs);
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const std::vector<uint8_t> bytes = TestSupport::FileBytes(input);
    std::string why;
    EXPECT_TRUE(ErrorByteFormFuzz::ReadWriteReadAgrees(bytes.data(), static_cast<uint32_t>(bytes.size()), why))
        << why;
  }
}

}  // namespace
