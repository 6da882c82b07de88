// Replays the URI fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/uri_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

namespace fs = std::filesystem;

// Checks the URI property file by file, with seeds required and kept inputs optional.
constexpr const char* kCorpus = "fuzz/corpus/uri";
constexpr const char* kFailedInputs = "tests/data/uri";

void ReplayAll(const fs::path& dir, bool must_exist) {
  const std::vector<fs::path> inputs = TestSupport::RegularFilesIn(dir);
  if (must_exist) {
    // This ASSERT returns from ReplayAll only, not from the calling test, though the test is still
    // marked as failed.
    ASSERT_FALSE(inputs.empty()) << "no inputs in " << dir;
  }
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const std::vector<uint8_t> bytes = TestSupport::FileBytes(input);
    std::string why;
    EXPECT_TRUE(UriFuzz::ReadWriteReadAgrees(bytes.data(), bytes.size(), why)) << why;
  }
}

TEST(UriFuzz, SeedsSettleAfterOneRound) {
  const fs::path root = TestSupport::FindSourceRoot(kCorpus);
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  ReplayAll(root / kCorpus, true);
}

TEST(UriFuzz, InputsThatFailedOnceNowPass) {
  // The root is located by the seed folder, not by the folder of kept inputs, because the latter
  // may have nothing in it; with must_exist false, an empty list passes.
  const fs::path root = TestSupport::FindSourceRoot(kCorpus);
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  ReplayAll(root / kFailedInputs, false);
}

}  // namespace
