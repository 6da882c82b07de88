// The details of disk activities.
#include "enterprise/managers/vesk/disk/disk_activity_details.h"

#include <cstdint>
#include <memory>

#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/generated/disk_common.h"
#include "enterprise/serialize/unit_constants.h"

namespace Vesk {
namespace {

using Lyx::FieldDefault;
using Lyx::FieldDescription;

// Defined first, so it is constructed before the dynamically initialized tags and names below and
// destroyed after them. Objects of one source file are initialized in the order of their
// definitions.
const Serialization::UnitConstants kUnitConstants;

// The options a disk restore starts from: priority 3 and the other members' defaults, of
// which only boot fixing, disks online and one write thread are set.
std::unique_ptr<Lyx::Construction::Unit> DefaultRestoreOptions(const Lyx::Construction::UnitFactory& factory) {
  // Goes through the same serializer as real options, so the default of "Options" is a complete
  // structure and not an empty unit. The table of disk restore fields holds this function's
  // address.
  DiskManagement::RestoreBackupOptions options;
  options.Priority.Value.Priority = 3;
  options.FixBootability = Core::Checked<bool>(true);
  options.MakeDisksOnline = Core::Checked<bool>(true);
  options.MaxWriteThreadCount = Core::Checked<uint16_t>(1);
  return Lyx::Serialization::SerializeToUnit(options, factory);
}

// Each record type below repeats this chain: type name, field names, field table, description,
// default instance. The order matters, because each step uses the ones before it and they are
// initialized from top to bottom.
const Common::String kBaseTag = Lyx::MakeTypeName("Vesk::DiskPerformActivityDetails");
const Lyx::StaticName kDataType("DataType");
// The table stores addresses of the names, so the names must be objects that live as long as the
// table, not temporaries.
const FieldDescription kBaseFields[] = {{&kDataType, FieldDefault::kString}};
const Lyx::RecordDescription kBaseDescription = Lyx::DescribeRecord(kBaseTag, kBaseFields);
// constinit makes the compiler reject any initialization at run time. The holder is therefore
// ready, with the address of its creating function, before the first dynamic initializer of the
// program runs.
constinit Lyx::Util::StaticInstance kBaseDefault(&Lyx::CreateRecordDefault<DiskPerformActivityDetails>);

const Common::String kPersistentTag = Lyx::MakeTypeName("Vesk::PersistentData");
const Lyx::StaticName kRecoveryItems("RecoveryItems");
const Lyx::StaticName kRecoveryPoint("RecoveryPoint");
const Lyx::StaticName kBackupLocation("BackupLocation");
const Lyx::StaticName kArchiveName("ArchiveName");
const Lyx::StaticName kResourceType("ResourceType");
// The same property text as kDestinationPath further down, but for the other record: a file
// restore carries one "DestinationPath" itself and another inside its "Persistent" record.
// Renaming one does not rename the other.
const Lyx::StaticName kPersistentDestinationPath("DestinationPath");
const Lyx::StaticName kSliceTenant("SliceTenant");
const Lyx::StaticName kStartedByTenant("StartedByTenant");
const Lyx::StaticName kBitlockerEncrypted("BitlockerEncrypted");
const FieldDescription kPersistentFields[] = {
    {&kRecoveryItems, FieldDefault::kAnyUnit},   {&kRecoveryPoint, FieldDefault::kSQWord},
    {&kBackupLocation, FieldDefault::kString},   {&kArchiveName, FieldDefault::kString},
    {&kResourceType, FieldDefault::kString},     {&kPersistentDestinationPath, FieldDefault::kString},
    {&kSliceTenant, FieldDefault::kString},      {&kStartedByTenant, FieldDefault::kString},
    {&kBitlockerEncrypted, FieldDefault::kBool},
};
const Lyx::RecordDescription kPersistentDescription = Lyx::DescribeRecord(kPersistentTag, kPersistentFields);
constinit Lyx::Util::StaticInstance kPersistentDefault(&Lyx::CreateRecordDefault<PersistentData>);

const Common::String kFileRestoreTag = Lyx::MakeTypeName("Vesk::FileRestoreActivityDetails");
const Lyx::StaticName kDestinationPath("DestinationPath");
const Lyx::StaticName kSourceSliceUri("SourceSliceUri");
const Lyx::StaticName kPersistent("Persistent");
// "Persistent" is a nested record, so its entry names the function that builds the schema of
// PersistentData. The null and 0 before it only fill the positions of members that are not used
// here.
const FieldDescription kFileRestoreFields[] = {
    {&kDestinationPath, FieldDefault::kString},
    {&kSourceSliceUri, FieldDefault::kString},
    {&kPersistent, FieldDefault::kRecord, nullptr, 0, &PersistentData::BuildSchema},
};
const Lyx::RecordDescription kFileRestoreDescription = Lyx::DescribeRecord(kFileRestoreTag, kFileRestoreFields);
constinit Lyx::Util::StaticInstance kFileRestoreDefault(&Lyx::CreateRecordDefault<FileRestoreActivityDetails>);

const Common::String kDiskRestoreTag = Lyx::MakeTypeName("Vesk::DiskRestoreActivityDetails");
const Lyx::StaticName kOptions("Options");
const Lyx::StaticName kSourceObjects("SourceObjects");
// "Options" takes its default from a function in the sixth position, where "Persistent" above uses
// the fifth for a schema. Dropping one of the fillers would shift the function into the wrong
// member.
const FieldDescription kDiskRestoreFields[] = {
    {&kOptions, FieldDefault::kStructure, nullptr, 0, nullptr, &DefaultRestoreOptions},
    {&kSourceObjects, FieldDefault::kArray},
};
const Lyx::RecordDescription kDiskRestoreDescription = Lyx::DescribeRecord(kDiskRestoreTag, kDiskRestoreFields);
constinit Lyx::Util::StaticInstance kDiskRestoreDefault(&Lyx::CreateRecordDefault<DiskRestoreActivityDetails>);

// This record and the partitioning one describe no fields, so their descriptions are made from the
// type name alone, which is what tells them apart.
const Common::String kQpvTag = Lyx::MakeTypeName("Vesk::CreateQPVActivityDetails");
const Lyx::RecordDescription kQpvDescription = Lyx::DescribeRecord(kQpvTag);
constinit Lyx::Util::StaticInstance kQpvDefault(&Lyx::CreateRecordDefault<CreateQPVActivityDetails>);

const Common::String kPartitioningTag = Lyx::MakeTypeName("Vesk::PartitioningActivityDetails");
const Lyx::RecordDescription kPartitioningDescription = Lyx::DescribeRecord(kPartitioningTag);
constinit Lyx::Util::StaticInstance kPartitioningDefault(&Lyx::CreateRecordDefault<PartitioningActivityDetails>);

// The constant exists for its initializer, which registers the types once during static
// initialization. It must stay below the tags it passes on, or they would still be unconstructed.
// A new record type needs a line here as well as its own chain and its statics below. An exception
// that escapes from here ends the process.
const bool kRegistered = [] {
  Lyx::RegisterType(kBaseTag, &DiskPerformActivityDetails::BuildSchema);
  Lyx::RegisterType(kPersistentTag, &PersistentData::BuildSchema);
  Lyx::RegisterType(kFileRestoreTag, &FileRestoreActivityDetails::BuildSchema);
  Lyx::RegisterType(kDiskRestoreTag, &DiskRestoreActivityDetails::BuildSchema);
  Lyx::RegisterType(kQpvTag, &CreateQPVActivityDetails::BuildSchema);
  Lyx::RegisterType(kPartitioningTag, &PartitioningActivityDetails::BuildSchema);
  return true;
}();

}  // namespace

// These lines stand in Vesk itself, outside the unnamed namespace, because members of its classes
// cannot be defined in there. Each line pairs a class with its own description and default by
// hand, so keep the three arguments in step.
LYX_DECLARED_RECORD_STATICS(DiskPerformActivityDetails, kBaseDescription, kBaseDefault)
LYX_DECLARED_RECORD_STATICS(PersistentData, kPersistentDescription, kPersistentDefault)
LYX_DECLARED_RECORD_STATICS(FileRestoreActivityDetails, kFileRestoreDescription, kFileRestoreDefault)
LYX_DECLARED_RECORD_STATICS(DiskRestoreActivityDetails, kDiskRestoreDescription, kDiskRestoreDefault)
LYX_DECLARED_RECORD_STATICS(CreateQPVActivityDetails, kQpvDescription, kQpvDefault)
LYX_DECLARED_RECORD_STATICS(PartitioningActivityDetails, kPartitioningDescription, kPartitioningDefault)

}  // namespace Vesk
