// Opening archives in the host's archive cache.
#include "enterprise/nrv/common/archive_opening.h"

#include <utility>

#include "enterprise/managers/vesk/backupers/backup_command/backup_plan.h"
#include "enterprise/management_server/managers/location/impl/helper.h"
#include "enterprise/nrv/common/operation_result.h"
#include "enterprise/nrv/storage_uri/archive_uri.h"

namespace NRV {
namespace {

// Tapes and storage servers are not opened through the cache.
bool IsOutsideTheCache(const Common::String& uri) {
  const LocationManagement::LocationKind kind = LocationManagement::AnalyzeScheme(uri);
  return kind == LocationManagement::LocationKind::TAPE_LOCATION ||
         kind == LocationManagement::LocationKind::STORAGE_SERVER_LOCATION;
}

}  // namespace

std::unique_ptr<ArchiveManagement::UpdatableStateHolder> OpenArchiveAtLocation(
    ArchiveManagement::CacheManager& cache, const Vesk::Dto::Stage& stage,
    ArchiveManagement::CredentialsResolver* resolver) {
  if (IsOutsideTheCache(stage.LocationUri)) return nullptr;
  const Common::String archive_uri = MakeArchiveStorageUri(stage.LocationUri, stage.ArchiveName);
  const Common::Credentials credentials{stage.LocationCredentials.UserName, stage.LocationCredentials.Password};
  return cache.OpenArchiveAtLocation(archive_uri, resolver, credentials);
}

ArchivePair OpenResultArchive(ArchiveManagement::CacheManager& cache, const OperationResult& result,
                              const Common::Credentials& archive_credentials,
                              ArchiveManagement::CredentialsResolver* resolver,
                              ArchiveManagement::UpdatableStateHolder* notified) {
  if (!result.HasOperationResult()) return {};
  const ArchiveEvents events = result.GetOperationResult();
  if (events.empty()) return {};
  const ArchiveEventInfo& first = events.front().second;
  if (IsOutsideTheCache(first.Uri)) return {};
  const auto stream_path = first.Attributes.find("StreamPath");
  if (stream_path == first.Attributes.end()) return {};
  if (IsOutsideTheCache(stream_path->second)) return {};
  ArchivePair pair;
  pair.stream = cache.OpenStream(stream_path->second, resolver, archive_credentials);
  // The holder's default does nothing, so it is told whether or not it overrides it.
  if (notified != nullptr) notified->OnResultArchiveOpening();
  pair.archive = cache.OpenArchive(first.Uri, resolver, archive_credentials);
  return pair;
}

void DestroyArchivePair(ArchivePair& pair) {
  pair.stream.reset();
  pair.archive.reset();
}

}  // namespace NRV
