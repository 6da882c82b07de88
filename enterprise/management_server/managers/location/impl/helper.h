// The kind of a storage location, told from its URI text.
//
//   LocationManagement::AnalyzeScheme(u"omvx:/online");  // LocationKind::ONLINE_LOCATION
#pragma once
#include <cstdint>
#include <string_view>

#include "core/common/string.h"

namespace LocationManagement {

enum class LocationKind : uint32_t {
  UNKNOWN_LOCATION = 0,
  LOCAL_FOLDER_LOCATION = 1,
  NETWORK_SHARE_LOCATION = 2,
  FTP_LOCATION = 3,
  SFTP_LOCATION = 4,
  CD_LOCATION = 5,
  TAPE_LOCATION = 6,
  STORAGE_SERVER_LOCATION = 7,
  QPV_LOCATION = 8,
  REMOVABLE_DRIVE_LOCATION = 9,
  ONLINE_LOCATION = 10,
  NFS_SHARE_LOCATION = 11,
  ESX_LOCATION = 12,
};

// The text form of a kind: its enumerator name.
std::string_view LocationKindName(LocationKind kind);

// The kind of the location that `uri` names, by its scheme and, for the module's own schemes,
// its path. A location of the module's own schemes that no rule knows is UNKNOWN_LOCATION and
// gets a detail log line. Throws what the URI value throws for a text it cannot read (an empty
// one among them). Any thread.
LocationKind AnalyzeScheme(const Common::String& uri);

}  // namespace LocationManagement
