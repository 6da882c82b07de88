// The host's location manager (service 154) as the module reaches it: the storage locations
// that hold given URIs, and the description of a location. Shared by the module and the host.
#pragma once
#include <cstdint>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/management_server/managers/location/impl/helper.h"

namespace LocationManagement {

// The options of a lookup by URI, in the host's order; what each means is the host's. The
// module asks for the locations whose URI equals a text with MatchUri on, UriComparison 2 and
// the three levels 1.
struct LocationLookupOptions {
  bool IncludeDeleted = false;
  bool MatchUri = false;
  uint32_t UriComparison = 0;
  uint32_t DetailLevel = 0;
  uint32_t CredentialsLevel = 0;
  uint32_t StatusLevel = 0;
};

// One location as the host describes it; the module reads these four fields.
struct LocationDescription {
  Common::Guid ID;
  Common::String HostName;
  LocationKind Kind = LocationKind::UNKNOWN_LOCATION;
  Common::String StorageUri;
};

class LocationManager {
 public:
  LocationManager() = default;
  LocationManager(const LocationManager&) = delete;
  LocationManager& operator=(const LocationManager&) = delete;
  virtual ~LocationManager() = default;

  // Appends the locations that hold `uris` to `locations`, the one to use first. A returned
  // error whose head code is not 0 is a failure. Any thread.
  virtual Common::Error FindLocationsByUri(const std::vector<Common::String>& uris,
                                           const LocationLookupOptions& options,
                                           std::vector<LocationDescription>& locations) = 0;
  // Fills `location` with the location that `uri` names, reached with `credentials`; what
  // `flag` asks is the host's (the module passes false). A returned error whose head code is
  // not 0 is a failure. Any thread.
  virtual Common::Error GetLocationByUri(const Common::String& uri, const Common::Credentials& credentials, bool flag,
                                         LocationDescription& location) = 0;

  // Slots 5 to 11: the manager's other operations, not the module's to call.
  virtual void ReservedOperation05() {}
  virtual void ReservedOperation06() {}
  virtual void ReservedOperation07() {}
  virtual void ReservedOperation08() {}
  virtual void ReservedOperation09() {}
  virtual void ReservedOperation10() {}
  virtual void ReservedOperation11() {}

  // The twelfth slot: fills `location` with the description of the location at `uri`,
  // reached with `credentials` (its Kind is TAPE_LOCATION for a tape). A returned error whose
  // head code is not 0 is a failure. Blocks the calling thread until the manager answers; any
  // thread.
  virtual Common::Error Describe(const Common::String& uri, const Common::Credentials& credentials,
                                 LocationDescription& location) = 0;
};

}  // namespace LocationManagement
