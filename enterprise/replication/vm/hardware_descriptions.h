// The hardware descriptions of a virtual machine: its size, network adapters and disks, and the
// Azure network security group, subnet, public IP address and IP configurations an adapter uses.
//
//   VM::HardwareSettings hardware(factory);   // "MemorySize" (qword) and the rest, all "Nil"
//   VM::AzureDiskInfo disk(factory);          // "Is" = "VM::DiskInfo", then "VM::AzureDiskInfo"
//
// The classes have no accessors: their declarations fix the units other components exchange
// under these names. A derived class's unit carries its base's "Is" trait and fields first.
// Every class is registered at start-up. Objects are used by one thread at a time;
// DefaultValue from any thread.
#pragma once
#include "enterprise/common/lyx/declared_record.h"

namespace VM {

// {"AdapterType" (dword), "NetworkName", "IsConnected", "MAC", "Properties" (array)}.
class NetworkAdapter : public Lyx::DeclaredRecord<NetworkAdapter, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"DiskID", "DeleteOnTermination", "StoragePolicyID"}.
class DiskInfo : public Lyx::DeclaredRecord<DiskInfo, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"Name", "ResourceGroup"}.
class NetworkSecurityGroup : public Lyx::DeclaredRecord<NetworkSecurityGroup, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"Name", "ResourceGroup", "VirtualNetwork"}.
class Subnet : public Lyx::DeclaredRecord<Subnet, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"Name", "ResourceGroup", "IPAddress", "IPAddressVersion", "IPAllocationMethod",
// "DnsLabelPrefix"}: texts.
class PublicIPAddress : public Lyx::DeclaredRecord<PublicIPAddress, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"Name", "Primary", "SubnetInfo" (a subnet), "PublicIPAddressInfo" (a public IP address),
// "PrivateIPAddress", "PrivateIPAddressVersion", "PrivateIPAllocationMethod",
// "ApplicationGateways", "LoadBalancers", "ApplicationSecurityGroups" (arrays)}.
class IPConfiguration : public Lyx::DeclaredRecord<IPConfiguration, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// The adapter's fields, then {"NetworkSecurityGroupInfo" (a security group),
// "IPConfigurations" (array), "Primary", "DeleteWithVM"}.
class AzureNetworkAdapter : public Lyx::DeclaredRecord<AzureNetworkAdapter, NetworkAdapter> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// The disk's fields, then {"Name", "Location", "SkuName", "SkuTier", "PerformanceTier",
// "OSDisk", "DeleteWithVM"}.
class AzureDiskInfo : public Lyx::DeclaredRecord<AzureDiskInfo, DiskInfo> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"MemorySize" (qword), "ProcessorsCount", "ProcessorCores" (dwords), "NetworkAdapters"
// (array), "Version", "FlavorID", "DiskInfos" (array), "ProcessorsCountMax", "CoreThreads"
// (dwords)}.
class HardwareSettings : public Lyx::DeclaredRecord<HardwareSettings, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

}  // namespace VM
