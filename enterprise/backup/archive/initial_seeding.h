// Whether an archive's initial seeding has been verified, as its archive manager describes it.
#pragma once
#include "core/common/error.h"
#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "platform/archive_manager.h"

// True when the chain holds a record of 0xa10007, 0x270030, 0x4002ee or 0x40011 (the file
// layer's "not found"): the manager can give no description of the archive.
bool IsArchiveInfoUnavailableError(const Common::Error& error);

// True when the archive's attribute "initial-seeding-verified" reads as a number other than 0
// (blanks around it allowed; a trailing 'H' reads it as hexadecimal). An archive the manager
// cannot describe (IsArchiveInfoUnavailableError) is not verified; any other error of the
// manager is thrown as a Common::Error sharing its chain. The arguments reach the manager
// unchanged. Blocks while the manager answers.
bool IsInitialSeedingVerified(ArchiveManagement::ArchiveManagerInternal& manager, const Common::String& location_uri,
                              const Common::String& archive_name, const Common::Credentials& credentials);
