// The records that describe a virtual machine: its configuration with disks, volumes, disk
// metadata and network settings with their adapters, written and read through field tables.
//
//   auto unit = Lyx::Serialization::SerializeToUnit(configuration, factory);   // "Root", module 17
//
// Nested records of these types are written with the module number 17, scalars, texts,
// optionals and containers with 0. Records are used by one thread at a time.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/optional.h"

namespace MigrationManagement {

// Ordered by the keys' UTF-16 code units.
using TextMap = std::map<std::u16string, std::u16string>;

struct VMVolume {
  std::u16string Index;
  uint64_t Size = 0;
  bool operator==(const VMVolume&) const = default;
};

struct VMDiskMetadataKey {
  std::string ID;
  uint32_t Flags = 0;
  bool operator==(const VMDiskMetadataKey&) const = default;
};

struct VMDiskMetadata {
  VMDiskMetadataKey Key;
  std::vector<uint8_t> Value;
  bool operator==(const VMDiskMetadata&) const = default;
};

struct VMDisk {
  uint32_t Index = 0;
  uint64_t Size = 0;
  uint16_t Type = 0;
  std::vector<VMVolume> Volumes;
  uint16_t AllocationType = 0;
  uint32_t BusNumber = 0;
  uint32_t DeviceNumber = 0;
  uint32_t SectorSize = 0;
  std::list<VMDiskMetadata> Metadata;
  std::u16string Storage;
  bool IsBoot = false;
  bool DeleteOnTermination = false;
  std::u16string StoragePolicyID;
  bool operator==(const VMDisk&) const = default;
};

struct NetworkAdapter {
  uint32_t Type = 0;
  std::u16string NetworkName;
  bool Connected = true;
  TextMap Properties;
  bool operator==(const NetworkAdapter&) const = default;
};

struct NetworkSettings {
  bool IsTemplate = false;
  std::vector<NetworkAdapter> NetworkAdapters;
  bool operator==(const NetworkSettings&) const = default;
};

// Declared with FlavorID before ProcessorsMax; written with "FlavorID" last.
struct VMConfiguration {
  uint16_t Type = 23;
  std::u16string Storage;
  std::u16string Name;
  Core::Optional<uint64_t> Memory;
  Core::Optional<uint32_t> Processors;
  std::vector<VMDisk> Disks;
  std::u16string TargetUri;
  Core::Optional<std::u16string> Host;
  TextMap ExtraConfiguration;
  uint16_t Firmware = 0;
  Core::Optional<std::u16string> ResourcePoolID;
  NetworkSettings Network;
  Core::Optional<std::u16string> InventoryPath;
  Core::Optional<uint32_t> ProcessorCores;
  std::u16string Version;
  Core::Optional<std::u16string> ProjectID;
  Core::Optional<std::u16string> FlavorID;
  Core::Optional<uint32_t> ProcessorsMax;
  Core::Optional<uint32_t> CoreThreads;
  bool operator==(const VMConfiguration&) const = default;
};

}  // namespace MigrationManagement

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::VMVolume>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::VMDiskMetadataKey>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::VMDiskMetadata>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::VMDisk>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::NetworkAdapter>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::NetworkSettings>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<MigrationManagement::VMConfiguration>();

// Field tables in write order.
#define MIGRATION_TABLE(Type, ...)                                 \
  template <>                                                      \
  struct Serialization::Table<MigrationManagement::Type> {         \
    using T = MigrationManagement::Type;                           \
    static constexpr uint64_t kModule = 17;                        \
    static constexpr auto kFields = std::make_tuple(__VA_ARGS__);  \
  }

MIGRATION_TABLE(VMVolume, Field("Index", &T::Index), Field("Size", &T::Size));
MIGRATION_TABLE(VMDiskMetadataKey, Field("ID", &T::ID), Field("Flags", &T::Flags));
MIGRATION_TABLE(VMDiskMetadata, Field("Key", &T::Key), Field("Value", &T::Value));
MIGRATION_TABLE(VMDisk, Field("Index", &T::Index), Field("Size", &T::Size), Field("Type", &T::Type),
                Field("Volumes", &T::Volumes), Field("AllocationType", &T::AllocationType),
                Field("BusNumber", &T::BusNumber), Field("DeviceNumber", &T::DeviceNumber),
                Field("SectorSize", &T::SectorSize), Field("Metadata", &T::Metadata), Field("Storage", &T::Storage),
                Field("IsBoot", &T::IsBoot), Field("DeleteOnTermination", &T::DeleteOnTermination),
                Field("StoragePolicyID", &T::StoragePolicyID));
MIGRATION_TABLE(NetworkAdapter, Field("Type", &T::Type), Field("NetworkName", &T::NetworkName),
                Field("Connected", &T::Connected), Field("Properties", &T::Properties));
MIGRATION_TABLE(NetworkSettings, Field("IsTemplate", &T::IsTemplate), Field("NetworkAdapters", &T::NetworkAdapters));
MIGRATION_TABLE(VMConfiguration, Field("Type", &T::Type), Field("Storage", &T::Storage), Field("Name", &T::Name),
                Field("Memory", &T::Memory), Field("Processors", &T::Processors), Field("Disks", &T::Disks),
                Field("TargetUri", &T::TargetUri), Field("Host", &T::Host),
                Field("ExtraConfiguration", &T::ExtraConfiguration), Field("Firmware", &T::Firmware),
                Field("ResourcePoolID", &T::ResourcePoolID), Field("Network", &T::Network),
                Field("InventoryPath", &T::InventoryPath), Field("ProcessorCores", &T::ProcessorCores),
                Field("Version", &T::Version), Field("ProjectID", &T::ProjectID),
                Field("ProcessorsMax", &T::ProcessorsMax), Field("CoreThreads", &T::CoreThreads),
                Field("FlavorID", &T::FlavorID));

#undef MIGRATION_TABLE

namespace MigrationManagement {

// The writers write the table's fields into the object the caller opened; serializer errors
// pass through. The readers read them from the node the caller entered, each field in its own
// catch of Common::Error, so a missing or failing field keeps what it held; a map keeps the
// first entry of a repeated key.
#define MIGRATION_STREAMS(Type)                                                                       \
  Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const Type& value);   \
  Serialization::Deserializer& operator>>(Serialization::Deserializer& deserializer, Type& value)

MIGRATION_STREAMS(VMVolume);
MIGRATION_STREAMS(VMDiskMetadataKey);
MIGRATION_STREAMS(VMDiskMetadata);
MIGRATION_STREAMS(VMDisk);
MIGRATION_STREAMS(NetworkAdapter);
MIGRATION_STREAMS(NetworkSettings);
MIGRATION_STREAMS(VMConfiguration);

#undef MIGRATION_STREAMS

}  // namespace MigrationManagement
