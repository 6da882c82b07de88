// Replays the archive-check fuzz target's seed corpus: each seed, a stream file the backuper's
// writer made, passes the check and restores, with nothing outside the restore's folder touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/archive_check_property.h"
#include "tests/support/fuzz_inputs.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/archive_check";

TEST(ArchiveCheckFuzz, SeedsPassTheCheckAndRestore) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  const std::string root = TestSupport::FreshScratchFolder("archive_check_fuzz");
  ASSERT_FALSE(root.empty());
  for (const TestSupport::FuzzInput& input : seeds) {
    SCOPED_TRACE(input.name);
    std::string why;
    ArchiveCheckFuzz::Outcome outcome;
    EXPECT_TRUE(ArchiveCheckFuzz::CheckAndRestoreAgree(input.bytes.data(), input.bytes.size(), root, why, &outcome))
        << why;
    EXPECT_TRUE(outcome.checked);
    EXPECT_TRUE(outcome.restored);
  }
}

// Streams the check passes and the restore refuses, and the other way none: the property holds.
TEST(ArchiveCheckFuzz, APassedCheckWithAFailedRestoreKeepsTheProperty) {
  const std::string root = TestSupport::FreshScratchFolder("archive_check_fuzz_cases");
  ASSERT_FALSE(root.empty());
  struct Case {
    const char* what;
    std::string bytes;
    bool checked;
    bool restored;
  };
  const std::string end_of_none("\x00" "\x00\x00\x00\x00\x00\x00\x00\x00", 9);
  const std::string end_of_one("\x00" "\x01\x00\x00\x00\x00\x00\x00\x00", 9);
  // "d/f" with no chunks, its parent never restored.
  const std::string orphan("\x01\x03\x00\x00\x00" "d\x00/\x00" "f\x00" "\x00", 12);
  const Case cases[] = {
      {"no entries", "FOLDSTR1" + end_of_none, true, true},
      {"an entry whose parent is missing", "FOLDSTR1" + orphan + end_of_one, true, false},
      {"a count that differs", "FOLDSTR1" + orphan + end_of_none, false, false},
      {"another magic", "FOLDSTR2" + end_of_none, false, false},
      {"empty", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    ArchiveCheckFuzz::Outcome outcome;
    EXPECT_TRUE(ArchiveCheckFuzz::CheckAndRestoreAgree(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                        c.bytes.size(), root, why, &outcome))
        << why;
    EXPECT_EQ(outcome.checked, c.checked);
    EXPECT_EQ(outcome.restored, c.restored);
  }
}

}  // namespace
