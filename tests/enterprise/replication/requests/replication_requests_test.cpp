// The replication data classes: their declared units, the setters the replication step uses,
// the registry and the plain-types addon.
#include "enterprise/replication/requests/replication_requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_declaration_addon.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_builder_ref.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/plain_types_addon.h"
#include "enterprise/replication/options/replication_options.h"
#include "tests/support/registered_types.h"

namespace {

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

bool IsRegistered(const std::string& name) {
  return Lyx::GetRegisteredTypes().count(Lyx::MakeTypeName(name.c_str())) != 0;
}

size_t Indent(const std::string& line) { return line.find_first_not_of(' '); }

// The printout of `unit` with each direct composite field of a registered data class cut to its
// own traits: its fields are checked against that class's declared unit instead.
std::string Outline(const Lyx::View::Unit& unit) {
  std::istringstream in(Printed(unit));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += lines[i] + "\n";
    if (Indent(lines[i]) != 3 || !lines[i].ends_with("(Composite)")) continue;
    bool of_class = false;
    for (size_t j = i + 1; j < lines.size() && Indent(lines[j]) == 5 && lines[j][5] == '['; ++j) {
      constexpr std::string_view kIs = "[Is (Common::String) = ";
      const std::string trait = lines[j].substr(5);
      if (trait.starts_with(kIs) && IsRegistered(trait.substr(kIs.size(), trait.size() - kIs.size() - 1))) {
        of_class = true;
      }
    }
    if (!of_class) continue;
    size_t j = i + 1;
    for (; j < lines.size() && Indent(lines[j]) >= 5; ++j) {
      if (Indent(lines[j]) == 5 && lines[j][5] == '[') out += lines[j] + "\n";
    }
    i = j - 1;
  }
  return out;
}

// The unit the registered declaration of `name` builds.
UnitPtr Declared(const std::string& name) {
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  const auto found = types.find(Lyx::MakeTypeName(name.c_str()));
  if (found == types.end()) return nullptr;
  return found->second(Lyx::Util::MakeUnitBuilder(Factory()).BeginComposite()).End().Result();
}

struct Nested {
  const char* field;
  const char* type;
};

struct DeclaredCase {
  const char* name;
  std::function<UnitPtr()> fresh;
  Lyx::DeclarationBuilder builder;
  const Lyx::Construction::Unit* (*default_unit)();
  const char* outline;
  std::vector<Nested> nested;
};

template <typename T>
DeclaredCase Case(const char* name, const char* outline, std::vector<Nested> nested = {}) {
  return {name, [] { return T(Factory()).Copy(); }, &T::BuildSchema, &T::DefaultUnit, outline, std::move(nested)};
}

constexpr char kCredentials[] =
    "   HostCredentials (Composite)\n"
    "     [Is (Common::String) = Common::Credentials]\n"
    "     [Nil (NIL)]\n"
    "     [Version (y) = 1]\n"
    "     Password (Common::String) = \n"
    "     UserName (Common::String) = \n";
constexpr char kHardware[] =
    "   Hardware (Composite)\n"
    "     [Is (Common::String) = VM::HardwareSettings]\n"
    "     [Nil (NIL)]\n";
constexpr char kNetworkAndMode[] =
    "   NetworkName (Common::String) = \n"
    "     [Nil (NIL)]\n"
    "   ProvisioningMode (j) = 0\n"
    "     [Nil (NIL)]\n";
constexpr char kOptions[] =
    "   Options (Composite)\n"
    "     [Is (Common::String) = Configuration::Option]\n"
    "     [Is (Common::String) = Replication::Options]\n"
    "     [Nil (NIL)]\n";
constexpr char kSource[] =
    "   Source (Composite)\n"
    "     [Is (Common::String) = Replication::HostedMachine]\n"
    "     [Nil (NIL)]\n";
constexpr char kTargets[] =
    "   TargetHost (Composite)\n"
    "     [Is (Common::String) = Replication::DestinationHost]\n"
    "     [Is (Common::String) = Replication::HostParameters]\n"
    "     [Nil (NIL)]\n"
    "   TargetSettings (Composite)\n"
    "     [Is (Common::String) = Replication::DestinationSettings]\n"
    "     [Nil (NIL)]\n";
