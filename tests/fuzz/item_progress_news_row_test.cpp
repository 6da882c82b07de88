// Replays the item-progress seeds of the backup inputs fuzz target, and every input of that row
// that made it fail, through the row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/item_progress_news_row.h"
#include "tests/support/fuzz_inputs.h"

namespace {

// Picks the inputs whose first byte is 2 and hands the rest of their bytes to the property and
// then to the row itself. The corpus is shared with other rows, so ReplayRow filters by that byte
// and returns how many inputs it ran. The seed test compares this count with the seeds it
// recognises by name, and another test pins the exact texts expected for one seed.
constexpr const char* kCorpus = "fuzz/corpus/backup_inputs";
constexpr const char* kFailedInputs = "tests/data/item_progress_news";
constexpr uint8_t kRow = 2;

// The row's inputs among `inputs` (first byte 2), each through the property and the row.
size_t ReplayRow(const std::vector<TestSupport::FuzzInput>& inputs) {
  size_t cases = 0;
  for (const TestSupport::FuzzInput& input : inputs) {
    // The empty check comes first because bytes[0] and the size() - 1 below both need at least one
    // byte. An input of the single byte 2 still runs, as a case of length 0.
    if (input.bytes.empty() || input.bytes[0] != kRow) continue;
    SCOPED_TRACE(input.name);
    ++cases;
    std::string why;
    EXPECT_TRUE(ItemProgressNews::NewsAgree(input.bytes.data() + 1, input.bytes.size() - 1, why)) << why;
    // Nothing is checked from this call; it only has to come back.
    FuzzItemProgressNews(input.bytes.data() + 1, input.bytes.size() - 1);
  }
  return cases;
}

TEST(ItemProgressNewsRow, SeedsAreRecordPairsThatKeepTheProperty) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  size_t progress_seeds = 0;
  for (const TestSupport::FuzzInput& seed : seeds) {
    // rfind with position 0 is a prefix test: it gives 0 only for names that begin with
    // "progress-".
    if (seed.name.rfind("progress-", 0) != 0) continue;
    SCOPED_TRACE(seed.name);
    ++progress_seeds;
    ASSERT_FALSE(seed.bytes.empty());
    EXPECT_EQ(seed.bytes[0], kRow);
    ItemProgressNews::UnitPointer old_record;
    ItemProgressNews::UnitPointer new_record;
    EXPECT_TRUE(ItemProgressNews::ReadCase(seed.bytes.data() + 1, seed.bytes.size() - 1, old_record, new_record));
  }
  EXPECT_GE(progress_seeds, 1u);
  // ReplayRow selects by first byte, not by name, so seeds of this row with other names may push
  // its count higher.
  EXPECT_GE(ReplayRow(seeds), progress_seeds);
}

TEST(ItemProgressNewsRow, TheRowAsksTheForkForWhatTheRecordsSay) {
  // A record that appears finished, then changes its progress and its result's code.
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  for (const TestSupport::FuzzInput& seed : seeds) {
    if (seed.name != "progress-failure-of-another-code") continue;
    ItemProgressNews::UnitPointer old_record;
    ItemProgressNews::UnitPointer new_record;
    ASSERT_TRUE(ItemProgressNews::ReadCase(seed.bytes.data() + 1, seed.bytes.size() - 1, old_record, new_record));
    EXPECT_EQ(ItemProgressNews::ExpectedOnAppearance(*old_record),
              (std::vector<std::string>{"start folder|/srv/data|", "finish folder|/srv/data| 7798790"}));
    // Only the finish text is expected again, with the new code: 7798790 becomes 7798791 and no
    // second start text appears.
    EXPECT_EQ(ItemProgressNews::ExpectedOnChange(*old_record, *new_record),
              (std::vector<std::string>{"finish folder|/srv/data| 7798791"}));
    return;
  }
  FAIL() << "no seed progress-failure-of-another-code";
}

TEST(ItemProgressNewsRow, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  // A kept input must begin with byte 2 to be run here.
  ReplayRow(inputs);
}

}  // namespace
