// The archive vocabulary of the archive management interface: archive kind names and the
// identifier texts declared beside them, attribute keys, the forensic data folder, notarization
// field names and archive event names. Built when the module loads; read-only afterwards.
#pragma once
#include "core/common/string.h"

namespace ArchiveManagement {

// Identifier texts, named by their first group; which kind each belongs to is the archive
// manager's affair.
extern const Common::String kIdentifierA7590FC4;  // "A7590FC4-1643-487D-A8F7-D514F8820A7F"
extern const Common::String kIdentifier8DCAAB11;  // "{8DCAAB11-E26B-45C8-AAA8-865984293DA3}"
extern const Common::String kIdentifierE284F591;  // "{E284F591-A633-4FB9-844C-8D9DB2B4F863}"

// Archive kind names.
extern const Common::String kArchive3FormatKind;      // "archive3format"
extern const Common::String kPdsiKind;                // "pdsi"
extern const Common::String kPdsKind;                 // "pds"
extern const Common::String kCvtKind;                 // "cvt"
extern const Common::String kPdsStatusKind;           // "pds-status"
extern const Common::String kLegacyIbsuArchiveKind;   // "legacy-ibsu-archive"

extern const Common::String kIdentifier363FAE91;  // "{363FAE91-4C4F-42E7-B3AA-BCA8BDAB79C0}"
extern const Common::String kIdentifierEC4C7738;  // "{EC4C7738-9F4B-4F1C-9ED0-E29CD70C3AED}"
extern const Common::String kIdentifierDD212122;  // "{DD212122-6CA8-4CFE-9CA9-DE586882C979}"
extern const Common::String kIdentifierA7DD6F2A;  // "A7DD6F2A-1DD6-4221-8643-94F0CACCE8BD"

// Keys of an archive's free-form attributes.
extern const Common::String kArchiveIdAttribute;               // "archive-id"
extern const Common::String kStorageUriAttribute;              // "storage-uri"
extern const Common::String kInitialSeedingVerifiedAttribute;  // "initial-seeding-verified"
extern const Common::String kDisplayNameAttribute;             // "display-name"
extern const Common::String kResourceNameAttribute;            // "resource-name"
extern const Common::String kResourceTypeAttribute;            // "resource-type"
extern const Common::String kInstanceTypeAttribute;            // "instance-type"
extern const Common::String kPlanIdAttribute;                  // "plan-id"
extern const Common::String kPlanNameAttribute;                // "plan-name"
extern const Common::String kCentralizedPlanIdAttribute;       // "centralized-plan-id"
extern const Common::String kForensicAttribute;                // "forensic"
extern const Common::String kCloudLegacyAttribute;             // "cloud-legacy"
extern const Common::String kAppendOnlySemanticAttribute;      // "append-only-semantic"

// A relative folder path with backslash separators.
extern const Common::String kForensicDataFolder;  // "Brimtel\Amber Keep\Forensic data"

// Notarization field names.
extern const Common::String kNotaryCertificateInfoField;  // "NotaryCertificateInfo"
extern const Common::String kItemHashField;               // "ItemHash"
extern const Common::String kMerkleRootField;             // "MerkleRoot"
extern const Common::String kMerkleSiblingHashField;      // "MerkleSiblingHash"
extern const Common::String kMerkleSiblingsCountField;    // "MerkleSiblingsCount"

// Archive event names.
extern const Common::String kArchiveCreatedEvent;    // "ArchiveCreated"
extern const Common::String kArchiveDeletedEvent;    // "ArchiveDeleted"
extern const Common::String kSliceCreatedEvent;      // "SliceCreated"
extern const Common::String kSliceDeletedEvent;      // "SliceDeleted"
extern const Common::String kSliceMetaUpdatedEvent;  // "SliceMetaUpdated"

}  // namespace ArchiveManagement
