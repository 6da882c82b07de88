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
#include "tests/enterprise/managers/vesk/backupers/backup_command/filled_objects.h"
#include "tests/enterprise/serialize/obscurer_test_settings.h"

namespace RoundTripTest {
namespace {

// A data class's row: a filled object and its getters' answers as text.
struct ObjectRow {
  const char* name;
  std::function<std::shared_ptr<Lyx::Construction::Unit>()> filled_unit;
  std::function<std::string(const std::shared_ptr<Lyx::Construction::Unit>&)> answers;
};

template <typename T>
ObjectRow MakeObjectRow(const char* name, T (*fill)()) {
  return {name, [fill] { return std::shared_ptr<Lyx::Construction::Unit>(fill().Copy()); },
          [](const std::shared_ptr<Lyx::Construction::Unit>& root) { return DataObjectRows::ViewAnswers<T>(root); }};
}

NRV::OperationResult FilledResult() {
  NRV::OperationResult result(Factory());
  result.SetOperationResult(
      {{u"ArchiveCreated", {u"file:///a.tib", {u"loc", u"pw-l"}, {u"arc", u"pw-a"}, {{"Kind", u"full"}}}},
       {u"SliceCreated", {u"file:///a.tib#1", {}, {}, {{"StreamPath", u"/s/1"}}}}});
  return result;
}

NRV::BackupOperationResult FilledBackupResult() {
  NRV::BackupOperationResult result(Factory());
  result.SetOperationResult({{u"SliceCreated", {u"file:///b.tib", {}, {}, {{"StreamPath", u"/s/2"}}}}});
  result.SetStreamPath(u"/s/2");
  return result;
}

NRV::PrepareValidationArgument FilledValidationArgument() {
  NRV::PrepareValidationArgument argument(Factory());
  argument.SetPlanID(GuidNumber(7));
  argument.SetArchiveName(u"Archive 1");
  argument.SetOwnerID(GuidNumber(8));
  argument.SetLocationUri(u"file:///backups");
  argument.SetLocationCredentials({u"alice", u"pw-l"});
  argument.SetValidateLastSliceOnly(true);
  argument.SetArchiveCredentialsId({u"bob", u"pw-a"});
  return argument;
}

NRV::ReindexArchiveCommand::UriSpecifiedRequest FilledReindexRequest() {
  NRV::ReindexArchiveCommand::UriSpecifiedRequest request(Factory());
  request.SetArchivePassword(u"pw-r");
  request.SetLocationCredentials({u"carol", u"pw-c"});
  request.SetArchiveUri(u"file:///backups/a.tib");
  return request;
}

NRV::EjectMediaForSlices::Request FilledEjectRequest() {
  NRV::EjectMediaForSlices::Request request(Factory());
  request.SetSlicesUri({u"file:///a.tib", u""});
  request.SetCredentials({u"dave", u"pw-d"});
  return request;
}

Vesk::Dto::ProtectionEnvironment FilledEnvironment() {
  Vesk::Dto::ProtectionEnvironment environment(Factory());
  Vesk::Dto::StepDescription step(Factory());
  step.SetStepIndex(7);
  step.SetStepsCount(15);
  environment.SetStepDescription(step);
  return environment;
}

Vesk::Dto::StepDescription FilledStep() { return FilledEnvironment().GetStepDescription(); }

Shell::CommandParameters FilledShell() {
  Shell::CommandParameters parameters(Factory());
  parameters.SetCommand(u"/usr/bin/sync");
  parameters.SetArguments(u"-f /");
  parameters.SetWorkingDirectory(u"/");
  return parameters;
}

Staging::Request FilledStagingRequest() {
  Vesk::Dto::BackupPlan plan;
  plan.ID = GuidNumber(9);
  plan.Name = u"Nightly";
  plan.Target = Target::Set(true);
  Vesk::Dto::Stage stage;
  stage.LocationUri = u"file:///backups";
  stage.LocationCredentials = {u"erin", u"pw-e"};
  stage.Configuration = Scheme::Configuration(true);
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
  std::unique_ptr<Lyx::Construction::Unit> unit;
  {
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), unit);
    Serialization::ObjectScope root(*s, Serialization::Key("Root", false));
    Serialization::ObjectScope list(*s, Serialization::Key("list", false));
    const std::vector<std::vector<std::pair<std::u16string, std::vector<uint32_t>>>> maps = {
        {{u"file:///a.tib", {3}}}, {{u"", {1, 3}}, {u"b", {}}}};
    for (const auto& map : maps) {
      Serialization::ObjectScope item(*s, Serialization::Key("item", false));
      Serialization::ObjectScope node(*s, Serialization::Key("map", false));
      for (const auto& [text, numbers] : map) {
        Serialization::ObjectScope entry(*s, Serialization::Key("item", false));
        s->Write(Serialization::Key("first", false), text);
        Serialization::ObjectScope second(*s, Serialization::Key("second", false));
        Serialization::ObjectScope set(*s, Serialization::Key("set", false));
        for (uint32_t number : numbers) s->Write(Serialization::Key("item", false), number);
      }
    }
  }
  Staging::Response response(Factory());
  Lyx::Util::AddProperty(response.Branch(), Lyx::StaticName("StageResponses"), std::move(unit), Factory());
  return response;
}

