// Data classes as units: through the byte form and through an object field, with equal units
// and the same getters' answers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/generated/activity_common.h"
#include "enterprise/generated/archive_event_common.h"
#include "enterprise/generated/backup_plan_common.h"
#include "enterprise/generated/backup_set_common.h"
#include "enterprise/generated/backup_scheme_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/migration_common.h"
#include "enterprise/generated/policy_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/generated/schedule_common.h"
#include "enterprise/generated/schedule_common_polytypes.h"
#include "enterprise/generated/zelm_common.h"
#include "enterprise/nrv/common/operation_result.h"
#include "enterprise/replication/options/replication_options.h"
#include "fuzz/data_object_rows.h"
#include "tests/enterprise/generated/filled_schedule.h"
#include "tests/enterprise/generated/round_trip.h"
#include "tests/enterprise/generated/round_trip_objects.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/filled_objects.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"

namespace RoundTripTest {
namespace {

// Gathers the rows of the command and replication lists, adds its own for recovery activation and
// migration, and sends each object's unit on two trips: through the byte form and through a field
// of a serialized tree. Both copies must equal the first unit, and the class's getters must give
// the same text for them as for a newly filled object. The migration objects reuse records built
// in round_trip_test.cpp, such as FilledConversion and FilledConfiguration. The comparison of
// units comes before the getters run on the copies.
HRL::ZELM::ZelmActivationRequest FilledZelmRequest() {
  ZelmManagement::OneClickRecoveryConfig config;
  config.ArchiveName = u"Archive 1";
  config.ArchivePassword = u"pw-a";
  config.LocationUri = u"file:///backups";
  config.LocationType = 2;
  config.LocationCredentials = {u"alice", u"pw-l"};
  config.PlanID.Set(GuidNumber(5));
  HRL::ZELM::ZelmActivationRequest request(Factory());
  request.SetIsOcr(true);
  request.SetConfig(config);
  return request;
}

// Has a row of its own and is also nested in the convert parameters below.
MigrationManagement::Commands::ArchiveDescription FilledArchiveDescription() {
  MigrationManagement::Commands::ArchiveDescription archive(Factory());
  archive.SetLocationUri(u"file:///backups");
  archive.SetLocationCredentials({u"bob", u"pw-l"});
  archive.SetArchiveName(u"Archive 1");
  archive.SetArchivePassword(u"pw-a");
  return archive;
}

MigrationManagement::Commands::ConversionToVMAction FilledConversionAction() {
  MigrationManagement::Commands::ConversionToVMAction action(Factory());
  // The conversion record is the one round_trip_test.cpp fills, with its schedule, certificates
  // and nested credentials, so this small object carries a deep tree.
  action.SetParameters(FilledConversion());
  return action;
}

MigrationManagement::Commands::ConvertLastSliceParameters FilledConvertParameters() {
  MigrationManagement::Commands::ConvertLastSliceParameters parameters(Factory());
  parameters.SetArchive(FilledArchiveDescription());
  parameters.SetVM(FilledConfiguration());
  // The setter takes an optional, so one is made empty and then given its value before it is
  // passed on.
  Core::Optional<Common::Credentials> credentials;
  credentials.Set({u"root", u"pw-r"});
  parameters.SetVMAccessCredentials(credentials);
  // Zero is passed through the setter like any other value, and the getter must give the same
  // answer after both trips.
  parameters.SetFlags(0);
  return parameters;
}

// The filled stage brings a post action that is itself held as a unit, so this row has a unit
// nested inside the data object's unit.
MigrationManagement::Commands::RemoteConvertLastSliceParameters FilledRemoteParameters() {
  MigrationManagement::Commands::RemoteConvertLastSliceParameters parameters(Factory());
  parameters.SetArchiveProtection(Protection::ArchiveProtection(true));
  parameters.SetStage(Route::Stage(true));
  return parameters;
}

// Joins three lists: the command rows, the replication rows and the rows made here.
std::vector<ObjectRow> ObjectRows() {
  std::vector<ObjectRow> rows = CommandObjectRows();
  // The returned vector is a temporary, but the range-for keeps it alive until the loop ends, so
  // its rows can be moved out.
  for (ObjectRow& row : ReplicationObjectRows()) rows.push_back(std::move(row));
  // The vector type is spelled out because a bare braced list would be an initializer_list, whose
  // elements are const: they could neither bind to ObjectRow& nor be moved from.
  for (ObjectRow& row : std::vector<ObjectRow>{
           MakeObjectRow("HRL::ZELM::ZelmActivationRequest", &FilledZelmRequest),
           MakeObjectRow("HRL::ZELM::ZelmActivationResponse", &Fresh<HRL::ZELM::ZelmActivationResponse>),
           MakeObjectRow("MigrationManagement::Commands::ArchiveDescription", &FilledArchiveDescription),
           MakeObjectRow("MigrationManagement::Commands::ConversionToVMAction", &FilledConversionAction),
           MakeObjectRow("MigrationManagement::Commands::ConvertLastSliceParameters", &FilledConvertParameters),
           MakeObjectRow("MigrationManagement::Commands::RemoteConvertLastSliceParameters", &FilledRemoteParameters),
           MakeObjectRow("MigrationManagement::Commands::ArchiveDetails", &Fresh<MigrationManagement::Commands::ArchiveDetails>),
           MakeObjectRow("MigrationManagement::Commands::RestoreDetails", &Fresh<MigrationManagement::Commands::RestoreDetails>),
           MakeObjectRow("MigrationManagement::Commands::ConvertDetails", &Fresh<MigrationManagement::Commands::ConvertDetails>),
           MakeObjectRow("MigrationManagement::Commands::ConvertLastSliceDetails",
                         &Fresh<MigrationManagement::Commands::ConvertLastSliceDetails>),
           MakeObjectRow("MigrationManagement::Commands::BackupDetails", &Fresh<MigrationManagement::Commands::BackupDetails>),
       }) {
    rows.push_back(std::move(row));
  }
  return rows;
}

// `unit` written as the data-object field "Details" of "Root" and read back by the deserializer.
std::shared_ptr<Lyx::Construction::Unit> ThroughObjectField(const std::shared_ptr<Lyx::Construction::Unit>& unit) {
  const Lyx::BaseObject object(Lyx::PlainObjectData(unit, Factory()));
  UnitPtr written;
  {
    // The root scope and then the serializer are destroyed at the end of this block, before
    // `written` is read below.
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(Factory(), written);
    Serialization::ObjectScope root(*serializer, Serialization::Key("Root", false));
    Lyx::Serialization::WriteObject(*serializer, Serialization::Key("Details", false), object);
  }
  // The deserializer gets a raw pointer into `written`. That variable is declared earlier and so
  // destroyed later, which keeps the tree alive for as long as it is read.
  std::unique_ptr<Serialization::Deserializer> deserializer =
      Lyx::Serialization::CreateDeserializer(written.get(), 0, Factory());
  // The names "Root" and "Details" must match those used for writing above.
  Serialization::DeserializationScope root(*deserializer, Serialization::Key("Root", false));
  Lyx::Serialization::BranchLoader loader;
  Lyx::Serialization::ReadObject(*deserializer, Serialization::Key("Details", false), loader);
  // The loader is local, but the shared pointer returned keeps the unit alive. A null one is
  // caught by the test's assertion.
  return loader.Root;
}

TEST_F(RoundTrip, DataObjectsComeBackWithEqualUnitsAndGetters) {
  for (const ObjectRow& row : ObjectRows()) {
    SCOPED_TRACE(row.name);
    // Both trips start from this one unit, and it is also what the copies are compared with.
    const std::shared_ptr<Lyx::Construction::Unit> unit = row.filled_unit();
    const std::shared_ptr<Lyx::Construction::Unit> bytes_copy = ThroughBytes(*unit);
    const std::shared_ptr<Lyx::Construction::Unit> field_copy = ThroughObjectField(unit);
    // These must be ASSERTs, as the copies are dereferenced next. A failure ends the whole test,
    // so the rows after it are not checked.
    ASSERT_NE(bytes_copy, nullptr);
    ASSERT_NE(field_copy, nullptr);
    // Equality is checked while the copies are untouched; the getters see them only afterwards.
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*bytes_copy, *unit));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*field_copy, *unit));
    // The getters read their own copies, so each sees the unit as filled.
    const std::string expected = row.answers(row.filled_unit());
    EXPECT_EQ(row.answers(bytes_copy), expected);
    EXPECT_EQ(row.answers(field_copy), expected);
    // "reports:\n" has 9 characters, so the text must end right after it: found at 31, the text
    // must be 40 long. A getter that reports something adds text behind it and the sizes differ.
    // If the marker were absent, npos + 9 would wrap round to 8, which matches only a text of
    // eight characters.
    EXPECT_EQ(expected.find("reports:\n") + 9, expected.size()) << "a getter reported:\n" << expected;
  }
}

}  // namespace
}  // namespace RoundTripTest