const std::vector<Nested> kMachineAndTargets = {{"Source", "Replication::HostedMachine"},
                                                {"TargetHost", "Replication::DestinationHost"},
                                                {"TargetSettings", "Replication::DestinationSettings"}};

std::string Root(const char* is) { return std::string(" Root (Composite)\n   [Is (Common::String) = ") + is + "]\n"; }

std::vector<DeclaredCase> DeclaredCases() {
  using namespace Replication;
  static const std::string file_info = Root("Replication::FileInfo") +
                                       "   Content (Blob) Size = 0\n     [Nil (NIL)]\n"
                                       "   Path (Common::String) = \n     [Nil (NIL)]\n";
  static const std::string disk_type = Root("Replication::DiskType") +
                                       "   DiskID (Common::String) = \n     [Nil (NIL)]\n"
                                       "   Type (j) = 0\n     [Nil (NIL)]\n";
  static const std::string disk_change = Root("Replication::DiskChange") +
                                         "   ChangeID (Common::String) = \n     [Nil (NIL)]\n"
                                         "   DiskID (Common::String) = \n     [Nil (NIL)]\n";
  static const std::string machine_information = Root("Replication::MachineInformation") +
                                                 "   Changes (Array)\n     [Nil (NIL)]\n"
                                                 "   ConfigFiles (Array)\n     [Nil (NIL)]\n"
                                                 "   DisksTypes (Array)\n     [Nil (NIL)]\n";
  static const std::string host_parameters = Root("Replication::HostParameters") + kCredentials +
                                             "   HostIP (Common::String) = \n     [Nil (NIL)]\n";
  static const std::string hosted_machine = Root("Replication::HostedMachine") +
                                            "   Host (Composite)\n"
                                            "     [Is (Common::String) = Replication::HostParameters]\n"
                                            "     [Nil (NIL)]\n"
                                            "   MachineID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
                                            "     [Nil (NIL)]\n";
  static const std::string destination_host = Root("Replication::DestinationHost") +
                                              "   [Is (Common::String) = Replication::HostParameters]\n" +
                                              kCredentials +
                                              "   HostID (Common::String) = \n     [Nil (NIL)]\n"
                                              "   HostIP (Common::String) = \n     [Nil (NIL)]\n";
  static const std::string destination_settings =
      Root("Replication::DestinationSettings") + kHardware + kNetworkAndMode;
  static const std::string new_destination_settings = Root("Replication::DestinationSettings") +
                                                      "   [Is (Common::String) = Replication::NewDestinationSettings]\n"
                                                      "   DataStoreName (Common::String) = \n     [Nil (NIL)]\n" +
                                                      kHardware +
                                                      "   NameTemplate (Common::String) = \n     [Nil (NIL)]\n" +
                                                      kNetworkAndMode +
                                                      "   ResourcePoolID (Common::String) = \n     [Nil (NIL)]\n";
  static const std::string existing_destination_settings =
      Root("Replication::DestinationSettings") +
      "   [Is (Common::String) = Replication::ExistingDestinationSettings]\n" + kHardware + kNetworkAndMode +
      "   TargetVmID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n     [Nil (NIL)]\n";
  static const std::string remote_transport = Root("Replication::RemoteTransportOptions") +
                                              "   ProxyServerAddress (Common::String) = \n     [Nil (NIL)]\n"
                                              "   ProxyServerPort (j) = 0\n     [Nil (NIL)]\n"
                                              "   UseCompression (b) = 0\n     [Nil (NIL)]\n";
  static const std::string replicate_configuration =
      Root("Replication::ReplicateConfiguration") + kOptions +
      "   ProxyOptions (Composite)\n"
      "     [Is (Common::String) = Replication::RemoteTransportOptions]\n"
      "     [Nil (NIL)]\n";
  static const std::string replicate_request = Root("Replication::ReplicateRequest") +
                                               "   Behavior (Composite)\n"
                                               "     [Is (Common::String) = Replication::ReplicateConfiguration]\n"
                                               "     [Nil (NIL)]\n" +
                                               kSource + kTargets;
  static const std::string fallback_configuration = Root("Replication::FallbackConfiguration") + kOptions +
                                                    "   SaveChangesToOriginalVM (b) = 0\n     [Nil (NIL)]\n";
  static const std::string fallback = Root("Replication::Fallback") + kSource + kTargets;
  static const std::string fallback_request = Root("Replication::FallbackRequest") +
                                              "   Actions (Array)\n     [Nil (NIL)]\n"
                                              "   Behavior (Composite)\n"
                                              "     [Is (Common::String) = Replication::FallbackConfiguration]\n"
                                              "     [Nil (NIL)]\n"
                                              "   OriginalLocation (b) = 0\n     [Nil (NIL)]\n";
  static const std::string failover_configuration =
      Root("Replication::FailoverConfiguration") +
      "   NetworkName (Common::String) = \n     [Nil (NIL)]\n"
      "   NewName (Common::String) = \n     [Nil (NIL)]\n"
      "   PowerOptions (Composite)\n"
      "     [Is (Common::String) = ConfigurationManagement::VMPowerManagementConfiguration]\n"
      "     [Nil (NIL)]\n"
      "     [Version (y) = 57]\n"
      "     PowerOffBeforeStart (b) = 1\n"
      "     PowerOnAfterFinish (b) = 0\n";
  static const std::string host_access = Root("Replication::HostAccess") +
                                         "   CredentialsLink (Common::String) = \n     [Nil (NIL)]\n"
                                         "   HostAddress (Common::String) = \n     [Nil (NIL)]\n"
                                         "   HostInfrastructureID (Common::String) = \n     [Nil (NIL)]\n";
  static const std::string failover_request = Root("Replication::FailoverRequest") +
                                              "   Behavior (Composite)\n"
                                              "     [Is (Common::String) = Replication::FailoverConfiguration]\n"
                                              "     [Nil (NIL)]\n" +
                                              kSource +
                                              "   SourceHostAccess (Composite)\n"
                                              "     [Is (Common::String) = Replication::HostAccess]\n"
                                              "     [Nil (NIL)]\n";
  static const std::string stop_failover_request = Root("Replication::StopFailoverRequest") +
                                                   "   Replica (Composite)\n"
                                                   "     [Is (Common::String) = Replication::HostedMachine]\n"
                                                   "     [Nil (NIL)]\n";
  static const std::string restore_configuration = Root("Replication::RestoreConfiguration") + kOptions;
  static const std::string restoration = Root("Replication::Restoration") + kSource + kTargets;
  static const std::string restore_request = Root("Replication::RestoreRequest") +
                                             "   Behavior (Composite)\n"
                                             "     [Is (Common::String) = Replication::RestoreConfiguration]\n"
                                             "     [Nil (NIL)]\n"
                                             "   LocationType (j) = 0\n     [Nil (NIL)]\n"
                                             "   RestoreAction (Composite)\n"
                                             "     [Is (Common::String) = Replication::Restoration]\n"
                                             "     [Nil (NIL)]\n"
                                             "   TargetAccess (Composite)\n"
                                             "     [Is (Common::String) = Replication::HostAccess]\n"
                                             "     [Nil (NIL)]\n";
  static const std::string vm_parameters = Root("Replication::VMParameters") +
                                           "   Machine (Composite)\n"
                                           "     [Is (Common::String) = Replication::HostedMachine]\n"
                                           "     [Nil (NIL)]\n" +
                                           kTargets;
  static const std::string mapping_subject = Root("Replication::MappingSubject") + "   VMs (Array)\n     [Nil (NIL)]\n";
  static const std::string mapped_vm = Root("Replication::MappedVM") +
                                       "   ConflictResolved (b) = 0\n     [Nil (NIL)]\n"
                                       "   Name (Common::String) = \n     [Nil (NIL)]\n"
                                       "   ReplicaID (Common::Guid) = 00000000-0000-0000-0000-000000000000\n"
                                       "     [Nil (NIL)]\n";
  static const std::string mapping_result =
      Root("Replication::MappingResult") + "   Results (Array)\n     [Nil (NIL)]\n";
  static const std::string stop_test_request = Root("Replication::StopReplicaTestRequest") + kSource;
  static const std::string replicate_response = Root("Replication::ReplicateResponse");
  static const std::string fallback_response = Root("Replication::FallbackResponse");
  static const std::string failover_response = Root("Replication::FailoverResponse");
  static const std::string stop_failover_response = Root("Replication::StopFailoverResponse");
  static const std::string restore_response = Root("Replication::RestoreResponse");
  static const std::string stop_test_response = Root("Replication::StopReplicaTestResponse");

  const std::vector<Nested> settings = {{"Hardware", "VM::HardwareSettings"}};
  return {
      Case<FileInfo>("Replication::FileInfo", file_info.c_str()),
      Case<DiskType>("Replication::DiskType", disk_type.c_str()),
      Case<DiskChange>("Replication::DiskChange", disk_change.c_str()),
      Case<MachineInformation>("Replication::MachineInformation", machine_information.c_str()),
      Case<HostParameters>("Replication::HostParameters", host_parameters.c_str()),
      Case<HostedMachine>("Replication::HostedMachine", hosted_machine.c_str(),
                          {{"Host", "Replication::HostParameters"}}),
      Case<DestinationHost>("Replication::DestinationHost", destination_host.c_str()),
      Case<DestinationSettings>("Replication::DestinationSettings", destination_settings.c_str(), settings),
      Case<NewDestinationSettings>("Replication::NewDestinationSettings", new_destination_settings.c_str(), settings),
      Case<ExistingDestinationSettings>("Replication::ExistingDestinationSettings",
                                        existing_destination_settings.c_str(), settings),
      Case<RemoteTransportOptions>("Replication::RemoteTransportOptions", remote_transport.c_str()),
      Case<ReplicateConfiguration>(
          "Replication::ReplicateConfiguration", replicate_configuration.c_str(),
          {{"Options", "Replication::Options"}, {"ProxyOptions", "Replication::RemoteTransportOptions"}}),
      Case<ReplicateRequest>("Replication::ReplicateRequest", replicate_request.c_str(),
                             {{"Source", "Replication::HostedMachine"},
                              {"TargetHost", "Replication::DestinationHost"},
                              {"TargetSettings", "Replication::DestinationSettings"},
                              {"Behavior", "Replication::ReplicateConfiguration"}}),
      Case<ReplicateResponse>("Replication::ReplicateResponse", replicate_response.c_str()),
      Case<FallbackConfiguration>("Replication::FallbackConfiguration", fallback_configuration.c_str(),
                                  {{"Options", "Replication::Options"}}),
      Case<Fallback>("Replication::Fallback", fallback.c_str(), kMachineAndTargets),
      Case<FallbackRequest>("Replication::FallbackRequest", fallback_request.c_str(),
                            {{"Behavior", "Replication::FallbackConfiguration"}}),
      Case<FallbackResponse>("Replication::FallbackResponse", fallback_response.c_str()),
      Case<FailoverConfiguration>("Replication::FailoverConfiguration", failover_configuration.c_str()),
      Case<HostAccess>("Replication::HostAccess", host_access.c_str()),
      Case<FailoverRequest>("Replication::FailoverRequest", failover_request.c_str(),
                            {{"Source", "Replication::HostedMachine"},
                             {"SourceHostAccess", "Replication::HostAccess"},
                             {"Behavior", "Replication::FailoverConfiguration"}}),
      Case<FailoverResponse>("Replication::FailoverResponse", failover_response.c_str()),
      Case<StopFailoverRequest>("Replication::StopFailoverRequest", stop_failover_request.c_str(),
                                {{"Replica", "Replication::HostedMachine"}}),
      Case<StopFailoverResponse>("Replication::StopFailoverResponse", stop_failover_response.c_str()),
      Case<RestoreConfiguration>("Replication::RestoreConfiguration", restore_configuration.c_str(),
                                 {{"Options", "Replication::Options"}}),
      Case<Restoration>("Replication::Restoration", restoration.c_str(), kMachineAndTargets),
      Case<RestoreRequest>("Replication::RestoreRequest", restore_request.c_str(),
                           {{"RestoreAction", "Replication::Restoration"},
                            {"Behavior", "Replication::RestoreConfiguration"},
                            {"TargetAccess", "Replication::HostAccess"}}),
      Case<RestoreResponse>("Replication::RestoreResponse", restore_response.c_str()),
      Case<VMParameters>("Replication::VMParameters", vm_parameters.c_str(),
                         {{"Machine", "Replication::HostedMachine"},
                          {"TargetHost", "Replication::DestinationHost"},
                          {"TargetSettings", "Replication::DestinationSettings"}}),
      Case<MappingSubject>("Replication::MappingSubject", mapping_subject.c_str()),
      Case<MappedVM>("Replication::MappedVM", mapped_vm.c_str()),
      Case<MappingResult>("Replication::MappingResult", mapping_result.c_str()),
      Case<StopReplicaTestRequest>("Replication::StopReplicaTestRequest", stop_test_request.c_str(),
                                   {{"Source", "Replication::HostedMachine"}}),
      Case<StopReplicaTestResponse>("Replication::StopReplicaTestResponse", stop_test_response.c_str()),
  };
}

