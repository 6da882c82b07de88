// The rows of the records, results and requests of backups, validation, staging and shell
// commands, instantiated here for round_trip_objects_test.cpp.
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

// Makes the filled objects of the command classes and pairs each class name with the function that
// makes its object. A row keeps the function, not an object, so each call of its filled_unit runs
// the function again and copies the unit out of the new object. Classes with values to set use a
// function from here or from FilledObjects; the rest go through Fresh, which gives them the
// factory and nothing else. The staging request borrows its nested records from
// round_trip_test.cpp, and the staging response is written as a tree with the serializer.
// CommandObjectRows hands the list to ObjectRows in round_trip_objects_test.cpp.
NRV::OperationResult FilledResult() {
  NRV::OperationResult result(Factory());
  // The first event has both credential pairs and a property; the second leaves both pairs empty,
  // so a default nested record makes the trip beside a filled one. The two events also differ in
  // name and URI, so swapping them would change the unit.
  result.SetOperationResult(
      {{u"ArchiveCreated", {u"file:///a.tib", {u"loc", u"pw-l"}, {u"arc", u"pw-a"}, {{"Kind", u"full"}}}},
       {u"SliceCreated", {u"file:///a.tib#1", {}, {}, {{"StreamPath", u"/s/1"}}}}});
  return result;
}

// The path "/s/2" is given twice, in the event's properties and through SetStreamPath, so the
// object agrees with itself whichever of the two a getter reads.
NRV::BackupOperationResult FilledBackupResult() {
  NRV::BackupOperationResult result(Factory());
  result.SetOperationResult({{u"SliceCreated", {u"file:///b.tib", {}, {}, {{"StreamPath", u"/s/2"}}}}});
  result.SetStreamPath(u"/s/2");
  return result;
}

// The two IDs and the two credential pairs hold different values (7 and 8, alice and bob), so
// fields exchanged on the way back would change the getters' answers.
NRV::PrepareValidationArgument FilledValidationArgument() {
  NRV::PrepareValidationArgument argument(Factory());
  argument.SetPlanID(GuidNumber(7));
  argument.SetArchiveName(u"Archive 1");
  argument.SetOwnerID(GuidNumber(8));
  argument.SetLocationUri(u"file:///backups");
  argument.SetLocationCredentials({u"alice", u"pw-l"});
  argument.SetValidateLastSliceOnly(true);
  // Despite the setter's name, the value is a pair of strings shaped like the location
  // credentials, not a single ID.
  argument.SetArchiveCredentialsId({u"bob", u"pw-a"});
  return argument;
}

// Only the request that names its archive by URI is filled; the plain Request, the name-specified
// one and the Response are rows made by Fresh.
NRV::ReindexArchiveCommand::UriSpecifiedRequest FilledReindexRequest() {
  NRV::ReindexArchiveCommand::UriSpecifiedRequest request(Factory());
  request.SetArchivePassword(u"pw-r");
  request.SetLocationCredentials({u"carol", u"pw-c"});
  request.SetArchiveUri(u"file:///backups/a.tib");
  return request;
}

NRV::EjectMediaForSlices::Request FilledEjectRequest() {
  NRV::EjectMediaForSlices::Request request(Factory());
  // The second entry is an empty string, so the list must come back with two entries: dropping the
  // empty one would make the units unequal.
  request.SetSlicesUri({u"file:///a.tib", u""});
  request.SetCredentials({u"dave", u"pw-d"});
  return request;
}

// The step is filled before it is handed to the environment, so the result does not depend on
// whether the setter copies it or shares it.
Vesk::Dto::ProtectionEnvironment FilledEnvironment() {
  Vesk::Dto::ProtectionEnvironment environment(Factory());
  Vesk::Dto::StepDescription step(Factory());
  step.SetStepIndex(7);
  step.SetStepsCount(15);
  environment.SetStepDescription(step);
  return environment;
}

