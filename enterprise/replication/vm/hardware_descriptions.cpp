// The hardware descriptions of a virtual machine.
#include "enterprise/replication/vm/hardware_descriptions.h"

#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/serialize/unit_constants.h"

namespace VM {
namespace {

using Lyx::FieldDefault;
using Lyx::FieldDescription;

const Serialization::UnitConstants kUnitConstants;

// Each class has its own field names, also where another class uses the same text.

const Common::String kNetworkAdapterTag = Lyx::MakeTypeName("VM::NetworkAdapter");
const Lyx::StaticName kAdapterType("AdapterType");
const Lyx::StaticName kAdapterNetworkName("NetworkName");
const Lyx::StaticName kAdapterIsConnected("IsConnected");
const Lyx::StaticName kAdapterMac("MAC");
const Lyx::StaticName kAdapterProperties("Properties");
const FieldDescription kNetworkAdapterFields[] = {
    {&kAdapterType, FieldDefault::kDWord},       {&kAdapterNetworkName, FieldDefault::kString},
    {&kAdapterIsConnected, FieldDefault::kBool}, {&kAdapterMac, FieldDefault::kString},
    {&kAdapterProperties, FieldDefault::kArray},
};
const Lyx::RecordDescription kNetworkAdapterDescription =
    Lyx::DescribeRecord(kNetworkAdapterTag, kNetworkAdapterFields);
constinit Lyx::Util::StaticInstance kNetworkAdapterDefault(&Lyx::CreateRecordDefault<NetworkAdapter>);

const Common::String kDiskInfoTag = Lyx::MakeTypeName("VM::DiskInfo");
const Lyx::StaticName kDiskId("DiskID");
const Lyx::StaticName kDiskDeleteOnTermination("DeleteOnTermination");
const Lyx::StaticName kDiskStoragePolicyId("StoragePolicyID");
const FieldDescription kDiskInfoFields[] = {
    {&kDiskId, FieldDefault::kString},
    {&kDiskDeleteOnTermination, FieldDefault::kBool},
    {&kDiskStoragePolicyId, FieldDefault::kString},
};
const Lyx::RecordDescription kDiskInfoDescription = Lyx::DescribeRecord(kDiskInfoTag, kDiskInfoFields);
constinit Lyx::Util::StaticInstance kDiskInfoDefault(&Lyx::CreateRecordDefault<DiskInfo>);

const Common::String kSecurityGroupTag = Lyx::MakeTypeName("VM::NetworkSecurityGroup");
const Lyx::StaticName kSecurityGroupName("Name");
const Lyx::StaticName kSecurityGroupResourceGroup("ResourceGroup");
const FieldDescription kSecurityGroupFields[] = {
    {&kSecurityGroupName, FieldDefault::kString},
    {&kSecurityGroupResourceGroup, FieldDefault::kString},
};
const Lyx::RecordDescription kSecurityGroupDescription = Lyx::DescribeRecord(kSecurityGroupTag, kSecurityGroupFields);
constinit Lyx::Util::StaticInstance kSecurityGroupDefault(&Lyx::CreateRecordDefault<NetworkSecurityGroup>);

const Common::String kSubnetTag = Lyx::MakeTypeName("VM::Subnet");
const Lyx::StaticName kSubnetName("Name");
const Lyx::StaticName kSubnetResourceGroup("ResourceGroup");
const Lyx::StaticName kSubnetVirtualNetwork("VirtualNetwork");
const FieldDescription kSubnetFields[] = {
    {&kSubnetName, FieldDefault::kString},
    {&kSubnetResourceGroup, FieldDefault::kString},
    {&kSubnetVirtualNetwork, FieldDefault::kString},
};
const Lyx::RecordDescription kSubnetDescription = Lyx::DescribeRecord(kSubnetTag, kSubnetFields);
constinit Lyx::Util::StaticInstance kSubnetDefault(&Lyx::CreateRecordDefault<Subnet>);

const Common::String kPublicAddressTag = Lyx::MakeTypeName("VM::PublicIPAddress");
const Lyx::StaticName kPublicName("Name");
const Lyx::StaticName kPublicResourceGroup("ResourceGroup");
const Lyx::StaticName kPublicIpAddress("IPAddress");
const Lyx::StaticName kPublicIpAddressVersion("IPAddressVersion");
const Lyx::StaticName kPublicIpAllocationMethod("IPAllocationMethod");
const Lyx::StaticName kPublicDnsLabelPrefix("DnsLabelPrefix");
const FieldDescription kPublicAddressFields[] = {
    {&kPublicName, FieldDefault::kString},
    {&kPublicResourceGroup, FieldDefault::kString},
    {&kPublicIpAddress, FieldDefault::kString},
    {&kPublicIpAddressVersion, FieldDefault::kString},
    {&kPublicIpAllocationMethod, FieldDefault::kString},
    {&kPublicDnsLabelPrefix, FieldDefault::kString},
};
const Lyx::RecordDescription kPublicAddressDescription = Lyx::DescribeRecord(kPublicAddressTag, kPublicAddressFields);
constinit Lyx::Util::StaticInstance kPublicAddressDefault(&Lyx::CreateRecordDefault<PublicIPAddress>);

const Common::String kIpConfigurationTag = Lyx::MakeTypeName("VM::IPConfiguration");
const Lyx::StaticName kIpName("Name");
const Lyx::StaticName kIpPrimary("Primary");
const Lyx::StaticName kIpSubnetInfo("SubnetInfo");
const Lyx::StaticName kIpPublicAddressInfo("PublicIPAddressInfo");
const Lyx::StaticName kIpPrivateAddress("PrivateIPAddress");
const Lyx::StaticName kIpPrivateAddressVersion("PrivateIPAddressVersion");
const Lyx::StaticName kIpPrivateAllocationMethod("PrivateIPAllocationMethod");
const Lyx::StaticName kIpApplicationGateways("ApplicationGateways");
const Lyx::StaticName kIpLoadBalancers("LoadBalancers");
const Lyx::StaticName kIpApplicationSecurityGroups("ApplicationSecurityGroups");
const FieldDescription kIpConfigurationFields[] = {
    {&kIpName, FieldDefault::kString},
    {&kIpPrimary, FieldDefault::kBool},
    {&kIpSubnetInfo, FieldDefault::kRecord, nullptr, 0, &Subnet::BuildSchema},
    {&kIpPublicAddressInfo, FieldDefault::kRecord, nullptr, 0, &PublicIPAddress::BuildSchema},
    {&kIpPrivateAddress, FieldDefault::kString},
    {&kIpPrivateAddressVersion, FieldDefault::kString},
    {&kIpPrivateAllocationMethod, FieldDefault::kString},
    {&kIpApplicationGateways, FieldDefault::kArray},
    {&kIpLoadBalancers, FieldDefault::kArray},
    {&kIpApplicationSecurityGroups, FieldDefault::kArray},
};
const Lyx::RecordDescription kIpConfigurationDescription =
    Lyx::DescribeRecord(kIpConfigurationTag, kIpConfigurationFields);
constinit Lyx::Util::StaticInstance kIpConfigurationDefault(&Lyx::CreateRecordDefault<IPConfiguration>);

const Common::String kAzureAdapterTag = Lyx::MakeTypeName("VM::AzureNetworkAdapter");
const Lyx::StaticName kAzureSecurityGroupInfo("NetworkSecurityGroupInfo");
const Lyx::StaticName kAzureIpConfigurations("IPConfigurations");
const Lyx::StaticName kAzureAdapterPrimary("Primary");
const Lyx::StaticName kAzureAdapterDeleteWithVm("DeleteWithVM");
const FieldDescription kAzureAdapterFields[] = {
    {&kAzureSecurityGroupInfo, FieldDefault::kRecord, nullptr, 0, &NetworkSecurityGroup::BuildSchema},
    {&kAzureIpConfigurations, FieldDefault::kArray},
    {&kAzureAdapterPrimary, FieldDefault::kBool},
    {&kAzureAdapterDeleteWithVm, FieldDefault::kBool},
};
const Lyx::RecordDescription kAzureAdapterDescription = Lyx::DescribeRecord(kAzureAdapterTag, kAzureAdapterFields);
constinit Lyx::Util::StaticInstance kAzureAdapterDefault(&Lyx::CreateRecordDefault<AzureNetworkAdapter>);

const Common::String kAzureDiskTag = Lyx::MakeTypeName("VM::AzureDiskInfo");
const Lyx::StaticName kAzureDiskName("Name");
const Lyx::StaticName kAzureDiskLocation("Location");
const Lyx::StaticName kAzureDiskSkuName("SkuName");
const Lyx::StaticName kAzureDiskSkuTier("SkuTier");
const Lyx::StaticName kAzureDiskPerformanceTier("PerformanceTier");
const Lyx::StaticName kAzureDiskOsDisk("OSDisk");
const Lyx::StaticName kAzureDiskDeleteWithVm("DeleteWithVM");
const FieldDescription kAzureDiskFields[] = {
    {&kAzureDiskName, FieldDefault::kString},
    {&kAzureDiskLocation, FieldDefault::kString},
    {&kAzureDiskSkuName, FieldDefault::kString},
    {&kAzureDiskSkuTier, FieldDefault::kString},
    {&kAzureDiskPerformanceTier, FieldDefault::kString},
    {&kAzureDiskOsDisk, FieldDefault::kBool},
    {&kAzureDiskDeleteWithVm, FieldDefault::kBool},
};
const Lyx::RecordDescription kAzureDiskDescription = Lyx::DescribeRecord(kAzureDiskTag, kAzureDiskFields);
constinit Lyx::Util::StaticInstance kAzureDiskDefault(&Lyx::CreateRecordDefault<AzureDiskInfo>);

const Common::String kHardwareTag = Lyx::MakeTypeName("VM::HardwareSettings");
const Lyx::StaticName kMemorySize("MemorySize");
const Lyx::StaticName kProcessorsCount("ProcessorsCount");
const Lyx::StaticName kProcessorCores("ProcessorCores");
const Lyx::StaticName kNetworkAdapters("NetworkAdapters");
const Lyx::StaticName kVersion("Version");
const Lyx::StaticName kFlavorId("FlavorID");
const Lyx::StaticName kDiskInfos("DiskInfos");
const Lyx::StaticName kProcessorsCountMax("ProcessorsCountMax");
const Lyx::StaticName kCoreThreads("CoreThreads");
const FieldDescription kHardwareFields[] = {
    {&kMemorySize, FieldDefault::kQWord},
    {&kProcessorsCount, FieldDefault::kDWord},
    {&kProcessorCores, FieldDefault::kDWord},
    {&kNetworkAdapters, FieldDefault::kArray},
    {&kVersion, FieldDefault::kString},
    {&kFlavorId, FieldDefault::kString},
    {&kDiskInfos, FieldDefault::kArray},
    {&kProcessorsCountMax, FieldDefault::kDWord},
    {&kCoreThreads, FieldDefault::kDWord},
};
const Lyx::RecordDescription kHardwareDescription = Lyx::DescribeRecord(kHardwareTag, kHardwareFields);
constinit Lyx::Util::StaticInstance kHardwareDefault(&Lyx::CreateRecordDefault<HardwareSettings>);

const bool kRegistered = [] {
  Lyx::RegisterType(kNetworkAdapterTag, &NetworkAdapter::BuildSchema);
  Lyx::RegisterType(kDiskInfoTag, &DiskInfo::BuildSchema);
  Lyx::RegisterType(kSecurityGroupTag, &NetworkSecurityGroup::BuildSchema);
  Lyx::RegisterType(kSubnetTag, &Subnet::BuildSchema);
  Lyx::RegisterType(kPublicAddressTag, &PublicIPAddress::BuildSchema);
  Lyx::RegisterType(kIpConfigurationTag, &IPConfiguration::BuildSchema);
  Lyx::RegisterType(kAzureAdapterTag, &AzureNetworkAdapter::BuildSchema);
  Lyx::RegisterType(kAzureDiskTag, &AzureDiskInfo::BuildSchema);
  Lyx::RegisterType(kHardwareTag, &HardwareSettings::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(NetworkAdapter, kNetworkAdapterDescription, kNetworkAdapterDefault)
LYX_DECLARED_RECORD_STATICS(DiskInfo, kDiskInfoDescription, kDiskInfoDefault)
LYX_DECLARED_RECORD_STATICS(NetworkSecurityGroup, kSecurityGroupDescription, kSecurityGroupDefault)
LYX_DECLARED_RECORD_STATICS(Subnet, kSubnetDescription, kSubnetDefault)
LYX_DECLARED_RECORD_STATICS(PublicIPAddress, kPublicAddressDescription, kPublicAddressDefault)
LYX_DECLARED_RECORD_STATICS(IPConfiguration, kIpConfigurationDescription, kIpConfigurationDefault)
LYX_DECLARED_RECORD_STATICS(AzureNetworkAdapter, kAzureAdapterDescription, kAzureAdapterDefault)
LYX_DECLARED_RECORD_STATICS(AzureDiskInfo, kAzureDiskDescription, kAzureDiskDefault)
LYX_DECLARED_RECORD_STATICS(HardwareSettings, kHardwareDescription, kHardwareDefault)

}  // namespace VM