// A new object of a class without setters.
template <typename T>
T Fresh() {
  return T(Factory());
}

Replication::HostParameters FilledHostParameters() {
  Replication::HostParameters parameters(Factory());
  parameters.SetHostIP(u"10.0.0.5");
  parameters.SetHostCredentials({u"root", u"pw-h"});
  return parameters;
}

Replication::HostedMachine FilledMachine() {
  Replication::HostedMachine machine(Factory());
  machine.SetMachineID(GuidNumber(9));
  return machine;
}

// The target host as the replication step makes it: a copy of host parameters, with its ID.
Replication::DestinationHost FilledDestinationHost() {
  Replication::DestinationHost host(
      Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(FilledHostParameters().Copy()), Factory()));
  host.SetHostID(u"host-9");
  return host;
}

Replication::Options FilledOptions() {
  ConfigurationManagement::BackupConfiguration backup = Protection::Options(true);
  Replication::Options options(Factory());
  options.SetCbtUsage(backup.IncrementalBackup.CbtUsage);
  options.SetErrorHandling(backup.ErrorHandling.CommonErrorHandling);
  options.SetEventTrace(backup.EventTrace);
  options.SetNotification(backup.Notification);
  options.SetPrePostCommands(backup.PrePostCommands);
  options.SetRestorePriority(backup.BackupPriority);
  options.SetSimultaneousBackups(backup.SimultaneousBackups);
  options.SetSnapshotConfiguration(backup.VMBackup.Snapshot);
  return options;
}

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
  action.SetParameters(FilledConversion());
  return action;
}

MigrationManagement::Commands::ConvertLastSliceParameters FilledConvertParameters() {
  MigrationManagement::Commands::ConvertLastSliceParameters parameters(Factory());
  parameters.SetArchive(FilledArchiveDescription());
  parameters.SetVM(FilledConfiguration());
  Core::Optional<Common::Credentials> credentials;
  credentials.Set({u"root", u"pw-r"});
  parameters.SetVMAccessCredentials(credentials);
  parameters.SetFlags(0);
  return parameters;
}

MigrationManagement::Commands::RemoteConvertLastSliceParameters FilledRemoteParameters() {
  MigrationManagement::Commands::RemoteConvertLastSliceParameters parameters(Factory());
  parameters.SetArchiveProtection(Protection::ArchiveProtection(true));
  parameters.SetStage(Route::Stage(true));
  return parameters;
}

// The behaviour as the replication step fills it, from a plan's backup options.
Replication::ReplicateConfiguration FilledReplicateConfiguration() {
  Replication::ReplicateConfiguration behavior(Factory());
  behavior.SetOptions(FilledOptions());
  return behavior;
}

Replication::ReplicateRequest FilledReplicateRequest() {
  Replication::ReplicateRequest request(Factory());
  request.SetSource(FilledMachine());
  request.SetTargetHost(FilledDestinationHost());
  request.SetTargetSettings(Replication::NewDestinationSettings(Factory()));
  request.SetBehavior(FilledReplicateConfiguration());
  return request;
}

Replication::ProtectionParameters FilledReplicationParameters() {
  Replication::ProtectionParameters parameters(Factory());
  (void)parameters.GetBackupType();
  (void)parameters.GetTargetSettings();
  return parameters;
}

