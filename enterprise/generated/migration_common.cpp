// The virtual machine records.
#include "enterprise/generated/migration_common.h"

#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;
const Serialization::MetaInfo kVMVolumeRecord = Serialization::MakeTypeRecord("MigrationManagement::VMVolume");
const Serialization::MetaInfo kVMDiskMetadataKeyRecord =
    Serialization::MakeTypeRecord("MigrationManagement::VMDiskMetadataKey");
const Serialization::MetaInfo kVMDiskMetadataRecord =
    Serialization::MakeTypeRecord("MigrationManagement::VMDiskMetadata");
const Serialization::MetaInfo kVMDiskRecord = Serialization::MakeTypeRecord("MigrationManagement::VMDisk");
const Serialization::MetaInfo kNetworkAdapterRecord =
    Serialization::MakeTypeRecord("MigrationManagement::NetworkAdapter");
const Serialization::MetaInfo kNetworkSettingsRecord =
    Serialization::MakeTypeRecord("MigrationManagement::NetworkSettings");
const Serialization::MetaInfo kVMConfigurationRecord =
    Serialization::MakeTypeRecord("MigrationManagement::VMConfiguration");

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::VMVolume>() {
  return kVMVolumeRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::VMDiskMetadataKey>() {
  return kVMDiskMetadataKeyRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::VMDiskMetadata>() {
  return kVMDiskMetadataRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::VMDisk>() {
  return kVMDiskRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::NetworkAdapter>() {
  return kNetworkAdapterRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::NetworkSettings>() {
  return kNetworkSettingsRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::VMConfiguration>() {
  return kVMConfigurationRecord;
}

namespace MigrationManagement {

SERIALIZATION_FIELD_STREAMS(VMVolume)
SERIALIZATION_FIELD_STREAMS(VMDiskMetadataKey)
SERIALIZATION_FIELD_STREAMS(VMDiskMetadata)
SERIALIZATION_FIELD_STREAMS(VMDisk)
SERIALIZATION_FIELD_STREAMS(NetworkAdapter)
SERIALIZATION_FIELD_STREAMS(NetworkSettings)
SERIALIZATION_FIELD_STREAMS(VMConfiguration)

}  // namespace MigrationManagement
