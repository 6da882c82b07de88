// Replays the object-model deserializer fuzz target's seed corpus and every input that made it
// fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "fuzz/lyx_deserializer_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCorpus = "fuzz/corpus/lyx_deserializer";
constexpr const char* kFailedInputs = "tests/data/lyx_deserializer";

TEST(LyxDeserializerFuzz, SeedsAreRecordsTheSerializerWrote) {
  const fs::path root = TestSupport::FindSourceRoot(kCorpus);
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  const std::vector<fs::path> seeds = TestSupport::RegularFilesIn(root / kCorpus);
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    const std::vector<uint8_t> bytes = TestSupport::FileBytes(seed);
    std::string why;
    EXPECT_TRUE(LyxDeserializerFuzz::ReadWriteReadAgrees(bytes.data(), bytes.size(), why)) << why;
    // A seed is the byte form of a written record: reading and writing it gives it back.
    const std::unique_ptr<Lyx::Construction::Unit> unit =
        Lyx::Util::UnitFromBinary(bytes, Lyx::GetDefaultUnitFactory());
    ASSERT_NE(unit, nullptr);
    LyxDeserializerFuzz::Sample sample;
    LyxDeserializerFuzz::UnitToSample(unit.get(), sample);
    const std::unique_ptr<Lyx::Construction::Unit> written = LyxDeserializerFuzz::SampleToUnit(sample);
    Lyx::ByteArray form;
    Lyx::Util::UnitToBinary(*written, form);
    EXPECT_EQ(form, bytes);
  }
}

TEST(LyxDeserializerFuzz, InputsThatFailedOnceNowPass) {
  const fs::path root = TestSupport::FindSourceRoot(kCorpus);
  ASSERT_FALSE(root.empty()) << "no " << kCorpus << " above the working directory";
  const std::vector<fs::path> inputs = TestSupport::RegularFilesIn(root / kFailedInputs);
  if (inputs.empty()) GTEST_SKIP() << "no failed inputs kept in " << kFailedInputs;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const std::vector<uint8_t> bytes = TestSupport::FileBytes(input);
    std::string why;
    EXPECT_TRUE(LyxDeserializerFuzz::ReadWriteReadAgrees(bytes.data(), bytes.size(), why)) << why;
  }
}

}  // namespace
