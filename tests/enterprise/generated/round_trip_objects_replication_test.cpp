// The rows of the replication and virtual machine data classes, instantiated here for
// round_trip_objects_test.cpp.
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

// Makes the filled replication objects and lists the replication and virtual machine classes as
// rows. The objects are built from one another: host parameters are copied into the destination
// host, options go into the replicate configuration, and machine, host and configuration meet in
// the replicate request. Each function returns a new object, so a class can have its own row and
// also be part of a larger one. Classes with nothing set here go through Fresh.
// ReplicationObjectRows is what ObjectRows in round_trip_objects_test.cpp calls to get the list.
Replication::HostParameters FilledHostParameters() {
  Replication::HostParameters parameters(Factory());
  parameters.SetHostIP(u"10.0.0.5");
  parameters.SetHostCredentials({u"root", u"pw-h"});
  return parameters;
}

// Only the machine ID is set, a GUID whose first byte is 9; the rest stays as the constructor
// leaves it.
Replication::HostedMachine FilledMachine() {
  Replication::HostedMachine machine(Factory());
  machine.SetMachineID(GuidNumber(9));
  return machine;
}

// The target host as the replication step makes it: a copy of host parameters, with its ID.
Replication::DestinationHost FilledDestinationHost() {
  // The host parameters are a temporary, so their unit is copied and the copy is held by a shared
  // pointer inside the new host's data. The destination host thus starts with the address and
  // credentials set in FilledHostParameters, and later changes to it touch only the copy.
  Replication::DestinationHost host(
      Lyx::PlainObjectData(std::shared_ptr<Lyx::Construction::Unit>(FilledHostParameters().Copy()), Factory()));
  // The ID is added on top of the copied parameters. It is a string here, unlike the GUID of the
  // hosted machine.
  host.SetHostID(u"host-9");
  return host;
}

// Takes the options one by one out of a filled backup configuration. The two types are not
// converted as a whole, so a field added to the replication options needs its own line here to be
// covered.
Replication::Options FilledOptions() {
  // This is the same record that round_trip_test.cpp uses for its BackupConfiguration row, so new
  // filled values there show up here as well.
  ConfigurationManagement::BackupConfiguration backup = Protection::Options(true);
  Replication::Options options(Factory());
  // Of the incremental backup settings, filled as {false, 2}, only CbtUsage is carried over.
  options.SetCbtUsage(backup.IncrementalBackup.CbtUsage);
  // Only the common part of the error handling is taken; the flag that stands beside it in the
  // backup configuration has no counterpart in this call.
  options.SetErrorHandling(backup.ErrorHandling.CommonErrorHandling);
  options.SetEventTrace(backup.EventTrace);
  options.SetNotification(backup.Notification);
  options.SetPrePostCommands(backup.PrePostCommands);
  // The backup priority, filled as 1, is used as the restore priority: the setter and the source
  // field have different names but share the value's type.
  options.SetRestorePriority(backup.BackupPriority);
  // The filled value is an optional that holds 0. It must come back as set to zero, which is not
  // the same as being unset.
  options.SetSimultaneousBackups(backup.SimultaneousBackups);
  // Just the snapshot part of the virtual machine settings goes in; the flag and the two numbers
  // next to it stay behind.
  options.SetSnapshotConfiguration(backup.VMBackup.Snapshot);
  return options;
}

// The behaviour as the replication step fills it, from a plan's backup options.
Replication::ReplicateConfiguration FilledReplicateConfiguration() {
  Replication::ReplicateConfiguration behavior(Factory());
  // The options are the only part set. This object has its own row and is also nested in the
  // replicate request, so the options are checked at three depths: alone, in the configuration and
  // in the request.
  behavior.SetOptions(FilledOptions());
  return behavior;
}

// The deepest object of this list: four nested objects, three of them filled by the functions
// above.
Replication::ReplicateRequest FilledReplicateRequest() {
  Replication::ReplicateRequest request(Factory());
  request.SetSource(FilledMachine());
  request.SetTargetHost(FilledDestinationHost());
  // The target settings are given as new settings made from the factory alone. Existing settings
  // are covered only by their own Fresh row, not inside a request.
  request.SetTargetSettings(Replication::NewDestinationSettings(Factory()));
  request.SetBehavior(FilledReplicateConfiguration());
  return request;
}

// Nothing is set here. Two getters are called and their answers dropped, so whatever reading may
// leave in the unit is already there when the row copies it.
Replication::ProtectionParameters FilledReplicationParameters() {
  Replication::ProtectionParameters parameters(Factory());
  (void)parameters.GetBackupType();
  (void)parameters.GetTargetSettings();
  return parameters;
}

}  // namespace

// Rows are independent of one another, so their order affects only the order of checking. A Fresh
// row needs a class that can be constructed from the factory alone, and a new row needs the
// class's getters known to DataObjectRows::ViewAnswers.
std::vector<ObjectRow> ReplicationObjectRows() {
  // A fault in a shared part shows in several rows: one in FilledHostParameters, for instance, can
  // fail HostParameters, DestinationHost and ReplicateRequest together, so look at the smallest
  // failing class first.
  return {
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
  };
}

}  // namespace RoundTripTest