// Takes the step back out of an environment, so this row starts from an object that a getter
// returned (step 7 of 15) and that outlives the temporary environment it came from.
Vesk::Dto::StepDescription FilledStep() { return FilledEnvironment().GetStepDescription(); }

Shell::CommandParameters FilledShell() {
  Shell::CommandParameters parameters(Factory());
  parameters.SetCommand(u"/usr/bin/sync");
  parameters.SetArguments(u"-f /");
  parameters.SetWorkingDirectory(u"/");
  return parameters;
}

// Builds a plain plan record first and then puts it into the request. Only some of the plan's
// fields are set; the others travel with their defaults.
Staging::Request FilledStagingRequest() {
  Vesk::Dto::BackupPlan plan;
  plan.ID = GuidNumber(9);
  plan.Name = u"Nightly";
  // The target, the stage configuration, the backup options and the scheme parameters come from
  // helpers defined in round_trip_test.cpp, so a change to their filled values changes this row
  // too.
  plan.Target = Target::Set(true);
  Vesk::Dto::Stage stage;
  stage.LocationUri = u"file:///backups";
  stage.LocationCredentials = {u"erin", u"pw-e"};
  stage.Configuration = Scheme::Configuration(true);
  // A default stage follows the filled one, so the list also carries an element in which nothing
  // was set.
  plan.Route.Stages = {stage, Vesk::Dto::Stage{}};
  plan.Options.BackupOptions = Protection::Options(true);
  plan.Scheme = {4, Scheme::Parameters(3)};
  Staging::Request request(Factory());
  request.SetRunType(STAGING_RUN_TYPE_AFTER_BACKUP);
  request.SetBackupPlan(plan);
  return request;
}

// A response as the staging command gives it: two maps, the second with two entries.
Staging::Response FilledStagingResponse() {
  // Receives the tree that the serializer below builds; it is null until then.
  std::unique_ptr<Lyx::Construction::Unit> unit;
  {
    // The inner block matters: at its end the scopes close from the innermost outwards, "list"
    // before "Root", and the serializer goes last. Only then is `unit` moved into the response.
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), unit);
    Serialization::ObjectScope root(*s, Serialization::Key("Root", false));
    Serialization::ObjectScope list(*s, Serialization::Key("list", false));
    const std::vector<std::vector<std::pair<std::u16string, std::vector<uint32_t>>>> maps = {
        {{u"file:///a.tib", {3}}}, {{u"", {1, 3}}, {u"b", {}}}};
    for (const auto& map : maps) {
      // Each map becomes an "item" of the list with a "map" inside it, and each entry is in turn
      // an "item" of that map. Both scopes close at the end of the pass, so the second map stands
      // beside the first and not within it.
      Serialization::ObjectScope item(*s, Serialization::Key("item", false));
      Serialization::ObjectScope node(*s, Serialization::Key("map", false));
      for (const auto& [text, numbers] : map) {
        Serialization::ObjectScope entry(*s, Serialization::Key("item", false));
        s->Write(Serialization::Key("first", false), text);
        // The numbers sit two levels down, in "second" and then "set". For "b" the loop writes
        // nothing, but the "set" scope has still been opened and closed.
        Serialization::ObjectScope second(*s, Serialization::Key("second", false));
        Serialization::ObjectScope set(*s, Serialization::Key("set", false));
        for (uint32_t number : numbers) s->Write(Serialization::Key("item", false), number);
      }
    }
  }
  Staging::Response response(Factory());
  // No setter is used: the finished tree is added to the response's branch as the property
  // "StageResponses", and its ownership moves with it.
  Lyx::Util::AddProperty(response.Branch(), Lyx::StaticName("StageResponses"), std::move(unit), Factory());
  return response;
}

}  // namespace

