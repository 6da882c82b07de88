// Replays the task-window fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/task_window_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/task_window";
// Kept inputs: those that made it fail, and a seed cut short (the readers' short-input paths).
constexpr const char* kFailedInputs = "tests/data/task_window";

TEST(TaskWindowFuzz, SeedsHoldBothProperties) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  size_t presets = 0;
  for (const TestSupport::FuzzInput& seed : seeds) {
    SCOPED_TRACE(seed.name);
    std::string why;
    EXPECT_TRUE(TaskWindowFuzz::PropertiesHold(seed.bytes.data(), seed.bytes.size(), why)) << why;
    if (seed.name.rfind("preset_", 0) != 0) continue;
    // The preset seeds are byte forms of preset units.
    const std::unique_ptr<Lyx::Construction::Unit> unit =
        Lyx::Util::UnitFromBinary(seed.bytes, Lyx::GetDefaultUnitFactory());
    ASSERT_NE(unit, nullptr);
    TaskWindowFuzz::Preset preset = Vesk::Backup::TaskExecutionWindow::DefaultPreset();
    EXPECT_NO_THROW(Vesk::Backup::TaskExecutionWindow::ReadPreset(*unit, preset, Lyx::GetDefaultUnitFactory()));
    ++presets;
  }
  EXPECT_GT(presets, 0u) << "no preset unit among the seeds";
}

TEST(TaskWindowFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(TaskWindowFuzz::PropertiesHold(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

}  // namespace