TEST(ReplicationRequests, DeclaredUnitsHoldTheirTraitsFieldsAndDefaultsUnderNil) {
  const std::vector<DeclaredCase> cases = DeclaredCases();
  ASSERT_EQ(cases.size(), 34u);
  for (const DeclaredCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr unit = c.fresh();
    EXPECT_EQ(Outline(*unit), c.outline);
    // Each nested composite is its class's declared unit under one more mark, "Nil".
    for (const Nested& nested : c.nested) {
      SCOPED_TRACE(nested.field);
      UnitPtr field = Lyx::Util::Copy(Lyx::Util::GetProperty(*unit, Lyx::StaticName::Owning(nested.field)).GetValue(),
                                      Factory());
      ASSERT_TRUE(Lyx::Util::HasTrait(*field, Lyx::StaticName("Nil")));
      Lyx::Util::RemoveTrait(*field, Lyx::StaticName("Nil"));
      const UnitPtr declared = Declared(nested.type);
      ASSERT_NE(declared, nullptr);
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*field, *declared)) << Printed(*field) << "---\n" << Printed(*declared);
    }
    // The default, the registered declaration and a new object's unit are one unit.
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*c.default_unit(), *unit));
    const UnitPtr declared = Declared(c.name);
    ASSERT_NE(declared, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*declared, *unit));
  }
}

