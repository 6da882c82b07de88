// The disk restore options, the file operations and the disk-management type records.
#include "enterprise/generated/disk_common.h"

#include <array>

#include "enterprise/serialize/serializer.h"
#include "enterprise/serialize/unit_constants.h"

namespace {

const Serialization::UnitConstants kUnitConstants;

// Built in this order, destroyed in reverse at unload.
const std::array<Serialization::MetaInfo, 38> kTypeRecords = {
    Serialization::MakeTypeRecord("DiskManagement::FileSystem"),
    Serialization::MakeTypeRecord("DiskManagement::Volume"),
    Serialization::MakeTypeRecord("DiskManagement::SubDisk"),
    Serialization::MakeTypeRecord("DiskManagement::Space"),
    Serialization::MakeTypeRecord("DiskManagement::Disk"),
    Serialization::MakeTypeRecord("DiskManagement::DiskGroup"),
    Serialization::MakeTypeRecord("DiskManagement::Version"),
    Serialization::MakeTypeRecord("DiskManagement::OperatingSystemVersionInformation"),
    Serialization::MakeTypeRecord("DiskManagement::OperatingSystem"),
    Serialization::MakeTypeRecord("DiskManagement::Computer"),
    Serialization::MakeTypeRecord("DiskManagement::ComputerIdentifier"),
    Serialization::MakeTypeRecord("DiskManagement::View"),
    Serialization::MakeTypeRecord("DiskManagement::BackupParameters"),
    Serialization::MakeTypeRecord("DiskManagement::SmartSpace"),
    Serialization::MakeTypeRecord("DiskManagement::Range"),
    Serialization::MakeTypeRecord("DiskManagement::Analysis"),
    Serialization::MakeTypeRecord("DiskManagement::AlignmentSettings"),
    Serialization::MakeTypeRecord("DiskManagement::Context"),
    Serialization::MakeTypeRecord("DiskManagement::Operation"),
    Serialization::MakeTypeRecord("DiskManagement::CopyDiskOptions"),
    Serialization::MakeTypeRecord("DiskManagement::DriverStorage"),
    Serialization::MakeTypeRecord("DiskManagement::ForcedDriver"),
    Serialization::MakeTypeRecord("DiskManagement::ApplyDriversOptions"),
    Serialization::MakeTypeRecord("DiskManagement::InstallMacosOptions"),
    Serialization::MakeTypeRecord("DiskManagement::FileOperation"),
    Serialization::MakeTypeRecord("DiskManagement::InstallFilesOptions"),
    Serialization::MakeTypeRecord("DiskManagement::RestoreBackupOptions"),
    Serialization::MakeTypeRecord("DiskManagement::BackupObject"),
    Serialization::MakeTypeRecord("DiskManagement::ObjectSelectionRules"),
    Serialization::MakeTypeRecord("DiskManagement::Checkpoint"),
    Serialization::MakeTypeRecord("DiskManagement::DisksAutomapOptions"),
    Serialization::MakeTypeRecord("DiskManagement::VolumesAutomapOptions"),
    Serialization::MakeTypeRecord("DiskManagement::TargetSpace"),
    Serialization::MakeTypeRecord("DiskManagement::TargetDisk"),
    Serialization::MakeTypeRecord("DiskManagement::ConvertDiskOptions"),
    Serialization::MakeTypeRecord("DiskManagement::CopyDiskAnalysis"),
    Serialization::MakeTypeRecord("DiskManagement::DiskOperationResult"),
    Serialization::MakeTypeRecord("DiskManagement::ViewOptions"),
};
constexpr size_t kFileOperationRecord = 24;
constexpr size_t kInstallFilesOptionsRecord = 25;
constexpr size_t kRestoreBackupOptionsRecord = 26;

const std::array<Serialization::FieldMetaInfoMap, 2> kPasswordFieldTraits = {
    Serialization::FieldMetaInfoMap({{"Password", {{"Obscured", Serialization::kNilValue, ""}}}}),
    Serialization::FieldMetaInfoMap({{"Password", {{"Obscured", Serialization::kNilValue, ""}}}}),
};

}  // namespace

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<DiskManagement::RestoreBackupOptions>() {
  return kTypeRecords[kRestoreBackupOptionsRecord];
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<DiskManagement::InstallFilesOptions>() {
  return kTypeRecords[kInstallFilesOptionsRecord];
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<DiskManagement::FileOperation>() {
  return kTypeRecords[kFileOperationRecord];
}

namespace DiskManagement {

std::span<const Serialization::MetaInfo> TypeRecords() { return kTypeRecords; }

std::span<const Serialization::FieldMetaInfoMap> PasswordFieldTraits() { return kPasswordFieldTraits; }

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const RestoreBackupOptions& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const InstallFilesOptions& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const FileOperation& value) {
  Serialization::WriteFields(serializer, value);
  return serializer;
}

Serialization::Serializer& operator<<(Serialization::Serializer& serializer, const FileOperationType& value) {
  Serialization::WriteEnum(serializer, value);
  return serializer;
}

}  // namespace DiskManagement
