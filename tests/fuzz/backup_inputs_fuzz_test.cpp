// Replays the backup-inputs fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/backup_inputs_property.h"
#include "tests/support/fuzz_inputs.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/backup_inputs";
// Kept inputs: those that made it fail, and a seed cut short (the readers' short-input paths).
constexpr const char* kFailedInputs = "tests/data/backup_inputs";

void ReplayAll(const std::vector<TestSupport::FuzzInput>& inputs) {
  TestSupport::LogCapture capture;  // each mount-points input logs its reading
  const std::string scratch = TestSupport::ScratchPath("backup_inputs_mount_points");
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(BackupInputsFuzz::InputHolds(input.bytes.data(), input.bytes.size(), scratch, why)) << why;
  }
}

TEST(BackupInputsFuzz, SeedsKeepTheProperty) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  ReplayAll(seeds);
}

TEST(BackupInputsFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  ReplayAll(inputs);
}

}  // namespace
