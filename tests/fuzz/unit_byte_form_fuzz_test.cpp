// Replays the unit byte-form fuzz target's seed corpus and every input that made it fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "fuzz/unit_byte_form_property.h"
#include "tests/support/fuzz_inputs.h"

namespace {

// Holds inputs to a read-write-read property, and seeds also to a stricter rule: reading one and
// writing it must give the same bytes. The whole file is the byte form here, with no leading byte
// to choose a type.
constexpr const char* kCorpus = "fuzz/corpus/unit_byte_form";
constexpr const char* kFailedInputs = "tests/data/unit_byte_form";

TEST(UnitByteFormFuzz, SeedsAreByteFormsTheWriterMakes) {
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  for (const TestSupport::FuzzInput& seed : seeds) {
    SCOPED_TRACE(seed.name);
    std::string why;
    EXPECT_TRUE(UnitByteFormFuzz::ReadWriteReadAgrees(seed.bytes.data(), seed.bytes.size(), why)) << why;
    const std::unique_ptr<Lyx::Construction::Unit> unit =
        Lyx::Util::UnitFromBinary(seed.bytes, Lyx::GetDefaultUnitFactory());
    // Stops the test before the null unit would be dereferenced below.
    ASSERT_NE(unit, nullptr);
    Lyx::ByteArray written;
    Lyx::Util::UnitToBinary(*unit, written);
    // A seed that reads well but is encoded differently from what the writer makes fails here.
    EXPECT_EQ(written, seed.bytes);
  }
}

TEST(UnitByteFormFuzz, InputsThatFailedOnceNowPass) {
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    // Kept inputs need not parse into a unit or come back byte for byte, so only the property is
    // asked of them.
    EXPECT_TRUE(UnitByteFormFuzz::ReadWriteReadAgrees(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

}  // namespace
