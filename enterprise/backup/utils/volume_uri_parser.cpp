// Volume URI parsers.
#include "enterprise/backup/utils/volume_uri_parser.h"

#include <utility>

#include "core/common/safe_assert.h"
#include "core/common/uri/utils.h"
#include "enterprise/backup/online/online_uri/impl/online_provider_settings.h"
#include "enterprise/backup/online/online_uri/impl/online_uri.h"

namespace {

const Common::String kVirtualScheme = u"omvx";
const Common::String kTapeScheme = u"ujep";
const Common::String kStorageServerScheme = u"bsp";
const Common::String kFileScheme = u"file";
const Common::String kRemovablePath = u"/removable";
const Common::String kTapePath = u"/tape";
const Common::String kQpvPath = u"/qpv";
const Common::String kCdPath = u"/cd";
const Common::String kPathKey = u"path";
const Common::String kStridKey = u"strid";

// The position of the last '/' or '\', or npos.
size_t FindLastSeparator(const Common::String& text) { return text.find_last_of(u"/\\"); }

Common::String TextOf(const Uri& uri) {
  Uri copy(uri);
  return copy.ToString();
}

// Holds the whole volume URI text.
class PlaceVolumeNameParser : public Backup::Utils::VolumeNameParser {
 public:
  explicit PlaceVolumeNameParser(Common::String whole) : whole_(std::move(whole)) {}
  Common::String GetVolumeUri() const override { return whole_; }

 protected:
  Common::String whole_;
};

// A tape or storage-server URI: the fragment names the volume.
class DeviceVolumeNameParser final : public PlaceVolumeNameParser {
 public:
  using PlaceVolumeNameParser::PlaceVolumeNameParser;
  Common::String GetVolumeName() const override { return Uri(whole_).GetFragment(); }
  Common::String GetLocationUri() const override {
    Uri uri(whole_);
    uri.SetFragment(Common::String());
    return uri.ToString();
  }
};

// A parser whose location text and volume name are worked out when it is made.
class SplitVolumeNameParser : public PlaceVolumeNameParser {
 public:
  using PlaceVolumeNameParser::PlaceVolumeNameParser;
  Common::String GetVolumeName() const override { return volume_name_; }
  Common::String GetLocationUri() const override { return location_; }

  Common::String location_;
  Common::String volume_name_;
};

class FolderVolumeNameParser final : public SplitVolumeNameParser {
 public:
  using SplitVolumeNameParser::SplitVolumeNameParser;
};

class RemovableVolumeNameParser final : public SplitVolumeNameParser {
 public:
  using SplitVolumeNameParser::SplitVolumeNameParser;
};

class OnlineVolumeNameParser final : public SplitVolumeNameParser {
 public:
  using SplitVolumeNameParser::SplitVolumeNameParser;
  Common::String GetVolumeUri() const override { return AddStreamToUri(location_, volume_name_); }
};

// Up to and including the last separator is the location, the decoded rest the volume name;
// a text without a separator leaves the parser as it is.
void SplitFolderAndName(SplitVolumeNameParser& parser, const Common::String& text) {
  const size_t separator = FindLastSeparator(text);
  if (separator == Common::String::npos) return;
  parser.location_ = text.substr(0, separator + 1);
  parser.volume_name_ = UriUtils::DecodeSymbols(text.substr(separator + 1));
}

// An "omvx" URI whose query holds the real location.
void SplitNestedVolumeUri(SplitVolumeNameParser& parser, const Uri& volume) {
  if (volume.GetPath().empty() || volume.GetQuery().empty()) return;
  const Uri inner(volume.GetQuery());
  if (inner.GetHost().empty() && inner.GetScheme() != kFileScheme) {
    SplitFolderAndName(parser, TextOf(volume));
    return;
  }
  SplitFolderAndName(parser, TextOf(inner));
  if (parser.volume_name_.empty()) {
    SplitFolderAndName(parser, TextOf(volume));
    return;
  }
  Uri location(volume);
  location.SetQuery(parser.location_);
  parser.location_ = location.ToString();
}

std::unique_ptr<Backup::Utils::VolumeNameParser> MakeRemovableParser(const Common::String& text) {
  auto parser = std::make_unique<RemovableVolumeNameParser>(text);
  Uri uri(text);
  Common::String strid;
  Common::String path;
  if (IsRemovableUri(uri.ToString())) {
    UriUtils::QueryMap map;
    UriUtils::ParseQuery(uri.GetQuery(), map);
    if (const auto found = map.find(kStridKey); found != map.end()) strid = found->second;
    if (const auto found = map.find(kPathKey); found != map.end()) path = found->second;
  }
  const size_t pos = FindLastSeparator(path);
  // A path without a separator is a name in the drive's top folder.
  if (pos == Common::String::npos) Common::SafeAssert("pos != Common::String::npos", __FILE__, 242);
  const size_t name_start = pos == Common::String::npos ? 0 : pos + 1;
  parser->volume_name_ = UriUtils::DecodeSymbols(path.substr(name_start));
  parser->location_ = MakeRemovableUri(strid, path.substr(0, name_start)).ToString();
  return parser;
}

std::unique_ptr<Backup::Utils::VolumeNameParser> MakeFolderParser(const Common::String& text, const Uri* nested) {
  auto parser = std::make_unique<FolderVolumeNameParser>(text);
  if (nested != nullptr) {
    SplitNestedVolumeUri(*parser, *nested);
  } else {
    SplitFolderAndName(*parser, text);
  }
  return parser;
}

bool EqualsNoCase(char16_t a, char16_t b) {
  const auto lower = [](char16_t unit) -> char16_t {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
  };
  return lower(a) == lower(b);
}

}  // namespace

