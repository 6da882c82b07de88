// The archive vocabulary, in declaration order.
#include "enterprise/backup/archive/archive_vocabulary.h"

namespace ArchiveManagement {

// Defines the shared strings that the header declares extern; without that header the const
// definitions would be local to this file. They are matched as whole texts, so spelling, case and
// braces are part of each value. Code that runs during static initialization elsewhere cannot
// count on them being built yet.
const Common::String kIdentifierA7590FC4 = u"A7590FC4-1643-487D-A8F7-D514F8820A7F";
const Common::String kIdentifier8DCAAB11 = u"{8DCAAB11-E26B-45C8-AAA8-865984293DA3}";
const Common::String kIdentifierE284F591 = u"{E284F591-A633-4FB9-844C-8D9DB2B4F863}";

const Common::String kArchive3FormatKind = u"archive3format";
const Common::String kPdsiKind = u"pdsi";
// This text is also the beginning of "pdsi" and "pds-status", so kinds have to be compared whole,
// not by prefix.
const Common::String kPdsKind = u"pds";
const Common::String kCvtKind = u"cvt";
const Common::String kPdsStatusKind = u"pds-status";
const Common::String kLegacyIbsuArchiveKind = u"legacy-ibsu-archive";

const Common::String kIdentifier363FAE91 = u"{363FAE91-4C4F-42E7-B3AA-BCA8BDAB79C0}";
const Common::String kIdentifierEC4C7738 = u"{EC4C7738-9F4B-4F1C-9ED0-E29CD70C3AED}";
const Common::String kIdentifierDD212122 = u"{DD212122-6CA8-4CFE-9CA9-DE586882C979}";
// Written without braces, like kIdentifierA7590FC4, while the other five identifiers carry them. A
// comparison by text sees the braces as a difference.
const Common::String kIdentifierA7DD6F2A = u"A7DD6F2A-1DD6-4221-8643-94F0CACCE8BD";

const Common::String kArchiveIdAttribute = u"archive-id";
const Common::String kStorageUriAttribute = u"storage-uri";
// IsInitialSeedingVerified looks this key up in an archive's attributes; a changed spelling would
// make it find nothing and answer false.
const Common::String kInitialSeedingVerifiedAttribute = u"initial-seeding-verified";
const Common::String kDisplayNameAttribute = u"display-name";
const Common::String kResourceNameAttribute = u"resource-name";
const Common::String kResourceTypeAttribute = u"resource-type";
const Common::String kInstanceTypeAttribute = u"instance-type";
const Common::String kPlanIdAttribute = u"plan-id";
const Common::String kPlanNameAttribute = u"plan-name";
const Common::String kCentralizedPlanIdAttribute = u"centralized-plan-id";
const Common::String kForensicAttribute = u"forensic";
const Common::String kCloudLegacyAttribute = u"cloud-legacy";
const Common::String kAppendOnlySemanticAttribute = u"append-only-semantic";

// Each doubled backslash in the literal is one separator in the stored path.
const Common::String kForensicDataFolder = u"Brimtel\\Amber Keep\\Forensic data";

const Common::String kNotaryCertificateInfoField = u"NotaryCertificateInfo";
const Common::String kItemHashField = u"ItemHash";
const Common::String kMerkleRootField = u"MerkleRoot";
const Common::String kMerkleSiblingHashField = u"MerkleSiblingHash";
const Common::String kMerkleSiblingsCountField = u"MerkleSiblingsCount";

const Common::String kArchiveCreatedEvent = u"ArchiveCreated";
const Common::String kArchiveDeletedEvent = u"ArchiveDeleted";
const Common::String kSliceCreatedEvent = u"SliceCreated";
const Common::String kSliceDeletedEvent = u"SliceDeleted";
const Common::String kSliceMetaUpdatedEvent = u"SliceMetaUpdated";

}  // namespace ArchiveManagement
