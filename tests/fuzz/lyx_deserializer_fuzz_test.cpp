// Replays the object-model deserializer fuzz target's seed corpus and every input that made it
// fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "fuzz/lyx_deserializer_rows.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"
#include "tests/support/fuzz_inputs.h"

namespace {

constexpr const char* kCorpus = "fuzz/corpus/lyx_deserializer";
constexpr const char* kFailedInputs = "tests/data/lyx_deserializer";

// Rows 4 and 5 are records written again, the later rows data objects whose unit is kept.
Lyx::ByteArray RewrittenFromRow4(uint8_t row, const Lyx::View::Unit& unit) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> written;
  if (row == 4) {
    Common::Credentials credentials;
    Lyx::Serialization::DeserializeFromUnit(unit, credentials, factory);
    written = Lyx::Serialization::SerializeToUnit(credentials, factory);
  } else if (row == 5) {
    AccessManagement::Logon logon;
    Lyx::Serialization::DeserializeFromUnit(unit, logon, factory);
    written = Lyx::Serialization::SerializeToUnit(logon, factory);
  }
  Lyx::ByteArray form;
  Lyx::Util::UnitToBinary(written != nullptr ? *written : unit, form);
  return form;
}

// The byte form of the record of `row` that `unit` holds, written again.
Lyx::ByteArray Rewritten(uint8_t row, const Lyx::View::Unit& unit) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> written;
  if (row >= 4) return RewrittenFromRow4(row, unit);
  if (row == 0) {
    LyxDeserializerFuzz::Sample sample;
    Lyx::Serialization::DeserializeFromUnit(unit, sample, factory);
    written = Lyx::Serialization::SerializeToUnit(sample, factory);
  } else if (row == 1) {
    Core::Scripts::Dto::Script script;
    Lyx::Serialization::DeserializeFromUnit(unit, script, factory);
    written = Lyx::Serialization::SerializeToUnit(script, factory);
  } else if (row == 2) {
    Common::TimePeriod period;
    Lyx::Serialization::DeserializeFromUnit(unit, period, factory);
    written = Lyx::Serialization::SerializeToUnit(period, factory);
  } else {
    SecurityManagement::X509Certificate certificate;
    Lyx::Serialization::DeserializeFromUnit(unit, certificate, factory);
    written = Lyx::Serialization::SerializeToUnit(certificate, factory);
  }
  Lyx::ByteArray form;
  Lyx::Util::UnitToBinary(*written, form);
  return form;
}

TEST(LyxDeserializerFuzz, SeedsAreRecordsTheSerializerWrote) {
  SerializeTest::UseTestObscurerSettings();
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  std::vector<bool> rows_seen(LyxDeserializerFuzz::kRowCount);
  for (const TestSupport::FuzzInput& seed : seeds) {
    SCOPED_TRACE(seed.name);
    std::string why;
    EXPECT_TRUE(LyxDeserializerFuzz::RowAgrees(seed.bytes.data(), seed.bytes.size(), why)) << why;
    // A seed is a row byte and the byte form of a written record: reading and writing it
    // gives it back.
    ASSERT_GE(seed.bytes.size(), 2u);
    const uint8_t row = seed.bytes[0];
    ASSERT_LT(row, LyxDeserializerFuzz::kRowCount);
    rows_seen[row] = true;
    const Lyx::ByteArray form(seed.bytes.begin() + 1, seed.bytes.end());
    const std::unique_ptr<Lyx::Construction::Unit> unit = Lyx::Util::UnitFromBinary(form, Lyx::GetDefaultUnitFactory());
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Rewritten(row, *unit), form);
  }
  EXPECT_EQ(rows_seen, std::vector<bool>(LyxDeserializerFuzz::kRowCount, true)) << "a row without a seed";
}

TEST(LyxDeserializerFuzz, InputsThatFailedOnceNowPass) {
  SerializeTest::UseTestObscurerSettings();
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  if (inputs.empty()) GTEST_SKIP() << "no failed inputs kept in " << kFailedInputs;
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    EXPECT_TRUE(LyxDeserializerFuzz::RowAgrees(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

}  // namespace
