// The disk restore options with the file operations they carry: their writers and type
// records. Nothing of them is read in this module; every other disk-management type is known
// only by its type record.
//
//   DiskManagement::RestoreBackupOptions options;
//   options.MaxWriteThreadCount = Core::Checked<uint16_t>(4);
//   serializer << options;   // 22 fields, each F { "checked_type" { "is_init", "value" } }
//
// A set value's key requests module 57 for the configuration records, 56 for the file
// operations and 0 for scalars, with its type's record on nested values; the file operations'
// "item" keys request 56 with the FileOperation record.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/configuration/backup_configuration.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/serialize/enum_names.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/meta_info.h"
#include "enterprise/serialize/optional.h"

namespace DiskManagement {

enum FileOperationType : uint32_t {
  FileCreate = 1,
  FileDelete = 2,
};

// A file to create with its content, or to delete, on the restored system.
struct FileOperation {
  std::u16string Filename;
  FileOperationType Action = FileCreate;
  std::vector<uint8_t> Content;
  bool operator==(const FileOperation&) const = default;
};

struct InstallFilesOptions {
  std::vector<FileOperation> FileOperations;
  bool operator==(const InstallFilesOptions&) const = default;
};

// Every option is either set or left alone, so "not set" differs from a default value.
struct RestoreBackupOptions {
  Core::Checked<ConfigurationManagement::CommandConfiguration> PreCmd;
  Core::Checked<ConfigurationManagement::CommandConfiguration> PostCmd;
  Core::Checked<ConfigurationManagement::CommandConfiguration> PreSnapshotCmd;
  Core::Checked<ConfigurationManagement::CommandConfiguration> PostSnapshotCmd;
  Core::Checked<bool> UseActiveRestore;
  Core::Checked<bool> ValidateBefore;
  Core::Checked<bool> ValidateAfter;
  Core::Checked<bool> CheckFS;
  Core::Checked<bool> ChangeSid;
  Core::Checked<bool> RebootAfterOperation;
  Core::Checked<ConfigurationManagement::PriorityConfiguration> Priority;
  Core::Checked<bool> RunBareMetalRestore;
  Core::Checked<ConfigurationManagement::FtpConnectionConfiguration> FtpConfiguration;
  Core::Checked<Common::Guid> IncrementalRestorePreviousSliceGuid;
  Core::Checked<ConfigurationManagement::DiskRestoreConfiguration> DiskRestore;
  Core::Checked<bool> LoadAllSlices;
  Core::Checked<InstallFilesOptions> FileOperations;
  Core::Checked<bool> FixBootability;
  Core::Checked<bool> MakeDisksOnline;
  Core::Checked<bool> UseIncrementalRestore;
  Core::Checked<uint16_t> MaxWriteThreadCount;
  Core::Checked<uint32_t> MultiStreamingCount;
};

// The unit's 38 type records in the order they are built, "DiskManagement::FileSystem" first;
// each holds one trait {"Is", StringValue, qualified name}. Read-only, any thread.
std::span<const Serialization::MetaInfo> TypeRecords();
// The unit's two field-trait maps, each {"Password": {"Obscured", NilValue, ""}}; no writer
// here consults them.
std::span<const Serialization::FieldMetaInfoMap> PasswordFieldTraits();

// The writers write their fields into the object the caller opened; serializer errors pass
// through with the opened objects ended. An Action without a name is written as its number
// after the unknown-value report.
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const RestoreBackupOptions& value);
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const InstallFilesOptions& value);
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const FileOperation& value);
Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const FileOperationType& value);

}  // namespace DiskManagement

// The InstallFilesOptions record is put on a set "FileOperations" value, the FileOperation
// record on its "item" keys.
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<DiskManagement::RestoreBackupOptions>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<DiskManagement::InstallFilesOptions>();
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<DiskManagement::FileOperation>();

template <>
struct Serialization::EnumTable<DiskManagement::FileOperationType> {
  static constexpr const char* kTypeName = "FileOperationType";
  static constexpr EnumName kNames[] = {
      {DiskManagement::FileCreate, "FileCreate"},
      {DiskManagement::FileDelete, "FileDelete"},
  };
  static constexpr EnumSite kSite = {"disk_common", 104};
};

// Field tables in write order.
template <>
struct Serialization::Table<DiskManagement::FileOperation> {
  using T = DiskManagement::FileOperation;
  static constexpr uint64_t kModule = 56;
  static constexpr auto kFields =
      std::make_tuple(Field("Filename", &T::Filename), Field("Action", &T::Action), Field("Content", &T::Content));
};

template <>
struct Serialization::Table<DiskManagement::InstallFilesOptions> {
  using T = DiskManagement::InstallFilesOptions;
  static constexpr uint64_t kModule = 56;
  static constexpr auto kFields = std::make_tuple(Field("FileOperations", &T::FileOperations));
};

template <>
struct Serialization::Table<DiskManagement::RestoreBackupOptions> {
  using T = DiskManagement::RestoreBackupOptions;
  static constexpr uint64_t kModule = 56;
  static constexpr auto kFields = std::make_tuple(
      Field("PreCmd", &T::PreCmd), Field("PostCmd", &T::PostCmd), Field("PreSnapshotCmd", &T::PreSnapshotCmd),
      Field("PostSnapshotCmd", &T::PostSnapshotCmd), Field("UseActiveRestore", &T::UseActiveRestore),
      Field("ValidateBefore", &T::ValidateBefore), Field("ValidateAfter", &T::ValidateAfter),
      Field("CheckFS", &T::CheckFS), Field("ChangeSid", &T::ChangeSid),
      Field("RebootAfterOperation", &T::RebootAfterOperation), Field("Priority", &T::Priority),
      Field("RunBareMetalRestore", &T::RunBareMetalRestore), Field("FtpConfiguration", &T::FtpConfiguration),
      Field("IncrementalRestorePreviousSliceGuid", &T::IncrementalRestorePreviousSliceGuid),
      Field("DiskRestore", &T::DiskRestore), Field("LoadAllSlices", &T::LoadAllSlices),
      Field("FileOperations", &T::FileOperations), Field("FixBootability", &T::FixBootability),
      Field("MakeDisksOnline", &T::MakeDisksOnline), Field("UseIncrementalRestore", &T::UseIncrementalRestore),
      Field("MaxWriteThreadCount", &T::MaxWriteThreadCount), Field("MultiStreamingCount", &T::MultiStreamingCount));
};
