// The host's archive cache as the module reaches it: the archive manager (service 365) under
// its cache interface opens archives and keeps them open while the returned objects live.
// Shared by the module and the host.
//
// The module calls the operations in slots 2, 4 and 5 after the destructor pair, and the
// workflow the one in slot 1; slot 3 keeps its place and is not the module's to call.
#pragma once
#include <memory>

#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"

namespace ArchiveManagement {

// The host's credentials resolver of a plan; the module only passes it on to the cache.
class CredentialsResolver {
 public:
  CredentialsResolver() = default;
  CredentialsResolver(const CredentialsResolver&) = delete;
  CredentialsResolver& operator=(const CredentialsResolver&) = delete;
  virtual ~CredentialsResolver() = default;
};

// Something the cache keeps open while it lives.
class CacheObject {
 public:
  CacheObject() = default;
  CacheObject(const CacheObject&) = delete;
  CacheObject& operator=(const CacheObject&) = delete;
  virtual ~CacheObject() = default;
};

// An archive held open in the cache with its meta-information state.
class UpdatableStateHolder {
 public:
  UpdatableStateHolder() = default;
  UpdatableStateHolder(const UpdatableStateHolder&) = delete;
  UpdatableStateHolder& operator=(const UpdatableStateHolder&) = delete;
  virtual ~UpdatableStateHolder() = default;

  // Told that the result archive is being opened while the holder keeps its state; nothing by
  // default. May throw Common::Error.
  virtual void OnResultArchiveOpening() {}
};

// Every operation blocks the calling thread until the cache answers; failures are thrown as
// Common::Error. A returned object is owned by the caller; null when the cache has none.
class CacheManager {
 public:
  CacheManager() = default;
  CacheManager(const CacheManager&) = delete;
  CacheManager& operator=(const CacheManager&) = delete;
  virtual ~CacheManager() = default;

  // Keeps the cache for the holder's life.
  virtual std::unique_ptr<CacheObject> HoldCache() = 0;
  // The archive `archive_uri` at its location, reached with the location's credentials.
  virtual std::unique_ptr<UpdatableStateHolder> OpenArchiveAtLocation(const Common::String& archive_uri,
                                                                      CredentialsResolver* resolver,
                                                                      const Common::Credentials& credentials) = 0;
  virtual void ReservedOperation03() {}
  // The archive `archive_uri`, reached with the archive's credentials.
  virtual std::unique_ptr<CacheObject> OpenArchive(const Common::String& archive_uri, CredentialsResolver* resolver,
                                                   const Common::Credentials& credentials) = 0;
  // The archive stream at `stream_path`, reached with the archive's credentials.
  virtual std::unique_ptr<CacheObject> OpenStream(const Common::String& stream_path, CredentialsResolver* resolver,
                                                  const Common::Credentials& credentials) = 0;
};

}  // namespace ArchiveManagement
