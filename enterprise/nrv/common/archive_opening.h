// Keeping archives open in the host's archive cache: the archive of a plan stage's location,
// and the archive and stream that a finished backup reported in its result.
//
//   NRV::ArchivePair open = NRV::OpenResultArchive(cache, result, credentials, resolver, holder);
//   // ... work on the archive ...
//   NRV::DestroyArchivePair(open);  // or let it go out of scope
#pragma once
#include <memory>

#include "enterprise/backup/archive/credentials.h"
#include "platform/archive_cache_manager.h"

namespace Vesk::Dto {
struct Stage;
}  // namespace Vesk::Dto

namespace NRV {

class OperationResult;

// What OpenResultArchive keeps open; either may be null. Destroying the pair destroys the
// stream first, then the archive.
struct ArchivePair {
  std::unique_ptr<ArchiveManagement::CacheObject> archive;
  std::unique_ptr<ArchiveManagement::CacheObject> stream;
};

// Null for a tape or storage-server location; otherwise the cache's open of the stage's archive
// (MakeArchiveStorageUri of its location and archive name) with `resolver` and the stage's
// location credentials. Errors of the URI rules and the cache pass through.
std::unique_ptr<ArchiveManagement::UpdatableStateHolder> OpenArchiveAtLocation(
    ArchiveManagement::CacheManager& cache, const Vesk::Dto::Stage& stage,
    ArchiveManagement::CredentialsResolver* resolver);

// From the first event of `result` only: when its URI and its "StreamPath" attribute are
// neither tape nor storage-server locations, opens the stream, tells `notified` (may be null),
// then opens the archive of the event's URI, both with `archive_credentials` and `resolver`.
// Otherwise, and without events, an empty pair. What the cache, `notified` or the URI rules
// throw passes through, and what was opened in the call is destroyed on the way out.
ArchivePair OpenResultArchive(ArchiveManagement::CacheManager& cache, const OperationResult& result,
                              const Common::Credentials& archive_credentials,
                              ArchiveManagement::CredentialsResolver* resolver,
                              ArchiveManagement::UpdatableStateHolder* notified);

// Destroys the stream object, then the archive object, and leaves both null.
void DestroyArchivePair(ArchivePair& pair);

}  // namespace NRV
