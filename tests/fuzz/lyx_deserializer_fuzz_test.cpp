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

// Checks that records of many types survive being read from a unit and written back, with the
// first byte of an input choosing the record type. Seeds are held to two checks: the row's own
// property, and an exact comparison of the rewritten bytes with the seed's bytes. For the second,
// the seed is parsed into a unit, Rewritten picks the type by row, and RewrittenAs does the round
// trip through that type. The seed test also records which rows it met, so a row that has no seed
// fails it. Kept inputs are held to the property alone.
constexpr const char* kCorpus = "fuzz/corpus/lyx_deserializer";
// Kept inputs: those that made it fail, and a seed cut short (the readers' short-input paths).
constexpr const char* kFailedInputs = "tests/data/lyx_deserializer";

// The byte form of the record `unit` holds, read as a T and written again.
template <typename T>
Lyx::ByteArray RewrittenAs(const Lyx::View::Unit& unit) {
  // The same factory serves the reading and the writing, so both directions build their units the
  // same way.
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  // T has to be default-constructible: the record starts in its default state and is then filled
  // from the unit.
  T record;
  Lyx::Serialization::DeserializeFromUnit(unit, record, factory);
  Lyx::ByteArray form;
  // The serialized unit is a temporary that lives until the end of this statement, so it has to be
  // turned into bytes here and not kept by reference. Whatever the record type fails to carry over
  // from the unit is absent from these bytes, which is how a lost member shows up in the caller's
  // comparison.
  Lyx::Util::UnitToBinary(*Lyx::Serialization::SerializeToUnit(record, factory), form);
  return form;
}

