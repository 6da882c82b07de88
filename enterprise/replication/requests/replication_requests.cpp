// The replication data classes.
#include "enterprise/replication/requests/replication_requests.h"

#include <memory>

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/replication/options/replication_options.h"
#include "enterprise/replication/vm/hardware_descriptions.h"

namespace Replication {
namespace {

using Lyx::DataField;
using Lyx::FieldDefault;
using Lyx::FieldDescription;
using Lyx::MakeDataField;
using Lyx::StaticName;
using Lyx::Util::StaticInstance;

// Powered off before the operation starts, left off after it.
std::unique_ptr<Lyx::Construction::Unit> DefaultPowerOptions(const Lyx::Construction::UnitFactory& factory) {
  // Both flags are set by name, so the result does not depend on the struct's own starting values
  // for them or on the order of its members.
  ConfigurationManagement::VMPowerManagementConfiguration power;
  power.PowerOffBeforeStart = true;
  power.PowerOnAfterFinish = false;
  // The struct is a local, so its content is written into a new unit before it goes out of scope;
  // the caller owns that unit through the returned pointer.
  return Lyx::Serialization::SerializeToUnit(power, factory);
}

// Sets the first two members and leaves the rest at their defaults, so a row made here has no
// maker. It therefore serves the string, blob, dword, bool, guid and array kinds below, and a
// structure row with its own maker is spelled out in full. The name's address is kept, so `name`
// has to be a static object and not a temporary.
constexpr FieldDescription Row(const StaticName& name, FieldDefault value) { return {&name, value}; }

// Starts the first of the groups below, one for each record class: a tag, the property names, a
// field table and a default instance; classes without fields have just the tag and the default. A
// new class also needs a description, a RegisterType line and a LYX_DECLARED_RECORD_STATICS line
// further down.
const Common::String kFileInfoTag = Lyx::MakeTypeName("Replication::FileInfo");
// The text is the property's key in the unit tree, while the constant's name matters only inside
// this file. Changing the text means units written with the old key no longer match.
const StaticName kFileInfoPath("Path");
const StaticName kFileInfoContent("Content");
// The content is a blob and the path a string, so the bytes of a file do not have to be valid
// text.
const FieldDescription kFileInfoFields[] = {Row(kFileInfoPath, FieldDefault::kString),
                                            Row(kFileInfoContent, FieldDefault::kBlob)};
// Holds just the address of the maker when statics are initialised, which is why constinit is
// possible. No default record is built at that point, so it does not matter that the description
// it belongs with is initialised much further down.
constinit StaticInstance kFileInfoDefault(&Lyx::CreateRecordDefault<FileInfo>);

const Common::String kDiskTypeTag = Lyx::MakeTypeName("Replication::DiskType");
const StaticName kDiskTypeDiskID("DiskID");
const StaticName kDiskTypeType("Type");
// The type is a bare dword, and this table neither names its values nor limits them.
const FieldDescription kDiskTypeFields[] = {Row(kDiskTypeDiskID, FieldDefault::kString),
                                            Row(kDiskTypeType, FieldDefault::kDWord)};
constinit StaticInstance kDiskTypeDefault(&Lyx::CreateRecordDefault<DiskType>);

const Common::String kDiskChangeTag = Lyx::MakeTypeName("Replication::DiskChange");
const StaticName kDiskChangeChangeID("ChangeID");
// The text equals that of kDiskTypeDiskID, but each record keeps a StaticName of its own, so a key
// can be renamed in one record without touching the other.
const StaticName kDiskChangeDiskID("DiskID");
// Both are strings. A change ID is carried as text and is not parsed or compared as a number in
// this file.
const FieldDescription kDiskChangeFields[] = {Row(kDiskChangeChangeID, FieldDefault::kString),
                                              Row(kDiskChangeDiskID, FieldDefault::kString)};
constinit StaticInstance kDiskChangeDefault(&Lyx::CreateRecordDefault<DiskChange>);

const Common::String kMachineInformationTag = Lyx::MakeTypeName("Replication::MachineInformation");
const StaticName kMachineInformationConfigFiles("ConfigFiles");
const StaticName kMachineInformationDisksTypes("DisksTypes");
const StaticName kMachineInformationChanges("Changes");
// An array row says that the field starts as an array and nothing about its elements. No row here
// points to FileInfo, DiskType or DiskChange, so a change to an element class does not show up in
// this table.
const FieldDescription kMachineInformationFields[] = {Row(kMachineInformationConfigFiles, FieldDefault::kArray),
                                                      Row(kMachineInformationDisksTypes, FieldDefault::kArray),
                                                      Row(kMachineInformationChanges, FieldDefault::kArray)};
constinit StaticInstance kMachineInformationDefault(&Lyx::CreateRecordDefault<MachineInformation>);

const Common::String kHostParametersTag = Lyx::MakeTypeName("Replication::HostParameters");
const StaticName kHostParametersHostIP("HostIP");
const StaticName kHostParametersHostCredentials("HostCredentials");
// The fields that a setter below writes are named constants, so the table and the setter share one
// descriptor. Fields without a setter are written straight into their table. When adding a setter,
// lift the field out of the table in the same way.
constinit const DataField<Common::String> kHostIP = MakeDataField<Common::String>(kHostParametersHostIP);
// The credentials themselves are a nested record here. HostAccess, in contrast, holds a string
// under "CredentialsLink".
constinit const DataField<Common::Credentials> kHostCredentials =
    MakeDataField<Common::Credentials>(kHostParametersHostCredentials);
// The element type is FieldDescription, so the typed fields lose their value type on the way into
// the array. SetField still gets the typed constants, not these rows.
const FieldDescription kHostParametersFields[] = {kHostIP, kHostCredentials};
constinit StaticInstance kHostParametersDefault(&Lyx::CreateRecordDefault<HostParameters>);

const Common::String kHostedMachineTag = Lyx::MakeTypeName("Replication::HostedMachine");
const StaticName kHostedMachineMachineID("MachineID");
const StaticName kHostedMachineHost("Host");
// The machine is identified by a GUID, unlike the host ID of DestinationHost, which is a string.
// The setter takes the matching type, so text has to be converted before it gets here.
constinit const DataField<Common::Guid> kMachineID = MakeDataField<Common::Guid>(kHostedMachineMachineID);
// "Host" nests a whole HostParameters record. In a ReplicateRequest the address therefore lies at
// Source, Host, HostIP, three levels down.
const FieldDescription kHostedMachineFields[] = {kMachineID, MakeDataField<HostParameters>(kHostedMachineHost)};
constinit StaticInstance kHostedMachineDefault(&Lyx::CreateRecordDefault<HostedMachine>);

const Common::String kDestinationHostTag = Lyx::MakeTypeName("Replication::DestinationHost");
const StaticName kDestinationHostHostID("HostID");
// A string and not a GUID, so an ID that is not in GUID form can be stored unchanged.
constinit const DataField<Common::String> kHostID = MakeDataField<Common::String>(kDestinationHostHostID);
const FieldDescription kDestinationHostFields[] = {kHostID};
constinit StaticInstance kDestinationHostDefault(&Lyx::CreateRecordDefault<DestinationHost>);

const Common::String kDestinationSettingsTag = Lyx::MakeTypeName("Replication::DestinationSettings");
const StaticName kDestinationSettingsProvisioningMode("ProvisioningMode");
const StaticName kDestinationSettingsNetworkName("NetworkName");
const StaticName kDestinationSettingsHardware("Hardware");
// Two plain values and one nested record. The hardware row goes through MakeDataField because its
// default depends on the type VM::HardwareSettings, which Row has no way to pass on.
const FieldDescription kDestinationSettingsFields[] = {
    Row(kDestinationSettingsProvisioningMode, FieldDefault::kDWord),
    Row(kDestinationSettingsNetworkName, FieldDefault::kString),
    MakeDataField<VM::HardwareSettings>(kDestinationSettingsHardware)};
constinit StaticInstance kDestinationSettingsDefault(&Lyx::CreateRecordDefault<DestinationSettings>);

const Common::String kNewDestinationSettingsTag = Lyx::MakeTypeName("Replication::NewDestinationSettings");
const StaticName kNewDestinationSettingsDataStoreName("DataStoreName");
const StaticName kNewDestinationSettingsNameTemplate("NameTemplate");
const StaticName kNewDestinationSettingsResourcePoolID("ResourcePoolID");
// Lists the data store, the name template and the resource pool. Provisioning mode, network name
// and hardware are not repeated here; their rows are in the DestinationSettings table.
const FieldDescription kNewDestinationSettingsFields[] = {
    Row(kNewDestinationSettingsDataStoreName, FieldDefault::kString),
    Row(kNewDestinationSettingsNameTemplate, FieldDefault::kString),
    Row(kNewDestinationSettingsResourcePoolID, FieldDefault::kString)};
constinit StaticInstance kNewDestinationSettingsDefault(&Lyx::CreateRecordDefault<NewDestinationSettings>);

const Common::String kExistingDestinationSettingsTag = Lyx::MakeTypeName("Replication::ExistingDestinationSettings");
const StaticName kExistingDestinationSettingsTargetVmID("TargetVmID");
// The existing machine is given by a GUID, the same kind as "MachineID" in HostedMachine. The
// array has a single row but stays an array, because DescribeRecord is given a table.
const FieldDescription kExistingDestinationSettingsFields[] = {
    Row(kExistingDestinationSettingsTargetVmID, FieldDefault::kGuid)};
constinit StaticInstance kExistingDestinationSettingsDefault(
    &Lyx::CreateRecordDefault<ExistingDestinationSettings>);

const Common::String kRemoteTransportOptionsTag = Lyx::MakeTypeName("Replication::RemoteTransportOptions");
const StaticName kRemoteTransportOptionsProxyServerAddress("ProxyServerAddress");
const StaticName kRemoteTransportOptionsProxyServerPort("ProxyServerPort");
const StaticName kRemoteTransportOptionsUseCompression("UseCompression");
// The port is carried as a dword, wider than the 16 bits of a TCP port, so code that needs a port
// type narrows it after reading. Compression is a flag of its own and does not depend on whether
// an address is set.
const FieldDescription kRemoteTransportOptionsFields[] = {
    Row(kRemoteTransportOptionsProxyServerAddress, FieldDefault::kString),
    Row(kRemoteTransportOptionsProxyServerPort, FieldDefault::kDWord),
    Row(kRemoteTransportOptionsUseCompression, FieldDefault::kBool)};
constinit StaticInstance kRemoteTransportOptionsDefault(&Lyx::CreateRecordDefault<RemoteTransportOptions>);

const Common::String kReplicateConfigurationTag = Lyx::MakeTypeName("Replication::ReplicateConfiguration");
const StaticName kReplicateConfigurationOptions("Options");
const StaticName kReplicateConfigurationProxyOptions("ProxyOptions");
// Options is defined in another source file, and the order in which two files initialise their
// statics is not fixed. constinit makes the compiler prove that this descriptor needs no start-up
// code, so it is ready whichever file goes first.
constinit const DataField<Options> kOptions = MakeDataField<Options>(kReplicateConfigurationOptions);
// "Options" has a named field because SetOptions writes it. "ProxyOptions" has no setter here, so
// its descriptor exists only as a row.
const FieldDescription kReplicateConfigurationFields[] = {
    kOptions, MakeDataField<RemoteTransportOptions>(kReplicateConfigurationProxyOptions)};
constinit StaticInstance kReplicateConfigurationDefault(&Lyx::CreateRecordDefault<ReplicateConfiguration>);

const Common::String kReplicateRequestTag = Lyx::MakeTypeName("Replication::ReplicateRequest");
const StaticName kReplicateRequestSource("Source");
const StaticName kReplicateRequestTargetHost("TargetHost");
const StaticName kReplicateRequestTargetSettings("TargetSettings");
const StaticName kReplicateRequestBehavior("Behavior");
// These four short names belong to ReplicateRequest alone. Other records also have "Source",
// "TargetHost", "TargetSettings" or "Behavior", but with their own StaticName and their own row,
// and "Behavior" even has another type there: FallbackConfiguration, FailoverConfiguration or
// RestoreConfiguration.
constinit const DataField<HostedMachine> kSource = MakeDataField<HostedMachine>(kReplicateRequestSource);
constinit const DataField<DestinationHost> kTargetHost = MakeDataField<DestinationHost>(kReplicateRequestTargetHost);
constinit const DataField<DestinationSettings> kTargetSettings =
    MakeDataField<DestinationSettings>(kReplicateRequestTargetSettings);
constinit const DataField<ReplicateConfiguration> kBehavior =
    MakeDataField<ReplicateConfiguration>(kReplicateRequestBehavior);
// The whole request is made of nested records: what to replicate, where to, with which settings
// and how. All four rows have a setter below.
const FieldDescription kReplicateRequestFields[] = {kSource, kTargetHost, kTargetSettings, kBehavior};
constinit StaticInstance kReplicateRequestDefault(&Lyx::CreateRecordDefault<ReplicateRequest>);

// A response without fields still has a tag and a default, so it can be described and registered
// by name like the records that carry data. With no table to pass, its description uses the
// one-argument form of DescribeRecord.
const Common::String kReplicateResponseTag = Lyx::MakeTypeName("Replication::ReplicateResponse");
constinit StaticInstance kReplicateResponseDefault(&Lyx::CreateRecordDefault<ReplicateResponse>);

const Common::String kFallbackConfigurationTag = Lyx::MakeTypeName("Replication::FallbackConfiguration");
const StaticName kFallbackConfigurationOptions("Options");
const StaticName kFallbackConfigurationSaveChangesToOriginalVM("SaveChangesToOriginalVM");
// Has the same "Options" record as ReplicateConfiguration but no proxy options; in their place is
// the flag for saving changes to the original machine.
const FieldDescription kFallbackConfigurationFields[] = {
    MakeDataField<Options>(kFallbackConfigurationOptions),
    Row(kFallbackConfigurationSaveChangesToOriginalVM, FieldDefault::kBool)};
constinit StaticInstance kFallbackConfigurationDefault(&Lyx::CreateRecordDefault<FallbackConfiguration>);

const Common::String kFallbackTag = Lyx::MakeTypeName("Replication::Fallback");
const StaticName kFallbackSource("Source");
const StaticName kFallbackTargetHost("TargetHost");
const StaticName kFallbackTargetSettings("TargetSettings");
// The same three keys and types as Restoration, yet a separate record with its own tag. A row
// added to one does not appear in the other.
const FieldDescription kFallbackFields[] = {MakeDataField<HostedMachine>(kFallbackSource),
                                            MakeDataField<DestinationHost>(kFallbackTargetHost),
                                            MakeDataField<DestinationSettings>(kFallbackTargetSettings)};
constinit StaticInstance kFallbackDefault(&Lyx::CreateRecordDefault<Fallback>);

const Common::String kFallbackRequestTag = Lyx::MakeTypeName("Replication::FallbackRequest");
const StaticName kFallbackRequestActions("Actions");
const StaticName kFallbackRequestBehavior("Behavior");
const StaticName kFallbackRequestOriginalLocation("OriginalLocation");
// The actions are an array while the behaviour is a single record, so one set of options stands
// beside however many actions the request holds. RestoreRequest differs: it nests exactly one
// action.
const FieldDescription kFallbackRequestFields[] = {Row(kFallbackRequestActions, FieldDefault::kArray),
                                                   MakeDataField<FallbackConfiguration>(kFallbackRequestBehavior),
                                                   Row(kFallbackRequestOriginalLocation, FieldDefault::kBool)};
constinit StaticInstance kFallbackRequestDefault(&Lyx::CreateRecordDefault<FallbackRequest>);

// Needs no table, as with ReplicateResponse; adding a field later means adding the table here and
// passing it to DescribeRecord as well.
const Common::String kFallbackResponseTag = Lyx::MakeTypeName("Replication::FallbackResponse");
constinit StaticInstance kFallbackResponseDefault(&Lyx::CreateRecordDefault<FallbackResponse>);

const Common::String kFailoverConfigurationTag = Lyx::MakeTypeName("Replication::FailoverConfiguration");
const StaticName kFailoverConfigurationPowerOptions("PowerOptions");
const StaticName kFailoverConfigurationNetworkName("NetworkName");
const StaticName kFailoverConfigurationNewName("NewName");
// The power row is written out because Row cannot pass a maker, and MakeDataField is not told of
// one. The initialisers go by position: name, kind, three empty slots, then DefaultPowerOptions.
// With the maker in any other slot the row would not get the "off before, off after" default.
const FieldDescription kFailoverConfigurationFields[] = {
    {&kFailoverConfigurationPowerOptions, FieldDefault::kStructure, nullptr, 0, nullptr, &DefaultPowerOptions},
    Row(kFailoverConfigurationNetworkName, FieldDefault::kString),
    Row(kFailoverConfigurationNewName, FieldDefault::kString)};
constinit StaticInstance kFailoverConfigurationDefault(&Lyx::CreateRecordDefault<FailoverConfiguration>);

const Common::String kHostAccessTag = Lyx::MakeTypeName("Replication::HostAccess");
const StaticName kHostAccessHostAddress("HostAddress");
const StaticName kHostAccessHostInfrastructureID("HostInfrastructureID");
const StaticName kHostAccessCredentialsLink("CredentialsLink");
// All three are strings, the credentials included: the record holds a link in place of a user name
// and password, so whoever uses it has to look the credentials up.
const FieldDescription kHostAccessFields[] = {Row(kHostAccessHostAddress, FieldDefault::kString),
                                              Row(kHostAccessHostInfrastructureID, FieldDefault::kString),
                                              Row(kHostAccessCredentialsLink, FieldDefault::kString)};
constinit StaticInstance kHostAccessDefault(&Lyx::CreateRecordDefault<HostAccess>);

const Common::String kFailoverRequestTag = Lyx::MakeTypeName("Replication::FailoverRequest");
const StaticName kFailoverRequestSource("Source");
const StaticName kFailoverRequestSourceHostAccess("SourceHostAccess");
const StaticName kFailoverRequestBehavior("Behavior");
// The source is a HostedMachine, which already nests a "Host" with address and credentials, and
// "SourceHostAccess" stands beside it as a second description of a host. The two are separate
// records, and nothing in this table keeps them in step.
const FieldDescription kFailoverRequestFields[] = {MakeDataField<HostedMachine>(kFailoverRequestSource),
                                                   MakeDataField<HostAccess>(kFailoverRequestSourceHostAccess),
                                                   MakeDataField<FailoverConfiguration>(kFailoverRequestBehavior)};
constinit StaticInstance kFailoverRequestDefault(&Lyx::CreateRecordDefault<FailoverRequest>);

const Common::String kFailoverResponseTag = Lyx::MakeTypeName("Replication::FailoverResponse");
constinit StaticInstance kFailoverResponseDefault(&Lyx::CreateRecordDefault<FailoverResponse>);

const Common::String kStopFailoverRequestTag = Lyx::MakeTypeName("Replication::StopFailoverRequest");
const StaticName kStopFailoverRequestReplica("Replica");
// The key is "Replica", although the type is the same HostedMachine that other requests store
// under "Source". Code that handles requests alike by looking for "Source" will not find it here.
const FieldDescription kStopFailoverRequestFields[] = {MakeDataField<HostedMachine>(kStopFailoverRequestReplica)};
constinit StaticInstance kStopFailoverRequestDefault(&Lyx::CreateRecordDefault<StopFailoverRequest>);

const Common::String kStopFailoverResponseTag = Lyx::MakeTypeName("Replication::StopFailoverResponse");
constinit StaticInstance kStopFailoverResponseDefault(&Lyx::CreateRecordDefault<StopFailoverResponse>);

const Common::String kRestoreConfigurationTag = Lyx::MakeTypeName("Replication::RestoreConfiguration");
const StaticName kRestoreConfigurationOptions("Options");
// Keeps a configuration record around a single field, so the options sit at Behavior, Options in a
// restore request, just as they do in replicate and fallback requests.
const FieldDescription kRestoreConfigurationFields[] = {MakeDataField<Options>(kRestoreConfigurationOptions)};
constinit StaticInstance kRestoreConfigurationDefault(&Lyx::CreateRecordDefault<RestoreConfiguration>);

const Common::String kRestorationTag = Lyx::MakeTypeName("Replication::Restoration");
const StaticName kRestorationSource("Source");
const StaticName kRestorationTargetHost("TargetHost");
const StaticName kRestorationTargetSettings("TargetSettings");
// One machine, one host and one group of settings: a single restore action, nested by
// RestoreRequest under "RestoreAction".
const FieldDescription kRestorationFields[] = {MakeDataField<HostedMachine>(kRestorationSource),
                                               MakeDataField<DestinationHost>(kRestorationTargetHost),
                                               MakeDataField<DestinationSettings>(kRestorationTargetSettings)};
constinit StaticInstance kRestorationDefault(&Lyx::CreateRecordDefault<Restoration>);

const Common::String kRestoreRequestTag = Lyx::MakeTypeName("Replication::RestoreRequest");
const StaticName kRestoreRequestRestoreAction("RestoreAction");
const StaticName kRestoreRequestBehavior("Behavior");
const StaticName kRestoreRequestLocationType("LocationType");
const StaticName kRestoreRequestTargetAccess("TargetAccess");
// The location is a dword here, where FallbackRequest uses the flag "OriginalLocation"; the two
// are not interchangeable. The access record is also for the other side: "TargetAccess" here,
// "SourceHostAccess" in FailoverRequest, both of type HostAccess.
const FieldDescription kRestoreRequestFields[] = {MakeDataField<Restoration>(kRestoreRequestRestoreAction),
                                                  MakeDataField<RestoreConfiguration>(kRestoreRequestBehavior),
                                                  Row(kRestoreRequestLocationType, FieldDefault::kDWord),
                                                  MakeDataField<HostAccess>(kRestoreRequestTargetAccess)};
constinit StaticInstance kRestoreRequestDefault(&Lyx::CreateRecordDefault<RestoreRequest>);

const Common::String kRestoreResponseTag = Lyx::MakeTypeName("Replication::RestoreResponse");
constinit StaticInstance kRestoreResponseDefault(&Lyx::CreateRecordDefault<RestoreResponse>);

const Common::String kVMParametersTag = Lyx::MakeTypeName("Replication::VMParameters");
const StaticName kVMParametersMachine("Machine");
const StaticName kVMParametersTargetHost("TargetHost");
const StaticName kVMParametersTargetSettings("TargetSettings");
// Shaped like Fallback and Restoration except for the first key, which is "Machine" and not
// "Source". The types are the same, so a mix-up of the keys would not be caught by the compiler.
const FieldDescription kVMParametersFields[] = {MakeDataField<HostedMachine>(kVMParametersMachine),
                                                MakeDataField<DestinationHost>(kVMParametersTargetHost),
                                                MakeDataField<DestinationSettings>(kVMParametersTargetSettings)};
constinit StaticInstance kVMParametersDefault(&Lyx::CreateRecordDefault<VMParameters>);

const Common::String kMappingSubjectTag = Lyx::MakeTypeName("Replication::MappingSubject");
const StaticName kMappingSubjectVMs("VMs");
// The array row does not name an element type, so the table does not show which record the entries
// are; the same holds for "Results" in MappingResult.
const FieldDescription kMappingSubjectFields[] = {Row(kMappingSubjectVMs, FieldDefault::kArray)};
constinit StaticInstance kMappingSubjectDefault(&Lyx::CreateRecordDefault<MappingSubject>);

const Common::String kMappedVMTag = Lyx::MakeTypeName("Replication::MappedVM");
const StaticName kMappedVMReplicaID("ReplicaID");
const StaticName kMappedVMName("Name");
const StaticName kMappedVMConflictResolved("ConflictResolved");
// The replica is given by a GUID and the name by a string, so the ID can stay the same when the
// name changes. The flag travels with each mapped machine, not with the result as a whole.
const FieldDescription kMappedVMFields[] = {Row(kMappedVMReplicaID, FieldDefault::kGuid),
                                            Row(kMappedVMName, FieldDefault::kString),
                                            Row(kMappedVMConflictResolved, FieldDefault::kBool)};
constinit StaticInstance kMappedVMDefault(&Lyx::CreateRecordDefault<MappedVM>);

const Common::String kMappingResultTag = Lyx::MakeTypeName("Replication::MappingResult");
const StaticName kMappingResultResults("Results");
// The result is a list and nothing else: there is no overall status field beside it, so the
// outcome for a machine has to be read from its entry.
const FieldDescription kMappingResultFields[] = {Row(kMappingResultResults, FieldDefault::kArray)};
constinit StaticInstance kMappingResultDefault(&Lyx::CreateRecordDefault<MappingResult>);

const Common::String kStopReplicaTestRequestTag = Lyx::MakeTypeName("Replication::StopReplicaTestRequest");
const StaticName kStopReplicaTestRequestSource("Source");
// Uses the key "Source" for its machine, where StopFailoverRequest uses "Replica", although both
// hold one HostedMachine.
const FieldDescription kStopReplicaTestRequestFields[] = {
    MakeDataField<HostedMachine>(kStopReplicaTestRequestSource)};
constinit StaticInstance kStopReplicaTestRequestDefault(&Lyx::CreateRecordDefault<StopReplicaTestRequest>);

const Common::String kStopReplicaTestResponseTag = Lyx::MakeTypeName("Replication::StopReplicaTestResponse");
constinit StaticInstance kStopReplicaTestResponseDefault(&Lyx::CreateRecordDefault<StopReplicaTestResponse>);

// The descriptions follow all the tags and tables because they are built at start-up in the order
// written. One placed above its tag would read a string that has not been constructed yet. The
// tables are passed whole, so adding a row needs no count to be changed here.
const Lyx::RecordDescription kFileInfoDescription = Lyx::DescribeRecord(kFileInfoTag, kFileInfoFields);
const Lyx::RecordDescription kDiskTypeDescription = Lyx::DescribeRecord(kDiskTypeTag, kDiskTypeFields);
const Lyx::RecordDescription kDiskChangeDescription = Lyx::DescribeRecord(kDiskChangeTag, kDiskChangeFields);
const Lyx::RecordDescription kMachineInformationDescription =
    Lyx::DescribeRecord(kMachineInformationTag, kMachineInformationFields);
const Lyx::RecordDescription kHostParametersDescription =
    Lyx::DescribeRecord(kHostParametersTag, kHostParametersFields);
const Lyx::RecordDescription kHostedMachineDescription = Lyx::DescribeRecord(kHostedMachineTag, kHostedMachineFields);
const Lyx::RecordDescription kDestinationHostDescription =
    Lyx::DescribeRecord(kDestinationHostTag, kDestinationHostFields);
const Lyx::RecordDescription kDestinationSettingsDescription =
    Lyx::DescribeRecord(kDestinationSettingsTag, kDestinationSettingsFields);
const Lyx::RecordDescription kNewDestinationSettingsDescription =
    Lyx::DescribeRecord(kNewDestinationSettingsTag, kNewDestinationSettingsFields);
const Lyx::RecordDescription kExistingDestinationSettingsDescription =
    Lyx::DescribeRecord(kExistingDestinationSettingsTag, kExistingDestinationSettingsFields);
const Lyx::RecordDescription kRemoteTransportOptionsDescription =
    Lyx::DescribeRecord(kRemoteTransportOptionsTag, kRemoteTransportOptionsFields);
const Lyx::RecordDescription kReplicateConfigurationDescription =
    Lyx::DescribeRecord(kReplicateConfigurationTag, kReplicateConfigurationFields);
const Lyx::RecordDescription kReplicateRequestDescription =
    Lyx::DescribeRecord(kReplicateRequestTag, kReplicateRequestFields);
// The form without a table, for a record that adds no fields. The responses for fallback,
// failover, restore, the end of a failover and the end of a replica test use it too.
const Lyx::RecordDescription kReplicateResponseDescription = Lyx::DescribeRecord(kReplicateResponseTag);
const Lyx::RecordDescription kFallbackConfigurationDescription =
    Lyx::DescribeRecord(kFallbackConfigurationTag, kFallbackConfigurationFields);
const Lyx::RecordDescription kFallbackDescription = Lyx::DescribeRecord(kFallbackTag, kFallbackFields);
const Lyx::RecordDescription kFallbackRequestDescription =
    Lyx::DescribeRecord(kFallbackRequestTag, kFallbackRequestFields);
const Lyx::RecordDescription kFallbackResponseDescription = Lyx::DescribeRecord(kFallbackResponseTag);
const Lyx::RecordDescription kFailoverConfigurationDescription =
    Lyx::DescribeRecord(kFailoverConfigurationTag, kFailoverConfigurationFields);
const Lyx::RecordDescription kHostAccessDescription = Lyx::DescribeRecord(kHostAccessTag, kHostAccessFields);
const Lyx::RecordDescription kFailoverRequestDescription =
    Lyx::DescribeRecord(kFailoverRequestTag, kFailoverRequestFields);
const Lyx::RecordDescription kFailoverResponseDescription = Lyx::DescribeRecord(kFailoverResponseTag);
const Lyx::RecordDescription kStopFailoverRequestDescription =
    Lyx::DescribeRecord(kStopFailoverRequestTag, kStopFailoverRequestFields);
const Lyx::RecordDescription kStopFailoverResponseDescription = Lyx::DescribeRecord(kStopFailoverResponseTag);
const Lyx::RecordDescription kRestoreConfigurationDescription =
    Lyx::DescribeRecord(kRestoreConfigurationTag, kRestoreConfigurationFields);
const Lyx::RecordDescription kRestorationDescription = Lyx::DescribeRecord(kRestorationTag, kRestorationFields);
const Lyx::RecordDescription kRestoreRequestDescription =
    Lyx::DescribeRecord(kRestoreRequestTag, kRestoreRequestFields);
const Lyx::RecordDescription kRestoreResponseDescription = Lyx::DescribeRecord(kRestoreResponseTag);
const Lyx::RecordDescription kVMParametersDescription = Lyx::DescribeRecord(kVMParametersTag, kVMParametersFields);
const Lyx::RecordDescription kMappingSubjectDescription =
    Lyx::DescribeRecord(kMappingSubjectTag, kMappingSubjectFields);
const Lyx::RecordDescription kMappedVMDescription = Lyx::DescribeRecord(kMappedVMTag, kMappedVMFields);
const Lyx::RecordDescription kMappingResultDescription = Lyx::DescribeRecord(kMappingResultTag, kMappingResultFields);
const Lyx::RecordDescription kStopReplicaTestRequestDescription =
    Lyx::DescribeRecord(kStopReplicaTestRequestTag, kStopReplicaTestRequestFields);
const Lyx::RecordDescription kStopReplicaTestResponseDescription = Lyx::DescribeRecord(kStopReplicaTestResponseTag);

// Runs once at start-up, below the tags it hands over. Tags and builders are paired by hand, and
// BuildSchema has the same form for each class, so a wrong pair would compile and put a class
// under another one's name. Only addresses are passed; no schema is built by these lines
// themselves.
const bool kRegistered = [] {
  Lyx::RegisterType(kFileInfoTag, &FileInfo::BuildSchema);
  Lyx::RegisterType(kDiskTypeTag, &DiskType::BuildSchema);
  Lyx::RegisterType(kDiskChangeTag, &DiskChange::BuildSchema);
  Lyx::RegisterType(kMachineInformationTag, &MachineInformation::BuildSchema);
  Lyx::RegisterType(kHostParametersTag, &HostParameters::BuildSchema);
  Lyx::RegisterType(kHostedMachineTag, &HostedMachine::BuildSchema);
  Lyx::RegisterType(kDestinationHostTag, &DestinationHost::BuildSchema);
  Lyx::RegisterType(kDestinationSettingsTag, &DestinationSettings::BuildSchema);
  Lyx::RegisterType(kNewDestinationSettingsTag, &NewDestinationSettings::BuildSchema);
  Lyx::RegisterType(kExistingDestinationSettingsTag, &ExistingDestinationSettings::BuildSchema);
  Lyx::RegisterType(kRemoteTransportOptionsTag, &RemoteTransportOptions::BuildSchema);
  Lyx::RegisterType(kReplicateConfigurationTag, &ReplicateConfiguration::BuildSchema);
  Lyx::RegisterType(kReplicateRequestTag, &ReplicateRequest::BuildSchema);
  // The empty responses are registered like the rest; without its line, a type would have a tag
  // and a description but no builder under its name in the registry.
  Lyx::RegisterType(kReplicateResponseTag, &ReplicateResponse::BuildSchema);
  Lyx::RegisterType(kFallbackConfigurationTag, &FallbackConfiguration::BuildSchema);
  Lyx::RegisterType(kFallbackTag, &Fallback::BuildSchema);
  Lyx::RegisterType(kFallbackRequestTag, &FallbackRequest::BuildSchema);
  Lyx::RegisterType(kFallbackResponseTag, &FallbackResponse::BuildSchema);
  Lyx::RegisterType(kFailoverConfigurationTag, &FailoverConfiguration::BuildSchema);
  Lyx::RegisterType(kHostAccessTag, &HostAccess::BuildSchema);
  Lyx::RegisterType(kFailoverRequestTag, &FailoverRequest::BuildSchema);
  Lyx::RegisterType(kFailoverResponseTag, &FailoverResponse::BuildSchema);
  Lyx::RegisterType(kStopFailoverRequestTag, &StopFailoverRequest::BuildSchema);
  Lyx::RegisterType(kStopFailoverResponseTag, &StopFailoverResponse::BuildSchema);
  Lyx::RegisterType(kRestoreConfigurationTag, &RestoreConfiguration::BuildSchema);
  Lyx::RegisterType(kRestorationTag, &Restoration::BuildSchema);
  Lyx::RegisterType(kRestoreRequestTag, &RestoreRequest::BuildSchema);
  Lyx::RegisterType(kRestoreResponseTag, &RestoreResponse::BuildSchema);
  Lyx::RegisterType(kVMParametersTag, &VMParameters::BuildSchema);
  Lyx::RegisterType(kMappingSubjectTag, &MappingSubject::BuildSchema);
  Lyx::RegisterType(kMappedVMTag, &MappedVM::BuildSchema);
  Lyx::RegisterType(kMappingResultTag, &MappingResult::BuildSchema);
  Lyx::RegisterType(kStopReplicaTestRequestTag, &StopReplicaTestRequest::BuildSchema);
  Lyx::RegisterType(kStopReplicaTestResponseTag, &StopReplicaTestResponse::BuildSchema);
  // The value only gives the constant something to hold; the work is done by the calls above.
  return true;
}();

}  // namespace

// Ties a class to its description and default instance. These lines stand outside the unnamed
// namespace because they belong to classes of the Replication namespace, while the objects they
// name stay private to this file. Class, description and default are matched by hand, so check all
// three when copying a line.
LYX_DECLARED_RECORD_STATICS(FileInfo, kFileInfoDescription, kFileInfoDefault)
LYX_DECLARED_RECORD_STATICS(DiskType, kDiskTypeDescription, kDiskTypeDefault)
LYX_DECLARED_RECORD_STATICS(DiskChange, kDiskChangeDescription, kDiskChangeDefault)
LYX_DECLARED_RECORD_STATICS(MachineInformation, kMachineInformationDescription, kMachineInformationDefault)

LYX_DECLARED_RECORD_STATICS(HostParameters, kHostParametersDescription, kHostParametersDefault)
void HostParameters::SetHostIP(const Common::String& value) { Lyx::SetField(*this, kHostIP, value); }
// Writes the credentials as one record under "HostCredentials". There is no setter for a single
// part, so changing one value means passing a complete Credentials again.
void HostParameters::SetHostCredentials(const Common::Credentials& value) {
  Lyx::SetField(*this, kHostCredentials, value);
}

// Sets up the statics; the one setter here writes the ID. "Host" has none in this file, so filling
// in a HostParameters object does not by itself put it into a machine.
LYX_DECLARED_RECORD_STATICS(HostedMachine, kHostedMachineDescription, kHostedMachineDefault)
void HostedMachine::SetMachineID(const Common::Guid& value) { Lyx::SetField(*this, kMachineID, value); }

LYX_DECLARED_RECORD_STATICS(DestinationHost, kDestinationHostDescription, kDestinationHostDefault)
void DestinationHost::SetHostID(const Common::String& value) { Lyx::SetField(*this, kHostID, value); }

// From here to RemoteTransportOptions the classes have no setters in this file, so their tables
// are the one place here that shows their keys and kinds.
LYX_DECLARED_RECORD_STATICS(DestinationSettings, kDestinationSettingsDescription, kDestinationSettingsDefault)
LYX_DECLARED_RECORD_STATICS(NewDestinationSettings, kNewDestinationSettingsDescription,
                            kNewDestinationSettingsDefault)
LYX_DECLARED_RECORD_STATICS(ExistingDestinationSettings, kExistingDestinationSettingsDescription,
                            kExistingDestinationSettingsDefault)
LYX_DECLARED_RECORD_STATICS(RemoteTransportOptions, kRemoteTransportOptionsDescription,
                            kRemoteTransportOptionsDefault)

LYX_DECLARED_RECORD_STATICS(ReplicateConfiguration, kReplicateConfigurationDescription,
                            kReplicateConfigurationDefault)
void ReplicateConfiguration::SetOptions(const Options& value) { Lyx::SetField(*this, kOptions, value); }

// The setters below each write one of the four nested records and do not look at the others, so
// they can be called in any order. A part that is not set is not reported by them.
LYX_DECLARED_RECORD_STATICS(ReplicateRequest, kReplicateRequestDescription, kReplicateRequestDefault)
void ReplicateRequest::SetSource(const HostedMachine& value) { Lyx::SetField(*this, kSource, value); }
void ReplicateRequest::SetTargetHost(const DestinationHost& value) { Lyx::SetField(*this, kTargetHost, value); }
// Takes the general DestinationSettings type, which is also the field's type, so the descriptor
// itself makes no difference between a new and an existing destination.
void ReplicateRequest::SetTargetSettings(const DestinationSettings& value) {
  Lyx::SetField(*this, kTargetSettings, value);
}
// The last link of the options' path: Options::SetCbtUsage writes the value,
// ReplicateConfiguration::SetOptions stores the options, and this stores the configuration. The
// dword ends up at Behavior, Options, CbtUsage. Filling in the inner records first and passing
// them outwards gives the complete tree without relying on later changes to an inner object
// reaching the request.
void ReplicateRequest::SetBehavior(const ReplicateConfiguration& value) { Lyx::SetField(*this, kBehavior, value); }

// The remaining classes need just their statics here. Their fields have no setters in this file,
// so a setter added later also needs a named DataField in place of its inline row.
LYX_DECLARED_RECORD_STATICS(ReplicateResponse, kReplicateResponseDescription, kReplicateResponseDefault)
LYX_DECLARED_RECORD_STATICS(FallbackConfiguration, kFallbackConfigurationDescription, kFallbackConfigurationDefault)
LYX_DECLARED_RECORD_STATICS(Fallback, kFallbackDescription, kFallbackDefault)
LYX_DECLARED_RECORD_STATICS(FallbackRequest, kFallbackRequestDescription, kFallbackRequestDefault)
LYX_DECLARED_RECORD_STATICS(FallbackResponse, kFallbackResponseDescription, kFallbackResponseDefault)
LYX_DECLARED_RECORD_STATICS(FailoverConfiguration, kFailoverConfigurationDescription, kFailoverConfigurationDefault)
LYX_DECLARED_RECORD_STATICS(HostAccess, kHostAccessDescription, kHostAccessDefault)
LYX_DECLARED_RECORD_STATICS(FailoverRequest, kFailoverRequestDescription, kFailoverRequestDefault)
LYX_DECLARED_RECORD_STATICS(FailoverResponse, kFailoverResponseDescription, kFailoverResponseDefault)
LYX_DECLARED_RECORD_STATICS(StopFailoverRequest, kStopFailoverRequestDescription, kStopFailoverRequestDefault)
LYX_DECLARED_RECORD_STATICS(StopFailoverResponse, kStopFailoverResponseDescription, kStopFailoverResponseDefault)
LYX_DECLARED_RECORD_STATICS(RestoreConfiguration, kRestoreConfigurationDescription, kRestoreConfigurationDefault)
LYX_DECLARED_RECORD_STATICS(Restoration, kRestorationDescription, kRestorationDefault)
LYX_DECLARED_RECORD_STATICS(RestoreRequest, kRestoreRequestDescription, kRestoreRequestDefault)
LYX_DECLARED_RECORD_STATICS(RestoreResponse, kRestoreResponseDescription, kRestoreResponseDefault)
LYX_DECLARED_RECORD_STATICS(VMParameters, kVMParametersDescription, kVMParametersDefault)
LYX_DECLARED_RECORD_STATICS(MappingSubject, kMappingSubjectDescription, kMappingSubjectDefault)
LYX_DECLARED_RECORD_STATICS(MappedVM, kMappedVMDescription, kMappedVMDefault)
LYX_DECLARED_RECORD_STATICS(MappingResult, kMappingResultDescription, kMappingResultDefault)
LYX_DECLARED_RECORD_STATICS(StopReplicaTestRequest, kStopReplicaTestRequestDescription,
                            kStopReplicaTestRequestDefault)
LYX_DECLARED_RECORD_STATICS(StopReplicaTestResponse, kStopReplicaTestResponseDescription,
                            kStopReplicaTestResponseDefault)

}  // namespace Replication
