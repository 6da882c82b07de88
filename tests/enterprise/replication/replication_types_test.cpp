// The replication, VM, option, start-up recovery and migration command classes reach the host
// through the plain-types addon.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_declaration_addon.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_builder_ref.h"
#include "enterprise/common/vum/plain_types_addon.h"

namespace {

constexpr const char* kNames[] = {
    "Replication::FileInfo",
    "Replication::DiskType",
    "Replication::DiskChange",
    "Replication::MachineInformation",
    "Replication::HostParameters",
    "Replication::HostedMachine",
    "Replication::DestinationHost",
    "Replication::DestinationSettings",
    "Replication::NewDestinationSettings",
    "Replication::ExistingDestinationSettings",
    "Replication::RemoteTransportOptions",
    "Replication::ReplicateConfiguration",
    "Replication::ReplicateRequest",
    "Replication::ReplicateResponse",
    "Replication::FallbackConfiguration",
    "Replication::Fallback",
    "Replication::FallbackRequest",
    "Replication::FallbackResponse",
    "Replication::FailoverConfiguration",
    "Replication::HostAccess",
    "Replication::FailoverRequest",
    "Replication::FailoverResponse",
    "Replication::StopFailoverRequest",
    "Replication::StopFailoverResponse",
    "Replication::RestoreConfiguration",
    "Replication::Restoration",
    "Replication::RestoreRequest",
    "Replication::RestoreResponse",
    "Replication::VMParameters",
    "Replication::MappingSubject",
    "Replication::MappedVM",
    "Replication::MappingResult",
    "Replication::StopReplicaTestRequest",
    "Replication::StopReplicaTestResponse",
    "VM::NetworkAdapter",
    "VM::DiskInfo",
    "VM::NetworkSecurityGroup",
    "VM::Subnet",
    "VM::PublicIPAddress",
    "VM::IPConfiguration",
    "VM::AzureNetworkAdapter",
    "VM::AzureDiskInfo",
    "VM::HardwareSettings",
    "Replication::Options",
    "HRL::ZELM::ZelmActivationRequest",
    "HRL::ZELM::ZelmActivationResponse",
    "MigrationManagement::Commands::ArchiveDescription",
    "MigrationManagement::Commands::ConversionToVMAction",
    "MigrationManagement::Commands::ConvertLastSliceParameters",
    "MigrationManagement::Commands::RemoteConvertLastSliceParameters",
    "MigrationManagement::Commands::ArchiveDetails",
    "MigrationManagement::Commands::RestoreDetails",
    "MigrationManagement::Commands::ConvertDetails",
    "MigrationManagement::Commands::ConvertLastSliceDetails",
    "MigrationManagement::Commands::BackupDetails",
};

TEST(ReplicationTypes, TheFiftyFiveReachThePlainTypesAddonWithTheirRegisteredDeclarations) {
  static_assert(std::size(kNames) == 55);
  struct Receiver final : Lyx::TypeDeclarationReceiver {
    void DeclareType(const std::string& name, Lyx::DeclarationBuilder builder) override { declared[name] = builder; }
    std::map<std::string, Lyx::DeclarationBuilder> declared;
  } receiver;
  Vum::PlainTypesAddon addon;
  ASSERT_TRUE(addon.DeclareTypes(receiver).IsSuccess());
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const auto found = types.find(Lyx::MakeTypeName(name));
    ASSERT_NE(found, types.end());
    ASSERT_EQ(receiver.declared.count(name), 1u);
    EXPECT_EQ(receiver.declared[name], found->second);
    const std::unique_ptr<Lyx::Construction::Unit> declared =
        found->second(Lyx::Util::MakeUnitBuilder(Lyx::GetDefaultUnitFactory()).BeginComposite()).End().Result();
    EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*declared, Lyx::StaticName("Is"), Lyx::MakeTypeName(name)));
  }
}

}  // namespace
