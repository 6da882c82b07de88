// Replays the chunk-stream fuzz target's seed corpus: each seed restores, backs up and restores
// again to the same item, with nothing outside the targets touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/chunk_stream_property.h"
#include "tests/support/fuzz_inputs.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/chunk_stream";
constexpr const char* kFailedInputs = "tests/data/chunk_stream";

TEST(ChunkStreamFuzz, SeedsRestoreBackUpAndRestoreAlike) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  const std::string root = TestSupport::FreshScratchFolder("chunk_stream_fuzz");
  ASSERT_FALSE(root.empty());
  for (const TestSupport::FuzzInput& input : seeds) {
    SCOPED_TRACE(input.name);
    std::string why;
    bool restored = false;
    EXPECT_TRUE(ChunkStreamFuzz::RestoreBackupRestoreAgrees(input.bytes.data(), input.bytes.size(), root, why,
                                                            &restored))
        << why;
    EXPECT_TRUE(restored);
  }
}

TEST(ChunkStreamFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  const std::string root = TestSupport::FreshScratchFolder("chunk_stream_fuzz_failed");
  ASSERT_FALSE(root.empty());
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(ChunkStreamFuzz::RestoreBackupRestoreAgrees(input.bytes.data(), input.bytes.size(), root, why)) << why;
  }
}

}  // namespace
