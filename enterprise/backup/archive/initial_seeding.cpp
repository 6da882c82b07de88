// Initial seeding verification.
#include "enterprise/backup/archive/initial_seeding.h"

#include <cstdint>

#include "core/common/file_object.h"
#include "core/common/number_parsing.h"
#include "enterprise/backup/archive/archive_info.h"
#include "enterprise/backup/archive/archive_vocabulary.h"

namespace {

// Answers whether an archive counts as seeded by asking the manager for its description and
// reading one attribute. Errors whose chain holds one of these codes mean "no description" and
// give false; other failures are thrown to the caller.
constexpr uint32_t kUnavailableCodes[] = {0xa10007, 0x270030, 0x4002ee, FileError::kNotFound};

}  // namespace

bool IsArchiveInfoUnavailableError(const Common::Error& error) {
  for (const uint32_t code : kUnavailableCodes) {
    if (FileError::ChainHasCode(error, code)) return true;
  }
  return false;
}

bool IsInitialSeedingVerified(ArchiveManagement::ArchiveManagerInternal& manager, const Common::String& location_uri,
                              const Common::String& archive_name, const Common::Credentials& credentials) {
  uint64_t value = 0;
  {
    ArchiveManagement::ArchiveInfo info;
    const Common::Error error = manager.GetArchiveInfo(location_uri, archive_name, credentials, info);
    if (error.IsFailure()) {
      if (IsArchiveInfoUnavailableError(error)) return false;
      throw error;
    }
    const auto found = info.Attributes.find(ArchiveManagement::kInitialSeedingVerifiedAttribute);
    if (found == info.Attributes.end()) return false;
    // A missing attribute and a text that does not parse both end as false, not as an error. "1"
    // gives true, "0" gives false.
    if (!Common::StringToUInt64(value, found->second.c_str(), 10)) return false;
  }
  return value != 0;
}
