// The archive manager's description of one archive, with its settings and clean-up rules.
// Plain records that own all their texts, lists and maps.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/backup/archive/time_period.h"

// Gathers one archive's state in nested value records: an ArchiveInfo holds its ArchiveSettings,
// which hold a DeleteSliceFilter. Copying the outer record therefore copies the whole tree, and
// changes to the copy leave the source alone. The records check nothing and keep no field in step
// with another; that is left to whoever fills them.
enum class ArchiveEncryptionAlgorithm : uint32_t {
  ARCHIVE_ENCRYPTION_ALGORITHM_NONE = 0,
  ARCHIVE_ENCRYPTION_ALGORITHM_AES128 = 1,
  ARCHIVE_ENCRYPTION_ALGORITHM_AES192 = 2,
  ARCHIVE_ENCRYPTION_ALGORITHM_AES256 = 3,
};

namespace ArchiveManagement {

// Keys unique, in UTF-16 code-unit order.
using AttributeMap = std::map<Common::String, Common::String>;

// The clean-up rules of an archive.
struct DeleteSliceFilter {
  Common::TimePeriod SliceAge;
  Common::TimePeriod SkipSliceAge;
  uint32_t SlicesCount = 0;
  uint64_t ArchiveSize = 0;
  uint32_t BackupSet = 0;
  // A number, not a flag: a stored 2 stays 2, where a bool would make it 1.
  uint32_t AffectOtherBackup = 0;
  bool KeepLastSlice = false;
  std::vector<Common::String> SlicesUri;
};

struct ArchiveSettings {
  Common::String Name;
  Common::String Description;
  bool ProtectedByPassword = false;
  DeleteSliceFilter CleanupRules;
  bool IsBackupToFile = false;
  AttributeMap Attributes;
  // A cast from uint32_t keeps even a number without an enumerator, such as 7, so a switch needs a
  // default.
  ArchiveEncryptionAlgorithm EncryptionAlgorithm = ArchiveEncryptionAlgorithm::ARCHIVE_ENCRYPTION_ALGORITHM_NONE;
  uint32_t EncryptionAlgorithmEx = 0;
};

struct ArchiveInfo {
  Common::String ArchiveUri;
  // Starts at 1, unlike the other numbers here, so a zero must be set explicitly.
  uint32_t Type = 1;
  int64_t CreationTime = 0;
  Common::String OwnerID;
  Common::String OwnerName;
  Common::String MachineID;
  Common::String MachineName;
  Common::String InstanceID;
  uint64_t Size = 0;
  uint64_t DataSize = 0;
  uint32_t SlicesNumber = 0;
  ArchiveSettings Settings;
  uint64_t DeduplicatedSize = 0;
  int64_t LastSliceCreationTime = 0;
  uint64_t OriginalDataSize = 0;
  // Separate from Settings.Attributes: a key set in one map is not found through the other.
  AttributeMap Attributes;
  uint64_t CompressedDataSize = 0;
  uint64_t ForIndexingDataSize = 0;
  bool IsDeleted = false;
  std::vector<Common::String> MediaIDs;
  Common::String ClusterID;
  Common::String ClusterName;
  Common::Guid ID;
  Common::Guid LocationID;
  bool IsImmutable = false;
  uint64_t LogicalSize = 0;
};

}  // namespace ArchiveManagement