std::vector<ObjectRow> ObjectRows() {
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
      MakeObjectRow("Replication::FileInfo", &Fresh<Replication::FileInfo>),
      MakeObjectRow("Replication::DiskType", &Fresh<Replication::DiskType>),
      MakeObjectRow("Replication::DiskChange", &Fresh<Replication::DiskChange>),
      MakeObjectRow("Replication::MachineInformation", &Fresh<Replication::MachineInformation>),
      MakeObjectRow("Replication::HostParameters", &FilledHostParameters),
      MakeObjectRow("Replication::HostedMachine", &FilledMachine),
      MakeObjectRow("Replication::DestinationHost", &FilledDestinationHost),
      MakeObjectRow("Replication::DestinationSettings", &Fresh<Replication::DestinationSettings>),
      MakeObjectRow("Replication::NewDestinationSettings", &Fresh<Replication::NewDestinationSettings>),
      MakeObjectRow("Replication::ExistingDestinationSettings", &Fresh<Replication::ExistingDestinationSettings>),
      MakeObjectRow("Replication::RemoteTransportOptions", &Fresh<Replication::RemoteTransportOptions>),
      MakeObjectRow("Replication::ReplicateConfiguration", &FilledReplicateConfiguration),
      MakeObjectRow("Replication::ReplicateRequest", &FilledReplicateRequest),
      MakeObjectRow("Replication::ReplicateResponse", &Fresh<Replication::ReplicateResponse>),
      MakeObjectRow("Replication::FallbackConfiguration", &Fresh<Replication::FallbackConfiguration>),
      MakeObjectRow("Replication::Fallback", &Fresh<Replication::Fallback>),
      MakeObjectRow("Replication::FallbackRequest", &Fresh<Replication::FallbackRequest>),
      MakeObjectRow("Replication::FallbackResponse", &Fresh<Replication::FallbackResponse>),
      MakeObjectRow("Replication::FailoverConfiguration", &Fresh<Replication::FailoverConfiguration>),
      MakeObjectRow("Replication::HostAccess", &Fresh<Replication::HostAccess>),
      MakeObjectRow("Replication::FailoverRequest", &Fresh<Replication::FailoverRequest>),
      MakeObjectRow("Replication::FailoverResponse", &Fresh<Replication::FailoverResponse>),
      MakeObjectRow("Replication::StopFailoverRequest", &Fresh<Replication::StopFailoverRequest>),
      MakeObjectRow("Replication::StopFailoverResponse", &Fresh<Replication::StopFailoverResponse>),
      MakeObjectRow("Replication::RestoreConfiguration", &Fresh<Replication::RestoreConfiguration>),
      MakeObjectRow("Replication::Restoration", &Fresh<Replication::Restoration>),
      MakeObjectRow("Replication::RestoreRequest", &Fresh<Replication::RestoreRequest>),
      MakeObjectRow("Replication::RestoreResponse", &Fresh<Replication::RestoreResponse>),
      MakeObjectRow("Replication::VMParameters", &Fresh<Replication::VMParameters>),
      MakeObjectRow("Replication::MappingSubject", &Fresh<Replication::MappingSubject>),
      MakeObjectRow("Replication::MappedVM", &Fresh<Replication::MappedVM>),
      MakeObjectRow("Replication::MappingResult", &Fresh<Replication::MappingResult>),
      MakeObjectRow("Replication::StopReplicaTestRequest", &Fresh<Replication::StopReplicaTestRequest>),
      MakeObjectRow("Replication::StopReplicaTestResponse", &Fresh<Replication::StopReplicaTestResponse>),
      MakeObjectRow("Replication::ProtectionParameters", &FilledReplicationParameters),
      MakeObjectRow("VM::NetworkAdapter", &Fresh<VM::NetworkAdapter>),
      MakeObjectRow("VM::DiskInfo", &Fresh<VM::DiskInfo>),
      MakeObjectRow("VM::NetworkSecurityGroup", &Fresh<VM::NetworkSecurityGroup>),
      MakeObjectRow("VM::Subnet", &Fresh<VM::Subnet>),
      MakeObjectRow("VM::PublicIPAddress", &Fresh<VM::PublicIPAddress>),
      MakeObjectRow("VM::IPConfiguration", &Fresh<VM::IPConfiguration>),
      MakeObjectRow("VM::AzureNetworkAdapter", &Fresh<VM::AzureNetworkAdapter>),
      MakeObjectRow("VM::AzureDiskInfo", &Fresh<VM::AzureDiskInfo>),
      MakeObjectRow("VM::HardwareSettings", &Fresh<VM::HardwareSettings>),
      MakeObjectRow("Replication::Options", &FilledOptions),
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
  };
}

// `unit` written as the data-object field "Details" of "Root" and read back by the deserializer.
std::shared_ptr<Lyx::Construction::Unit> ThroughObjectField(const std::shared_ptr<Lyx::Construction::Unit>& unit) {
  const Lyx::BaseObject object(Lyx::PlainObjectData(unit, Factory()));
  UnitPtr written;
  {
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(Factory(), written);
    Serialization::ObjectScope root(*serializer, Serialization::Key("Root", false));
    Lyx::Serialization::WriteObject(*serializer, Serialization::Key("Details", false), object);
  }
  std::unique_ptr<Serialization::Deserializer> deserializer =
      Lyx::Serialization::CreateDeserializer(written.get(), 0, Factory());
  Serialization::DeserializationScope root(*deserializer, Serialization::Key("Root", false));
  Lyx::Serialization::BranchLoader loader;
  Lyx::Serialization::ReadObject(*deserializer, Serialization::Key("Details", false), loader);
  return loader.Root;
}

TEST_F(RoundTrip, DataObjectsComeBackWithEqualUnitsAndGetters) {
  for (const ObjectRow& row : ObjectRows()) {
    SCOPED_TRACE(row.name);
    const std::shared_ptr<Lyx::Construction::Unit> unit = row.filled_unit();
    const std::shared_ptr<Lyx::Construction::Unit> bytes_copy = ThroughBytes(*unit);
    const std::shared_ptr<Lyx::Construction::Unit> field_copy = ThroughObjectField(unit);
    ASSERT_NE(bytes_copy, nullptr);
    ASSERT_NE(field_copy, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*bytes_copy, *unit));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*field_copy, *unit));
    // The getters read their own copies, so each sees the unit as filled.
    const std::string expected = row.answers(row.filled_unit());
    EXPECT_EQ(row.answers(bytes_copy), expected);
    EXPECT_EQ(row.answers(field_copy), expected);
    EXPECT_EQ(expected.find("reports:\n") + 9, expected.size()) << "a getter reported:\n" << expected;
  }
}

}  // namespace
}  // namespace RoundTripTest