// The name in a row serves only to label a failure in the test's trace. A class that gains values
// worth setting needs a function of its own here in place of Fresh.
std::vector<ObjectRow> CommandObjectRows() {
  // MakeObjectRow deduces its type from a plain function pointer, and deduction does not convert a
  // lambda. The + before the ItemInfo lambda makes that conversion, so the row would not compile
  // without it.
  return {
      MakeObjectRow("Vesk::Dto::ItemProgressKey", &FilledObjects::Key),
      MakeObjectRow("Vesk::Dto::ItemProgress", &FilledObjects::Progress),
      MakeObjectRow("Vesk::Backup::ItemInfo", +[] { return FilledObjects::Item(u"/home"); }),
      MakeObjectRow("Vesk::Backup::PersistentData", &FilledObjects::Persistent),
      MakeObjectRow("Vesk::Backup::BackupCommandDescription", &FilledObjects::Description),
      MakeObjectRow("NRV::OperationResult", &FilledResult),
      MakeObjectRow("NRV::BackupOperationResult", &FilledBackupResult),
      MakeObjectRow("NRV::PrepareValidationProxyResponse", &Fresh<NRV::PrepareValidationProxyResponse>),
      MakeObjectRow("NRV::PrepareValidationArgument", &FilledValidationArgument),
      MakeObjectRow("NRV::ReindexArchiveCommand::Request", &Fresh<NRV::ReindexArchiveCommand::Request>),
      MakeObjectRow("NRV::ReindexArchiveCommand::UriSpecifiedRequest", &FilledReindexRequest),
      MakeObjectRow("NRV::ReindexArchiveCommand::NameSpecifiedRequest",
                    &Fresh<NRV::ReindexArchiveCommand::NameSpecifiedRequest>),
      MakeObjectRow("NRV::ReindexArchiveCommand::Response", &Fresh<NRV::ReindexArchiveCommand::Response>),
      MakeObjectRow("NRV::EjectMediaForSlices::Request", &FilledEjectRequest),
      MakeObjectRow("Vesk::Dto::BackupFrameData", &Fresh<Vesk::Dto::BackupFrameData>),
      MakeObjectRow("Vesk::Dto::NextExecutionTime", &Fresh<Vesk::Dto::NextExecutionTime>),
      MakeObjectRow("Vesk::Dto::Protection", &Fresh<Vesk::Dto::Protection>),
      MakeObjectRow("Vesk::Dto::CentralizedProtection", &Fresh<Vesk::Dto::CentralizedProtection>),
      MakeObjectRow("Vesk::Dto::AutomaticDeploymentRequest", &Fresh<Vesk::Dto::AutomaticDeploymentRequest>),
      MakeObjectRow("Vesk::Dto::StepDescription", &FilledStep),
      MakeObjectRow("Vesk::Dto::ProtectionEnvironment", &FilledEnvironment),
      MakeObjectRow("Vesk::DiskPerformActivityDetails", &Fresh<Vesk::DiskPerformActivityDetails>),
      MakeObjectRow("Vesk::PersistentData", &Fresh<Vesk::PersistentData>),
      MakeObjectRow("Vesk::FileRestoreActivityDetails", &Fresh<Vesk::FileRestoreActivityDetails>),
      MakeObjectRow("Vesk::DiskRestoreActivityDetails", &Fresh<Vesk::DiskRestoreActivityDetails>),
      MakeObjectRow("Vesk::CreateQPVActivityDetails", &Fresh<Vesk::CreateQPVActivityDetails>),
      MakeObjectRow("Vesk::PartitioningActivityDetails", &Fresh<Vesk::PartitioningActivityDetails>),
      MakeObjectRow("Vesk::Dto::SpecificProtectionParameters", &Fresh<Vesk::Dto::SpecificProtectionParameters>),
      MakeObjectRow("Vesk::Dto::FactoryConfigurationParameters", &Fresh<Vesk::Dto::FactoryConfigurationParameters>),
      MakeObjectRow("Shell::CommandParameters", &FilledShell),
      MakeObjectRow("Shell::CommandResult", &Fresh<Shell::CommandResult>),
      MakeObjectRow("Staging::Request", &FilledStagingRequest),
      MakeObjectRow("Staging::Response", &FilledStagingResponse),
  };
}

}  // namespace RoundTripTest
