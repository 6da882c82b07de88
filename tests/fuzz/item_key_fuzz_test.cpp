// Replays the item-key fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/item_key_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/item_key";
// Kept inputs: those that made it fail, and a seed cut short (the readers' short-input paths).
constexpr const char* kFailedInputs = "tests/data/item_key";

TEST(ItemKeyFuzz, SeedsHoldBothProperties) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  size_t items = 0;
  for (const TestSupport::FuzzInput& seed : seeds) {
    SCOPED_TRACE(seed.name);
    std::string why;
    EXPECT_TRUE(ItemKeyFuzz::PropertiesHold(seed.bytes.data(), seed.bytes.size(), why)) << why;
    if (seed.name.rfind("item_", 0) != 0) continue;
    // The item seeds are byte forms of item units.
    const std::unique_ptr<Lyx::Construction::Unit> unit =
        Lyx::Util::UnitFromBinary(seed.bytes, Lyx::GetDefaultUnitFactory());
    ASSERT_NE(unit, nullptr);
    EXPECT_NO_THROW(Vesk::Qeb::Unit2Item(*unit, Lyx::GetDefaultUnitFactory()));
    ++items;
  }
  EXPECT_GT(items, 0u) << "no item unit among the seeds";
}

TEST(ItemKeyFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(ItemKeyFuzz::PropertiesHold(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

}  // namespace