TEST(ReplicationRequests, ANewRequestHoldsTheTargetHostWithBothIsTraitsAndTheEmptyCredentialsUnit) {
  const Replication::ReplicateRequest request(Factory());
  EXPECT_EQ(Printed(Lyx::Util::GetProperty(request.Branch(), Lyx::StaticName("TargetHost")).GetValue()),
            " Root (Composite)\n"
            "   [Is (Common::String) = Replication::DestinationHost]\n"
            "   [Is (Common::String) = Replication::HostParameters]\n"
            "   [Nil (NIL)]\n"
            "   HostCredentials (Composite)\n"
            "     [Is (Common::String) = Common::Credentials]\n"
            "     [Nil (NIL)]\n"
            "     [Version (y) = 1]\n"
            "     Password (Common::String) = \n"
            "     UserName (Common::String) = \n"
            "   HostID (Common::String) = \n"
            "     [Nil (NIL)]\n"
            "   HostIP (Common::String) = \n"
            "     [Nil (NIL)]\n");
}

// The request as the replication step fills it from a plan's backup options.
TEST(ReplicationRequests, AfterTheReplicationStepsSettersOnlyThePowerManagementKeepsNil) {
  const ConfigurationManagement::BackupConfiguration backup;
  Replication::Options options(Factory());
  options.SetCbtUsage(backup.IncrementalBackup.CbtUsage);
  options.SetErrorHandling(backup.ErrorHandling.CommonErrorHandling);
  options.SetEventTrace(backup.EventTrace);
  options.SetNotification(backup.Notification);
  options.SetPrePostCommands(backup.PrePostCommands);
  options.SetRestorePriority(backup.BackupPriority);
  options.SetSimultaneousBackups(backup.SimultaneousBackups);
  options.SetSnapshotConfiguration(backup.VMBackup.Snapshot);
  Replication::ReplicateConfiguration behavior(Factory());
  behavior.SetOptions(options);
  Replication::ReplicateRequest request(Factory());
  request.SetBehavior(behavior);

  const Lyx::View::Unit& stored_behavior =
      Lyx::Util::GetProperty(request.Branch(), Lyx::StaticName("Behavior")).GetValue();
  const Lyx::View::Unit& stored = Lyx::Util::GetProperty(stored_behavior, Lyx::StaticName("Options")).GetValue();
  EXPECT_FALSE(Lyx::Util::HasTrait(stored_behavior, Lyx::StaticName("Nil")));
  EXPECT_FALSE(Lyx::Util::HasTrait(stored, Lyx::StaticName("Nil")));
  EXPECT_TRUE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(stored_behavior, Lyx::StaticName("ProxyOptions")).GetValue(),
                                  Lyx::StaticName("Nil")));
  for (const char* name : {"CbtUsage", "ErrorHandling", "EventTrace", "Notification", "PrePostCommands",
                           "RestorePriority", "SimultaneousBackups", "SnapshotConfiguration"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(stored, Lyx::StaticName::Owning(name)).GetValue(),
                                     Lyx::StaticName("Nil")));
  }
  EXPECT_EQ(Printed(Lyx::Util::GetProperty(stored, Lyx::StaticName("VMPowerManagement")).GetValue()),
            " Root (Composite)\n"
            "   [Is (Common::String) = ConfigurationManagement::VMPowerManagementConfiguration]\n"
            "   [Nil (NIL)]\n"
            "   [Version (y) = 57]\n"
            "   PowerOffBeforeStart (b) = 1\n"
            "   PowerOnAfterFinish (b) = 0\n");
  EXPECT_EQ(Printed(Lyx::Util::GetProperty(stored, Lyx::StaticName("CbtUsage")).GetValue()), " Root (j) = 1\n");
}

