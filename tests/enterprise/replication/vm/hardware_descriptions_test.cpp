// The nine VM hardware description classes: their declared units, registration and defaults.
#include "enterprise/replication/vm/hardware_descriptions.h"

#include <gtest/gtest.h>

#include "tests/support/declared_unit_table.h"

namespace {

using TestSupport::Declared;
using TestSupport::DeclaredUnit;

const DeclaredUnit kUnits[] = {
    Declared<VM::NetworkAdapter>("VM::NetworkAdapter",
                                 " Root (Composite)\n"
                                 "   [Is (Common::String) = VM::NetworkAdapter]\n"
                                 "   AdapterType (j) = 0\n"
                                 "     [Nil (NIL)]\n"
                                 "   IsConnected (b) = 0\n"
                                 "     [Nil (NIL)]\n"
                                 "   MAC (Common::String) = \n"
                                 "     [Nil (NIL)]\n"
                                 "   NetworkName (Common::String) = \n"
                                 "     [Nil (NIL)]\n"
                                 "   Properties (Array)\n"
                                 "     [Nil (NIL)]\n"),
    Declared<VM::DiskInfo>("VM::DiskInfo",
                           " Root (Composite)\n"
                           "   [Is (Common::String) = VM::DiskInfo]\n"
                           "   DeleteOnTermination (b) = 0\n"
                           "     [Nil (NIL)]\n"
                           "   DiskID (Common::String) = \n"
                           "     [Nil (NIL)]\n"
                           "   StoragePolicyID (Common::String) = \n"
                           "     [Nil (NIL)]\n"),
    Declared<VM::NetworkSecurityGroup>("VM::NetworkSecurityGroup",
                                       " Root (Composite)\n"
                                       "   [Is (Common::String) = VM::NetworkSecurityGroup]\n"
                                       "   Name (Common::String) = \n"
                                       "     [Nil (NIL)]\n"
                                       "   ResourceGroup (Common::String) = \n"
                                       "     [Nil (NIL)]\n"),
    Declared<VM::Subnet>("VM::Subnet",
                         " Root (Composite)\n"
                         "   [Is (Common::String) = VM::Subnet]\n"
                         "   Name (Common::String) = \n"
                         "     [Nil (NIL)]\n"
                         "   ResourceGroup (Common::String) = \n"
                         "     [Nil (NIL)]\n"
                         "   VirtualNetwork (Common::String) = \n"
                         "     [Nil (NIL)]\n"),
    Declared<VM::PublicIPAddress>("VM::PublicIPAddress",
                                  " Root (Composite)\n"
                                  "   [Is (Common::String) = VM::PublicIPAddress]\n"
                                  "   DnsLabelPrefix (Common::String) = \n"
                                  "     [Nil (NIL)]\n"
                                  "   IPAddress (Common::String) = \n"
                                  "     [Nil (NIL)]\n"
                                  "   IPAddressVersion (Common::String) = \n"
                                  "     [Nil (NIL)]\n"
                                  "   IPAllocationMethod (Common::String) = \n"
                                  "     [Nil (NIL)]\n"
                                  "   Name (Common::String) = \n"
                                  "     [Nil (NIL)]\n"
                                  "   ResourceGroup (Common::String) = \n"
                                  "     [Nil (NIL)]\n"),
    Declared<VM::IPConfiguration>("VM::IPConfiguration",
                                  " Root (Composite)\n"
                                  "   [Is (Common::String) = VM::IPConfiguration]\n"
                                  "   ApplicationGateways (Array)\n"
                                  "     [Nil (NIL)]\n"
                                  "   ApplicationSecurityGroups (Array)\n"
                                  "     [Nil (NIL)]\n"
                                  "   LoadBalancers (Array)\n"
                                  "     [Nil (NIL)]\n"
                                  "   Name (Common::String) = \n"
                                  "     [Nil (NIL)]\n"
                                  "   Primary (b) = 0\n"
                                  "     [Nil (NIL)]\n"
                                  "   PrivateIPAddress (Common::String) = \n"
                                  "     [Nil (NIL)]\n"
                                  "   PrivateIPAddressVersion (Common::String) = \n"
                                  "     [Nil (NIL)]\n"
                                  "   PrivateIPAllocationMethod (Common::String) = \n"
                                  "     [Nil (NIL)]\n"
                                  "   PublicIPAddressInfo (Composite)\n"
                                  "     [Is (Common::String) = VM::PublicIPAddress]\n"
                                  "     [Nil (NIL)]\n"
                                  "     DnsLabelPrefix (Common::String) = \n"
                                  "       [Nil (NIL)]\n"
                                  "     IPAddress (Common::String) = \n"
                                  "       [Nil (NIL)]\n"
                                  "     IPAddressVersion (Common::String) = \n"
                                  "       [Nil (NIL)]\n"
                                  "     IPAllocationMethod (Common::String) = \n"
                                  "       [Nil (NIL)]\n"
                                  "     Name (Common::String) = \n"
                                  "       [Nil (NIL)]\n"
                                  "     ResourceGroup (Common::String) = \n"
                                  "       [Nil (NIL)]\n"
                                  "   SubnetInfo (Composite)\n"
                                  "     [Is (Common::String) = VM::Subnet]\n"
                                  "     [Nil (NIL)]\n"
                                  "     Name (Common::String) = \n"
                                  "       [Nil (NIL)]\n"
                                  "     ResourceGroup (Common::String) = \n"
                                  "       [Nil (NIL)]\n"
                                  "     VirtualNetwork (Common::String) = \n"
                                  "       [Nil (NIL)]\n"),
    // Two "Is" traits and nine fields, the adapter's five among them.
    Declared<VM::AzureNetworkAdapter>("VM::AzureNetworkAdapter",
                                      " Root (Composite)\n"
                                      "   [Is (Common::String) = VM::AzureNetworkAdapter]\n"
                                      "   [Is (Common::String) = VM::NetworkAdapter]\n"
                                      "   AdapterType (j) = 0\n"
                                      "     [Nil (NIL)]\n"
                                      "   DeleteWithVM (b) = 0\n"
                                      "     [Nil (NIL)]\n"
                                      "   IPConfigurations (Array)\n"
                                      "     [Nil (NIL)]\n"
                                      "   IsConnected (b) = 0\n"
                                      "     [Nil (NIL)]\n"
                                      "   MAC (Common::String) = \n"
                                      "     [Nil (NIL)]\n"
                                      "   NetworkName (Common::String) = \n"
                                      "     [Nil (NIL)]\n"
                                      "   NetworkSecurityGroupInfo (Composite)\n"
                                      "     [Is (Common::String) = VM::NetworkSecurityGroup]\n"
                                      "     [Nil (NIL)]\n"
                                      "     Name (Common::String) = \n"
                                      "       [Nil (NIL)]\n"
                                      "     ResourceGroup (Common::String) = \n"
                                      "       [Nil (NIL)]\n"
                                      "   Primary (b) = 0\n"
                                      "     [Nil (NIL)]\n"
                                      "   Properties (Array)\n"
                                      "     [Nil (NIL)]\n"),
    // Two "Is" traits and ten fields.
    Declared<VM::AzureDiskInfo>("VM::AzureDiskInfo",
                                " Root (Composite)\n"
                                "   [Is (Common::String) = VM::AzureDiskInfo]\n"
                                "   [Is (Common::String) = VM::DiskInfo]\n"
                                "   DeleteOnTermination (b) = 0\n"
                                "     [Nil (NIL)]\n"
                                "   DeleteWithVM (b) = 0\n"
                                "     [Nil (NIL)]\n"
                                "   DiskID (Common::String) = \n"
                                "     [Nil (NIL)]\n"
                                "   Location (Common::String) = \n"
                                "     [Nil (NIL)]\n"
                                "   Name (Common::String) = \n"
                                "     [Nil (NIL)]\n"
                                "   OSDisk (b) = 0\n"
                                "     [Nil (NIL)]\n"
                                "   PerformanceTier (Common::String) = \n"
                                "     [Nil (NIL)]\n"
                                "   SkuName (Common::String) = \n"
                                "     [Nil (NIL)]\n"
                                "   SkuTier (Common::String) = \n"
                                "     [Nil (NIL)]\n"
                                "   StoragePolicyID (Common::String) = \n"
                                "     [Nil (NIL)]\n"),
    // MemorySize is the one 64-bit number (y); the counts are dwords (j).
    Declared<VM::HardwareSettings>("VM::HardwareSettings",
                                   " Root (Composite)\n"
                                   "   [Is (Common::String) = VM::HardwareSettings]\n"
                                   "   CoreThreads (j) = 0\n"
                                   "     [Nil (NIL)]\n"
                                   "   DiskInfos (Array)\n"
                                   "     [Nil (NIL)]\n"
                                   "   FlavorID (Common::String) = \n"
                                   "     [Nil (NIL)]\n"
                                   "   MemorySize (y) = 0\n"
                                   "     [Nil (NIL)]\n"
                                   "   NetworkAdapters (Array)\n"
                                   "     [Nil (NIL)]\n"
                                   "   ProcessorCores (j) = 0\n"
                                   "     [Nil (NIL)]\n"
                                   "   ProcessorsCount (j) = 0\n"
                                   "     [Nil (NIL)]\n"
                                   "   ProcessorsCountMax (j) = 0\n"
                                   "     [Nil (NIL)]\n"
                                   "   Version (Common::String) = \n"
                                   "     [Nil (NIL)]\n"),
};

TEST(VmHardwareDescriptions, DeclaredUnitsRegisteredAndHandedToThePlainTypesAddon) {
  TestSupport::ExpectDeclaredUnits(kUnits);
}

TEST(VmHardwareDescriptionsConcurrency, FirstUsersOnSixteenThreadsShareOneDefaultPerClass) {
  TestSupport::ExpectOneDefaultUnderFirstUse(kUnits);
}

}  // namespace