namespace Backup::Utils {

std::unique_ptr<VolumeNameParser> CreateVolumeNameParser(const Common::String& volume_uri) {
  if (GetOnlineProviderKind(volume_uri) != OnlineProviderKind::None) {
    auto parser = std::make_unique<OnlineVolumeNameParser>(volume_uri);
    parser->location_ = NormalizeOnlineUri(volume_uri);
    parser->volume_name_ = GetStreamValue(volume_uri);
    return parser;
  }
  const Uri uri(volume_uri);
  const Common::String scheme = uri.GetScheme();
  const Common::String path = uri.GetPath();
  if (scheme == kStorageServerScheme) return std::make_unique<DeviceVolumeNameParser>(volume_uri);
  if (scheme == kTapeScheme && (path == kQpvPath || path == kTapePath)) {
    return std::make_unique<DeviceVolumeNameParser>(volume_uri);
  }
  if (IsRemovableUri(volume_uri)) return MakeRemovableParser(volume_uri);
  if (scheme == kTapeScheme && path == kCdPath) {
    const Common::String query = uri.GetQuery();
    const Uri inner(query);
    return MakeFolderParser(query, inner.GetScheme() == kVirtualScheme ? &inner : nullptr);
  }
  return MakeFolderParser(volume_uri, scheme == kVirtualScheme ? &uri : nullptr);
}

void SplitVolumeUri(const Common::String& volume_uri, Common::String& location_uri, Common::String& volume_name) {
  const std::unique_ptr<VolumeNameParser> parser = CreateVolumeNameParser(volume_uri);
  location_uri = parser->GetLocationUri();
  volume_name = parser->GetVolumeName();
}

bool EndsWithNoCase(const Common::String& text, const Common::String& suffix) {
  if (suffix.empty() || text.size() < suffix.size()) return false;
  const size_t offset = text.size() - suffix.size();
  for (size_t i = suffix.size(); i-- > 0;) {
    if (!EqualsNoCase(text[offset + i], suffix[i])) return false;
  }
  return true;
}

bool HasJvxExtension(const Common::String& name) { return EndsWithNoCase(name, u".jvx"); }
bool HasJvxxExtension(const Common::String& name) { return EndsWithNoCase(name, u".jvxx"); }
bool HasArchiveExtension(const Common::String& name) { return HasJvxExtension(name) || HasJvxxExtension(name); }

void SplitAtLastDot(const Common::String& name, Common::String& base, Common::String& extension) {
  const size_t dot = name.rfind(u'.');
  if (dot == Common::String::npos) {
    base = name;
    extension.clear();
    return;
  }
  base = name.substr(0, dot);
  extension = name.substr(dot);
}

Common::String GetNameWithoutExtension(const Common::String& name) {
  Common::String base;
  Common::String extension;
  SplitAtLastDot(name, base, extension);
  return base;
}

}  // namespace Backup::Utils

bool IsRemovableUri(const Common::String& text) {
  if (text.empty()) return false;
  const Uri uri(text);
  return uri.GetScheme() == kVirtualScheme && uri.GetPath() == kRemovablePath;
}

Uri MakeRemovableUri(const Common::String& strid, const Common::String& path) {
  Uri uri(u"omvx:");
  uri.SetPath(kRemovablePath);
  UriUtils::QueryMap map;
  map[kPathKey] = path;
  map[kStridKey] = strid;
  uri.SetQuery(UriUtils::MakeQuery(map));
  return uri;
}