TEST(ReplicationRequests, AFailoverRequestDeclaresPowerOffBeforeStartUnderNil) {
  const Replication::FailoverRequest request(Factory());
  const Lyx::View::Unit& behavior = Lyx::Util::GetProperty(request.Branch(), Lyx::StaticName("Behavior")).GetValue();
  EXPECT_EQ(Printed(Lyx::Util::GetProperty(behavior, Lyx::StaticName("PowerOptions")).GetValue()),
            " Root (Composite)\n"
            "   [Is (Common::String) = ConfigurationManagement::VMPowerManagementConfiguration]\n"
            "   [Nil (NIL)]\n"
            "   [Version (y) = 57]\n"
            "   PowerOffBeforeStart (b) = 1\n"
            "   PowerOnAfterFinish (b) = 0\n");
}

TEST(ReplicationRequests, ACopyOfANewObjectKeepsEveryNilMark) {
  const Replication::ReplicateRequest request(Factory());
  const UnitPtr copy = request.Copy();
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, request.Branch()));
  EXPECT_EQ(Printed(*copy), Printed(*Declared("Replication::ReplicateRequest")));
  // Every field value of the source machine, down to the host's, still carries its mark.
  const Lyx::View::Unit& source = Lyx::Util::GetProperty(*copy, Lyx::StaticName("Source")).GetValue();
  const Lyx::View::Unit& host = Lyx::Util::GetProperty(source, Lyx::StaticName("Host")).GetValue();
  for (const char* name : {"HostIP", "HostCredentials"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(host, Lyx::StaticName::Owning(name)).GetValue(),
                                    Lyx::StaticName("Nil")));
  }
}