// The byte form of the record of `row` that `unit` holds, written again; the data-object rows
// (6 to 10, 28 and 29, 94 to 119, 121 to 176) keep their unit.
Lyx::ByteArray Rewritten(uint8_t row, const Lyx::View::Unit& unit) {
  // The numbers are the first bytes of the corpus files, so they are part of the data format:
  // renumbering a case makes existing seeds be read as another type. For example, a seed that
  // starts with byte 3 is read as an X509Certificate. A new row for a record type needs its own
  // case here as well as a seed.
  switch (row) {
    case 0:
      return RewrittenAs<LyxDeserializerFuzz::Sample>(unit);
    case 1:
      return RewrittenAs<Core::Scripts::Dto::Script>(unit);
    case 2:
      return RewrittenAs<Common::TimePeriod>(unit);
    case 3:
      return RewrittenAs<SecurityManagement::X509Certificate>(unit);
    case 4:
      return RewrittenAs<Common::Credentials>(unit);
    case 5:
      return RewrittenAs<AccessManagement::Logon>(unit);
    case 11:
      return RewrittenAs<Vum::ActivityOrigin>(unit);
    case 12:
      return RewrittenAs<Vum::ActivityTimePeriod>(unit);
    case 13:
      return RewrittenAs<Core::User>(unit);
    case 14:
      return RewrittenAs<NRV::ArchiveEventInfo>(unit);
    case 15:
      return RewrittenAs<ScheduleManagement::Schedule>(unit);
    case 16:
      return RewrittenAs<ScheduleManagement::TimeIntervalCondition>(unit);
    case 17:
      return RewrittenAs<ScheduleManagement::RepeatDuringDay>(unit);
    case 18:
      return RewrittenAs<ScheduleManagement::TimeDistributionParameters>(unit);
    case 19:
      return RewrittenAs<ScheduleManagement::Date>(unit);
    case 20:
      return RewrittenAs<ScheduleManagement::TimeOfDay>(unit);
    case 21:
      return RewrittenAs<MigrationManagement::VMConfiguration>(unit);
    case 22:
      return RewrittenAs<MigrationManagement::NetworkAdapter>(unit);
    case 23:
      return RewrittenAs<MigrationManagement::VMDisk>(unit);
    case 24:
      return RewrittenAs<MigrationManagement::NetworkSettings>(unit);
    case 25:
      return RewrittenAs<MigrationManagement::VMVolume>(unit);
    case 26:
      return RewrittenAs<MigrationManagement::VMDiskMetadata>(unit);
    case 27:
      return RewrittenAs<MigrationManagement::VMDiskMetadataKey>(unit);
    // Rows 28 and 29 have no case on purpose and go to the default; the typed rows resume at 30
    // and run without a gap to 93.
    case 30:
      return RewrittenAs<PolicyManagement::ConversionToVMInfo>(unit);
    case 31:
      return RewrittenAs<PolicyManagement::StartupEvents>(unit);
    case 32:
      return RewrittenAs<PolicyManagement::BackupKind>(unit);
    case 33:
      return RewrittenAs<PolicyManagement::ArchiveValidationInfo>(unit);
    case 34:
      return RewrittenAs<ConfigurationManagement::CommandConfiguration>(unit);
    case 35:
      return RewrittenAs<ConfigurationManagement::PrePostCommandConfiguration>(unit);
    case 36:
      return RewrittenAs<ConfigurationManagement::PriorityConfiguration>(unit);
    case 37:
      return RewrittenAs<ConfigurationManagement::SpeedConfiguration>(unit);
    case 38:
      return RewrittenAs<ConfigurationManagement::SchedulingConfiguration>(unit);
    case 39:
      return RewrittenAs<ConfigurationManagement::TaskExecutionWindowConfiguration>(unit);
    case 40:
      return RewrittenAs<ConfigurationManagement::TaskExecutionWindowTimetableItem>(unit);
    case 41:
      return RewrittenAs<ConfigurationManagement::TaskExecutionWindowPreset>(unit);
    case 42:
      return RewrittenAs<ConfigurationManagement::TaskExecutionWindowConfigurationEx>(unit);
    case 43:
      return RewrittenAs<ConfigurationManagement::TraceConfiguration>(unit);
    case 44:
      return RewrittenAs<ConfigurationManagement::SnmpTraceConfiguration>(unit);
    case 45:
      return RewrittenAs<ConfigurationManagement::EventTraceConfiguration>(unit);
    case 46:
      return RewrittenAs<ConfigurationManagement::CommonNotifyConfiguration>(unit);
    case 47:
      return RewrittenAs<ConfigurationManagement::NoBackupForXDaysAlert>(unit);
    case 48:
      return RewrittenAs<ConfigurationManagement::AlertsConfiguration>(unit);
    case 49:
      return RewrittenAs<ConfigurationManagement::ErrorConfiguration>(unit);
    case 50:
      return RewrittenAs<ConfigurationManagement::BackupErrorConfiguration>(unit);
    case 51:
      return RewrittenAs<ConfigurationManagement::VMSnapshotConfiguration>(unit);
    case 52:
      return RewrittenAs<ConfigurationManagement::VMBackupConfiguration>(unit);
    case 53:
      return RewrittenAs<ConfigurationManagement::SchedulerTaskFailureHandling>(unit);
    case 54:
      return RewrittenAs<ConfigurationManagement::SchedulerTaskStartConditions>(unit);
    case 55:
      return RewrittenAs<ConfigurationManagement::ArchiveProtectionConfiguration>(unit);
    case 56:
      return RewrittenAs<ConfigurationManagement::IntermediateLocationConfiguration>(unit);
    case 57:
      return RewrittenAs<ConfigurationManagement::RebootSysinfoConfiguration>(unit);
    case 58:
      return RewrittenAs<ConfigurationManagement::NotificationConfiguration>(unit);
    case 59:
      return RewrittenAs<ConfigurationManagement::EmailNotifyConfiguration>(unit);
    case 60:
      return RewrittenAs<ConfigurationManagement::DisasterRecoveryPlanConfiguration>(unit);
    case 61:
      return RewrittenAs<Vesk::Dto::BackupSet>(unit);
    case 62:
      return RewrittenAs<Vesk::Dto::BackupSource>(unit);
    case 63:
      return RewrittenAs<Vesk::Dto::BackupScheme>(unit);
    case 64:
      return RewrittenAs<Vesk::Dto::StagingRules>(unit);
    case 65:
      return RewrittenAs<Vesk::Dto::StagingConfiguration>(unit);
    case 66:
      return RewrittenAs<ConfigurationManagement::SnapshotStorageConfiguration>(unit);
    case 67:
      return RewrittenAs<ConfigurationManagement::LvmSnapshotsConfiguration>(unit);
    case 68:
      return RewrittenAs<ConfigurationManagement::VolumeConfiguration>(unit);
    case 69:
      return RewrittenAs<ConfigurationManagement::FileLevelBackupSnapshotConfiguration>(unit);
    case 70:
      return RewrittenAs<ConfigurationManagement::IncrementalBackupConfiguration>(unit);
    case 71:
      return RewrittenAs<ConfigurationManagement::ForensicConfiguration>(unit);
    case 72:
      return RewrittenAs<ConfigurationManagement::OzmiBackupConfiguration>(unit);
    case 73:
      return RewrittenAs<ConfigurationManagement::OneClickRecoveryConfiguration>(unit);
    case 74:
      return RewrittenAs<ConfigurationManagement::CompressionLevelConfiguration>(unit);
    case 75:
      return RewrittenAs<ConfigurationManagement::FileSecurityConfiguration>(unit);
    case 76:
      return RewrittenAs<ConfigurationManagement::ArchiveFileSecurityConfiguration>(unit);
    case 77:
      return RewrittenAs<ConfigurationManagement::ArchiveSplittingConfiguration>(unit);
    case 78:
      return RewrittenAs<ConfigurationManagement::FtpConnectionConfiguration>(unit);
    case 79:
      return RewrittenAs<ConfigurationManagement::EjectingRules>(unit);
    case 80:
      return RewrittenAs<ConfigurationManagement::BackupCatalogingConfiguration>(unit);
    case 81:
      return RewrittenAs<ConfigurationManagement::TapeDevice>(unit);
    case 82:
      return RewrittenAs<ConfigurationManagement::MultistreamingOptions>(unit);
    case 83:
      return RewrittenAs<ConfigurationManagement::MultiplexingOptions>(unit);
    case 84:
      return RewrittenAs<ConfigurationManagement::ExclusionsInfo>(unit);
    case 85:
      return RewrittenAs<ConfigurationManagement::CdpConfiguration>(unit);
    case 86:
      return RewrittenAs<ConfigurationManagement::MediaComponentsConfiguration>(unit);
    case 87:
      return RewrittenAs<ConfigurationManagement::AdditionalBackupConfiguration>(unit);
    case 88:
      return RewrittenAs<ConfigurationManagement::DiskBackupConfiguration>(unit);
    case 89:
      return RewrittenAs<ConfigurationManagement::TapeBackupConfiguration>(unit);
    case 90:
      return RewrittenAs<ConfigurationManagement::SimultaneousBackupsConfiguration>(unit);
    case 91:
      return RewrittenAs<ConfigurationManagement::BackupConfiguration>(unit);
    case 92:
      return RewrittenAs<Vesk::Dto::BackupPlan>(unit);
    case 93:
      return RewrittenAs<Vesk::Dto::Stage>(unit);
    // This typed row stands alone between data-object rows: 119 and 121 take the default, while
    // 120 is read as a StagingRunType.
    case 120:
      return RewrittenAs<StagingRunType>(unit);
    // Here the unit is written straight back without passing through a record. A typed row that is
    // left out of the switch also lands here and compiles without complaint, but then only the
    // unit's own byte form is checked, not the record's reading and writing.
    default: {
      Lyx::ByteArray form;
      Lyx::Util::UnitToBinary(unit, form);
      return form;
    }
  }
}

