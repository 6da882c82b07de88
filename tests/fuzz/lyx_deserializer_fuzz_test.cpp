// Replays the object-model deserializer fuzz target's seed corpus and every input that made it
// fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "fuzz/lyx_deserializer_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/lyx_deserializer";
constexpr const char* kFailedInputs = "tests/data/lyx_deserializer";

TEST(LyxDeserializerFuzz, SeedsAreRecordsTheSerializerWrote) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  for (const TestSupport::FuzzInput& seed : seeds) {
    SCOPED_TRACE(seed.name);
    std::string why;
    EXPECT_TRUE(LyxDeserializerFuzz::ReadWriteReadAgrees(seed.bytes.data(), seed.bytes.size(), why)) << why;
    // A seed is the byte form of a written record: reading and writing it gives it back.
    const std::unique_ptr<Lyx::Construction::Unit> unit =
        Lyx::Util::UnitFromBinary(seed.bytes, Lyx::GetDefaultUnitFactory());
    ASSERT_NE(unit, nullptr);
    LyxDeserializerFuzz::Sample sample;
    LyxDeserializerFuzz::UnitToSample(unit.get(), sample);
    const std::unique_ptr<Lyx::Construction::Unit> written = LyxDeserializerFuzz::SampleToUnit(sample);
    Lyx::ByteArray form;
    Lyx::Util::UnitToBinary(*written, form);
    EXPECT_EQ(form, seed.bytes);
  }
}

TEST(LyxDeserializerFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  if (inputs.empty()) GTEST_SKIP() << "no failed inputs kept in " << kFailedInputs;
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(LyxDeserializerFuzz::ReadWriteReadAgrees(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

}  // namespace
