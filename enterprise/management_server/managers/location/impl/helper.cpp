// The kind of a storage location.
#include "enterprise/management_server/managers/location/impl/helper.h"

#include "core/common/line_tag.h"
#include "core/common/log.h"
#include "core/common/uri/uri.h"
#include "enterprise/common/strings/utf8.h"

namespace LocationManagement {
namespace {

bool StartsWith(const Common::String& text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

// The query of an "omvx:/local" location names a QPV location when it reads as a URI whose
// path is "/qpv". Without a query there is nothing to read: the location is a local folder.
bool QueryNamesQpv(const Uri& uri) {
  const Common::String query = uri.GetQuery();
  if (query.empty()) return false;
  return Uri(query).GetPath() == u"/qpv";
}

}  // namespace

std::string_view LocationKindName(LocationKind kind) {
  switch (kind) {
    case LocationKind::UNKNOWN_LOCATION: return "UNKNOWN_LOCATION";
    case LocationKind::LOCAL_FOLDER_LOCATION: return "LOCAL_FOLDER_LOCATION";
    case LocationKind::NETWORK_SHARE_LOCATION: return "NETWORK_SHARE_LOCATION";
    case LocationKind::FTP_LOCATION: return "FTP_LOCATION";
    case LocationKind::SFTP_LOCATION: return "SFTP_LOCATION";
    case LocationKind::CD_LOCATION: return "CD_LOCATION";
    case LocationKind::TAPE_LOCATION: return "TAPE_LOCATION";
    case LocationKind::STORAGE_SERVER_LOCATION: return "STORAGE_SERVER_LOCATION";
    case LocationKind::QPV_LOCATION: return "QPV_LOCATION";
    case LocationKind::REMOVABLE_DRIVE_LOCATION: return "REMOVABLE_DRIVE_LOCATION";
    case LocationKind::ONLINE_LOCATION: return "ONLINE_LOCATION";
    case LocationKind::NFS_SHARE_LOCATION: return "NFS_SHARE_LOCATION";
    case LocationKind::ESX_LOCATION: return "ESX_LOCATION";
  }
  return "";
}

LocationKind AnalyzeScheme(const Common::String& uri) {
  if (StartsWith(uri, u"ujep:/tape") || StartsWith(uri, u"ujep:///tape") || StartsWith(uri, u"omvx:/tape")) {
    return LocationKind::TAPE_LOCATION;
  }
  const Uri value(uri);
  const Common::String scheme = value.GetScheme();
  const Common::String path = value.GetPath();
  const Common::String key = scheme == u"ujep" ? path : scheme;
  const Uri local(u"omvx:/local");
  const bool names_local = scheme == local.GetScheme() && path == local.GetPath();

  if (key == u"bsp") return LocationKind::STORAGE_SERVER_LOCATION;
  if (names_local && QueryNamesQpv(value)) return LocationKind::QPV_LOCATION;
  if (scheme == u"ujep" && path == u"/qpv") return LocationKind::QPV_LOCATION;
  if (key == u"omvx" && path == u"/removable") return LocationKind::REMOVABLE_DRIVE_LOCATION;
  if (key == u"ftp" || key == u"kwop") return LocationKind::FTP_LOCATION;
  if (key == u"sftp") return LocationKind::SFTP_LOCATION;
  if (key == u"/tape") return LocationKind::TAPE_LOCATION;
  if (key == u"/cd") return LocationKind::CD_LOCATION;
  if (key == u"fd0" || key == u"fd1") return LocationKind::REMOVABLE_DRIVE_LOCATION;
  if (key == u"smb") return LocationKind::NETWORK_SHARE_LOCATION;
  if (key == u"file" && !value.GetHost().empty()) return LocationKind::NETWORK_SHARE_LOCATION;
  if (key == u"nfs") return LocationKind::NFS_SHARE_LOCATION;
  if (key == u"omvx") {
    if (path == u"/online") return LocationKind::ONLINE_LOCATION;
    if (path == u"/ftp" || path == u"/kwop") return LocationKind::FTP_LOCATION;
    if (path == u"/sftp") return LocationKind::SFTP_LOCATION;
    if (path == u"/smb") return LocationKind::NETWORK_SHARE_LOCATION;
  }
  if (key == u"file") return LocationKind::LOCAL_FOLDER_LOCATION;
  if (names_local) return LocationKind::LOCAL_FOLDER_LOCATION;
  if (scheme == u"ujep" || scheme == u"omvx" || scheme == u"yuq") {
    Common::Log(Common::kLogDetail, nullptr,
                Common::MakeLineTag(__FILE__,
                                    "LocationManagement::LocationKind LocationManagement::AnalyzeScheme(const "
                                    "Common::String&)",
                                    168),
                "Failed to deduce kind for uri '%s'", ConvertToUtf8(uri).c_str());
    return LocationKind::UNKNOWN_LOCATION;
  }
  return LocationKind::LOCAL_FOLDER_LOCATION;
}

}  // namespace LocationManagement