TEST(ReplicationRequests, AllThirtyFourAreRegisteredAndReachThePlainTypesAddon) {
  struct Receiver final : Lyx::TypeDeclarationReceiver {
    void DeclareType(const std::string& name, Lyx::DeclarationBuilder builder) override { declared[name] = builder; }
    std::map<std::string, Lyx::DeclarationBuilder> declared;
  } receiver;
  Vum::PlainTypesAddon addon;
  ASSERT_TRUE(addon.DeclareTypes(receiver).IsSuccess());
  for (const DeclaredCase& c : DeclaredCases()) {
    SCOPED_TRACE(c.name);
    TestSupport::ExpectRegistered({{c.name, c.builder}});
    EXPECT_EQ(receiver.declared[c.name], c.builder);
  }
}

TEST(ReplicationDefaultsConcurrency, SixteenFirstAskersShareOneUnitPerClass) {
  constexpr int kThreads = 16;
  const std::vector<DeclaredCase> cases = DeclaredCases();
  std::atomic<int> waiting{kThreads};
  using Seen = std::vector<const Lyx::Construction::Unit*>;
  std::vector<Seen> seen(kThreads, Seen(cases.size()));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) {
      }
      // Each thread starts at another class, so the first asker of each differs.
      for (size_t i = 0; i < cases.size(); ++i) {
        const size_t k = (i + static_cast<size_t>(t)) % cases.size();
        seen[t][k] = cases[k].default_unit();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);
  for (const Lyx::Construction::Unit* unit : seen[0]) EXPECT_NE(unit, nullptr);
}

}  // namespace
