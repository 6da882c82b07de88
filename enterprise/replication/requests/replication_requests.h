// The replication data classes: the machine, its files and disks, the hosts on both sides, the
// destination of a replica, the replicate request with its answer, and the requests, answers
// and settings of failover, fallback, restore, replica tests and machine mapping.
//
//   Replication::HostedMachine source(factory);
//   source.SetMachineID(machine_id);
//   Replication::ReplicateRequest request(factory);
//   request.SetSource(source);   // a copy of the machine's unit
//
// Every field of a new object holds its default under "Nil" until a setter fills it; the
// classes without setters only fix the units exchanged under their names. All 34 classes are
// registered at start-up. Objects and their unit trees are used by one thread at a time;
// DefaultValue from any thread.
#pragma once
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/common/lyx/declared_record.h"

namespace VM {
class HardwareSettings;
}  // namespace VM

namespace Replication {

class Options;

#define REPLICATION_DATA_CLASS(Class)                                          \
  class Class : public ::Lyx::DeclaredRecord<Class, ::Lyx::BaseObject> {       \
   public:                                                                     \
    LYX_DECLARED_RECORD_MEMBERS();                                             \
  }

// {"Path" (text), "Content" (blob)}: a file of a machine's configuration.
REPLICATION_DATA_CLASS(FileInfo);
// {"DiskID" (text), "Type" (dword)}.
REPLICATION_DATA_CLASS(DiskType);
// {"ChangeID", "DiskID"} (texts).
REPLICATION_DATA_CLASS(DiskChange);
// {"ConfigFiles", "DisksTypes", "Changes"} (arrays).
REPLICATION_DATA_CLASS(MachineInformation);

// {"HostIP" (text), "HostCredentials" (the credentials' unit under "Root")}: a host and how
// to log on to it.
class HostParameters : public Lyx::DeclaredRecord<HostParameters, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // In place; a field of another kind throws Lyx::ModuleError 0xfa000a, the "Nil" mark gone.
  void SetHostIP(const Common::String& value);
  // A new unit carrying the old one's traits that it lacks (but "IsEmpty" and "ptr_mark"); a
  // writer's error passes out and the field keeps its old unit, less its "Nil" mark.
  void SetHostCredentials(const Common::Credentials& value);
};

// {"MachineID" (guid), "Host" (a HostParameters)}: a virtual machine on a host.
class HostedMachine : public Lyx::DeclaredRecord<HostedMachine, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  void SetMachineID(const Common::Guid& value);
};

// The host parameters, then "HostID" (text).
class DestinationHost : public Lyx::DeclaredRecord<DestinationHost, HostParameters> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // On a viewed unit without the field, adds it without any trait.
  void SetHostID(const Common::String& value);
};

// {"ProvisioningMode" (dword), "NetworkName" (text), "Hardware" (a VM::HardwareSettings)}:
// where and how a replica is made.
REPLICATION_DATA_CLASS(DestinationSettings);

// The destination settings, then "DataStoreName", "NameTemplate", "ResourcePoolID" (texts): a
// replica to create.
class NewDestinationSettings : public Lyx::DeclaredRecord<NewDestinationSettings, DestinationSettings> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// The destination settings, then "TargetVmID" (guid): a replica that exists.
class ExistingDestinationSettings : public Lyx::DeclaredRecord<ExistingDestinationSettings, DestinationSettings> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();
};

// {"ProxyServerAddress" (text), "ProxyServerPort" (dword), "UseCompression" (boolean)}.
REPLICATION_DATA_CLASS(RemoteTransportOptions);

// {"Options" (a Replication::Options), "ProxyOptions" (a RemoteTransportOptions)}: the
// behaviour of a replication run.
class ReplicateConfiguration : public Lyx::DeclaredRecord<ReplicateConfiguration, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  // The field becomes a deep copy of `value`'s unit, with that unit's traits alone.
  void SetOptions(const Options& value);
};

// {"Source" (a HostedMachine), "TargetHost" (a DestinationHost), "TargetSettings" (a
// DestinationSettings), "Behavior" (a ReplicateConfiguration)}: the argument of the VM
// replication command. Each setter makes its field a deep copy of the value's unit, with that
// unit's traits alone; TargetSettings takes a derived object's unit as it is.
class ReplicateRequest : public Lyx::DeclaredRecord<ReplicateRequest, Lyx::BaseObject> {
 public:
  LYX_DECLARED_RECORD_MEMBERS();

  void SetSource(const HostedMachine& value);
  void SetTargetHost(const DestinationHost& value);
  void SetTargetSettings(const DestinationSettings& value);
  void SetBehavior(const ReplicateConfiguration& value);
};

// The answer of the VM replication command: its "Is" trait alone.
REPLICATION_DATA_CLASS(ReplicateResponse);

// {"Options" (a Replication::Options), "SaveChangesToOriginalVM" (boolean)}.
REPLICATION_DATA_CLASS(FallbackConfiguration);
// {"Source", "TargetHost", "TargetSettings"}, as in the replicate request.
REPLICATION_DATA_CLASS(Fallback);
// {"Actions" (array), "Behavior" (a FallbackConfiguration), "OriginalLocation" (boolean)}.
REPLICATION_DATA_CLASS(FallbackRequest);
REPLICATION_DATA_CLASS(FallbackResponse);
// {"PowerOptions" (the VM power management record's unit under "Root"), "NetworkName",
// "NewName" (texts)}.
REPLICATION_DATA_CLASS(FailoverConfiguration);
// {"HostAddress", "HostInfrastructureID", "CredentialsLink"} (texts).
REPLICATION_DATA_CLASS(HostAccess);
// {"Source" (a HostedMachine), "SourceHostAccess" (a HostAccess), "Behavior" (a
// FailoverConfiguration)}.
REPLICATION_DATA_CLASS(FailoverRequest);
REPLICATION_DATA_CLASS(FailoverResponse);
// {"Replica" (a HostedMachine)}.
REPLICATION_DATA_CLASS(StopFailoverRequest);
REPLICATION_DATA_CLASS(StopFailoverResponse);
// {"Options" (a Replication::Options)}.
REPLICATION_DATA_CLASS(RestoreConfiguration);
// {"Source", "TargetHost", "TargetSettings"}, as in the replicate request.
REPLICATION_DATA_CLASS(Restoration);
// {"RestoreAction" (a Restoration), "Behavior" (a RestoreConfiguration), "LocationType"
// (dword), "TargetAccess" (a HostAccess)}.
REPLICATION_DATA_CLASS(RestoreRequest);
REPLICATION_DATA_CLASS(RestoreResponse);
// {"Machine", "TargetHost", "TargetSettings"}.
REPLICATION_DATA_CLASS(VMParameters);
// {"VMs" (array)}.
REPLICATION_DATA_CLASS(MappingSubject);
// {"ReplicaID" (guid), "Name" (text), "ConflictResolved" (boolean)}.
REPLICATION_DATA_CLASS(MappedVM);
// {"Results" (array)}.
REPLICATION_DATA_CLASS(MappingResult);
// {"Source" (a HostedMachine)}.
REPLICATION_DATA_CLASS(StopReplicaTestRequest);
REPLICATION_DATA_CLASS(StopReplicaTestResponse);

#undef REPLICATION_DATA_CLASS

}  // namespace Replication
