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

#define MIGRATION_STREAMS(Type)                                                                       \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value) {   \
    Serialization::WriteFields(serializer, value);                                                    \
    return serializer;                                                                                \
  }                                                                                                   \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value) {   \
    Serialization::ReadFields(deserializer, value);                                                   \
    return deserializer;                                                                              \
  }

MIGRATION_STREAMS(VMVolume)
MIGRATION_STREAMS(VMDiskMetadataKey)
MIGRATION_STREAMS(VMDiskMetadata)
MIGRATION_STREAMS(VMDisk)
MIGRATION_STREAMS(NetworkAdapter)
MIGRATION_STREAMS(NetworkSettings)
MIGRATION_STREAMS(VMConfiguration)

#undef MIGRATION_STREAMS

}  // namespace MigrationManagement