TEST(LyxDeserializerFuzz, SeedsAreRecordsTheSerializerWrote) {
  // Comes before the first record is read or written, here and in the test of the kept inputs, so
  // that both work under the same settings.
  SerializeTest::UseTestObscurerSettings();
  const std::vector<TestSupport::FuzzInput> seeds = TestSupport::ReadFuzzInputs(kCorpus);
  ASSERT_FALSE(seeds.empty()) << "no " << kCorpus << " above the working directory";
  // One flag for each row, all false at the start. Several seeds of one row just set the same flag
  // again.
  std::vector<bool> rows_seen(LyxDeserializerFuzz::kRowCount);
  for (const TestSupport::FuzzInput& seed : seeds) {
    SCOPED_TRACE(seed.name);
    std::string why;
    // RowAgrees takes the whole input, row byte included, unlike UnitFromBinary below, which gets
    // the bytes after it. The reason is streamed only when the check fails, after the call has
    // filled it.
    EXPECT_TRUE(LyxDeserializerFuzz::RowAgrees(seed.bytes.data(), seed.bytes.size(), why)) << why;
    // A seed is a row byte and the byte form of a written record: reading and writing it
    // gives it back.
    ASSERT_GE(seed.bytes.size(), 2u);
    const uint8_t row = seed.bytes[0];
    // Guards the index on the next line: rows_seen has kRowCount elements, so a larger row byte
    // would write outside it. Being an ASSERT, it ends the whole test, and the seeds after this
    // one are not looked at.
    ASSERT_LT(row, LyxDeserializerFuzz::kRowCount);
    rows_seen[row] = true;
    // For a seed of the bytes {3, a, b, c}, row is 3 and form is {a, b, c}. The size check above
    // ensures that form holds at least one byte.
    const Lyx::ByteArray form(seed.bytes.begin() + 1, seed.bytes.end());
    const std::unique_ptr<Lyx::Construction::Unit> unit = Lyx::Util::UnitFromBinary(form, Lyx::GetDefaultUnitFactory());
    // Has to stop the test, because the unit is dereferenced in the next check.
    ASSERT_NE(unit, nullptr);
    // The comparison is byte for byte, so a seed must be in exactly the form the writer gives
    // today. A change in what a record writes, such as an added member or another order, fails
    // here even if the record still reads correctly, and the seeds of that row then have to be
    // written anew.
    EXPECT_EQ(Rewritten(row, *unit), form);
  }
  // Compares all flags at once, so raising kRowCount without adding a seed for the new row fails
  // the test. The message does not say which row is missing; the printed vectors show it by
  // position.
  EXPECT_EQ(rows_seen, std::vector<bool>(LyxDeserializerFuzz::kRowCount, true)) << "a row without a seed";
}

TEST(LyxDeserializerFuzz, InputsThatFailedOnceNowPass) {
  SerializeTest::UseTestObscurerSettings();
  const std::vector<TestSupport::FuzzInput> inputs = TestSupport::ReadFuzzInputs(kFailedInputs);
  // Without this check, a missing or empty set of inputs would let the loop run zero times and the
  // test pass.
  ASSERT_FALSE(inputs.empty()) << "no " << kFailedInputs << " above the working directory";
  for (const TestSupport::FuzzInput& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string why;
    // Nothing is checked about length or row byte before this call, so RowAgrees has to handle
    // short inputs and unknown rows itself. These inputs are not compared with their rewritten
    // form, since they need not be something the serializer wrote.
    EXPECT_TRUE(LyxDeserializerFuzz::RowAgrees(input.bytes.data(), input.bytes.size(), why)) << why;
  }
}

}  // namespace
