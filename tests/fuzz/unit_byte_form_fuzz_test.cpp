// Replays the unit byte-form fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "fuzz/unit_byte_form_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCorpus = "fuzz/corpus/unit_byte_form";
constexpr const char* kFailedInputs = "tests/data/unit_byte_form";

TEST(UnitByteFormFuzz, SeedsAreByteFormsTheWriterMakes) {
  const fs::path root = TestSupport::FindSourceRoot(kCorpus);
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  const std::vector<fs::path> seeds = TestSupport::RegularFilesIn(root / kCorpus);
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    const std::vector<uint8_t> bytes = TestSupport::FileBytes(seed);
    std::string why;
    EXPECT_TRUE(UnitByteFormFuzz::ReadWriteReadAgrees(bytes.data(), bytes.size(), why)) << why;
    const std::unique_ptr<Lyx::Construction::Unit> unit =
        Lyx::Util::UnitFromBinary(bytes, Lyx::GetDefaultUnitFactory());
    ASSERT_NE(unit, nullptr);
    Lyx::ByteArray written;
    Lyx::Util::UnitToBinary(*unit, written);
    EXPECT_EQ(written, bytes);
  }
}

TEST(UnitByteFormFuzz, InputsThatFailedOnceNowPass) {
  const fs::path root = TestSupport::FindSourceRoot(kCorpus);
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  const std::vector<fs::path> inputs = TestSupport::RegularFilesIn(root / kFailedInputs);
  if (inputs.empty()) GTEST_SKIP() << "no failed inputs kept in " << kFailedInputs;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const std::vector<uint8_t> bytes = TestSupport::FileBytes(input);
    std::string why;
    EXPECT_TRUE(UnitByteFormFuzz::ReadWriteReadAgrees(bytes.data(), bytes.size(), why)) << why;
  }
}

}  // namespace
