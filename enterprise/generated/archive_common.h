// The archive description, its settings and clean-up rules: their writers and type records.
// Nothing of them is read in this module.
#pragma once
#include <cstdint>
#include <tuple>

#include "enterprise/backup/archive/archive_info.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/serialize/enum_names.h"
#include "enterprise/serialize/field_table.h"

template <>
struct Serialization::EnumTable<ArchiveEncryptionAlgorithm> {
  using E = ArchiveEncryptionAlgorithm;
  static constexpr const char* kTypeName = "ArchiveEncryptionAlgorithm";
  static constexpr EnumName kNames[] = {
      {static_cast<uint32_t>(E::ARCHIVE_ENCRYPTION_ALGORITHM_NONE), "ARCHIVE_ENCRYPTION_ALGORITHM_NONE"},
      {static_cast<uint32_t>(E::ARCHIVE_ENCRYPTION_ALGORITHM_AES128), "ARCHIVE_ENCRYPTION_ALGORITHM_AES128"},
      {static_cast<uint32_t>(E::ARCHIVE_ENCRYPTION_ALGORITHM_AES192), "ARCHIVE_ENCRYPTION_ALGORITHM_AES192"},
      {static_cast<uint32_t>(E::ARCHIVE_ENCRYPTION_ALGORITHM_AES256), "ARCHIVE_ENCRYPTION_ALGORITHM_AES256"},
  };
  static constexpr EnumSite kSite = {"archive_common", 264};
};

// Writes the narrow text "ArchiveEncryptionAlgorithm" with the value's name into the open
// object; a value above 3 is written as its number after the unknown-value report.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ArchiveEncryptionAlgorithm& value);

namespace ArchiveManagement {

// Each writes the record's fields into the open object; serializer errors pass through and the
// objects opened are closed on the way out.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const DeleteSliceFilter& value);
// "EncryptionAlgorithm" goes fourth, right after "ProtectedByPassword".
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ArchiveSettings& value);
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const ArchiveInfo& value);

}  // namespace ArchiveManagement

// "Is" = the qualified type name; read-only, any thread. The settings' and the filter's
// records are what their fields' keys carry.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ArchiveManagement::ArchiveInfo>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ArchiveManagement::ArchiveSettings>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<ArchiveManagement::DeleteSliceFilter>();

template <>
struct Serialization::Table<ArchiveManagement::DeleteSliceFilter> {
  using T = ArchiveManagement::DeleteSliceFilter;
  static constexpr uint64_t kModule = 18;
  static constexpr auto kFields = std::make_tuple(
      Field("SliceAge", &T::SliceAge), Field("SkipSliceAge", &T::SkipSliceAge), Field("SlicesCount", &T::SlicesCount),
      Field("ArchiveSize", &T::ArchiveSize), Field("BackupSet", &T::BackupSet),
      Field("AffectOtherBackup", &T::AffectOtherBackup), Field("KeepLastSlice", &T::KeepLastSlice),
      Field("SlicesUri", &T::SlicesUri));
};

template <>
struct Serialization::Table<ArchiveManagement::ArchiveSettings> {
  using T = ArchiveManagement::ArchiveSettings;
  static constexpr uint64_t kModule = 18;
  static constexpr auto kFields = std::make_tuple(
      Field("Name", &T::Name), Field("Description", &T::Description),
      Field("ProtectedByPassword", &T::ProtectedByPassword), Field("EncryptionAlgorithm", &T::EncryptionAlgorithm),
      Field("CleanupRules", &T::CleanupRules), Field("IsBackupToFile", &T::IsBackupToFile),
      Field("Attributes", &T::Attributes), Field("EncryptionAlgorithmEx", &T::EncryptionAlgorithmEx));
};

template <>
struct Serialization::Table<ArchiveManagement::ArchiveInfo> {
  using T = ArchiveManagement::ArchiveInfo;
  static constexpr uint64_t kModule = 18;
  static constexpr auto kFields = std::make_tuple(
      Field("ArchiveUri", &T::ArchiveUri), Field("Type", &T::Type), Field("CreationTime", &T::CreationTime),
      Field("OwnerID", &T::OwnerID), Field("OwnerName", &T::OwnerName), Field("MachineID", &T::MachineID),
      Field("MachineName", &T::MachineName), Field("InstanceID", &T::InstanceID), Field("Size", &T::Size),
      Field("DataSize", &T::DataSize), Field("SlicesNumber", &T::SlicesNumber), Field("Settings", &T::Settings),
      Field("DeduplicatedSize", &T::DeduplicatedSize), Field("LastSliceCreationTime", &T::LastSliceCreationTime),
      Field("OriginalDataSize", &T::OriginalDataSize), Field("Attributes", &T::Attributes),
      Field("CompressedDataSize", &T::CompressedDataSize), Field("ForIndexingDataSize", &T::ForIndexingDataSize),
      Field("IsDeleted", &T::IsDeleted), Field("MediaIDs", &T::MediaIDs), Field("ClusterID", &T::ClusterID),
      Field("ClusterName", &T::ClusterName), Field("ID", &T::ID), Field("LocationID", &T::LocationID),
      Field("IsImmutable", &T::IsImmutable), Field("LogicalSize", &T::LogicalSize));
};
