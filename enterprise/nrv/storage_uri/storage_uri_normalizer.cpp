// Storage location URIs in their canonical form.
#include "enterprise/nrv/storage_uri/storage_uri_normalizer.h"

#include <string_view>

#include "core/common/error.h"
#include "core/common/icu_text_services.h"
#include "core/common/safe_assert.h"
#include "core/common/uri/utils.h"
#include "enterprise/backup/online/online_uri/impl/online_provider_settings.h"
#include "enterprise/backup/online/online_uri/impl/online_uri.h"
#include "enterprise/backup/utils/volume_uri_parser.h"
#include "enterprise/management_server/managers/location/impl/helper.h"

namespace {

// The assertion of a prefix past the end names this unit and line.
constexpr const char kAssertFile[] = "storage_uri_normalizer";
constexpr int kOutOfIndexLine = 45;

bool StartsWith(const Common::String& text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

bool IsTapeLocationText(const Common::String& text) {
  return StartsWith(text, u"ujep:/tape") || StartsWith(text, u"ujep:///tape") || StartsWith(text, u"omvx:/tape");
}

Common::String LowerCasePrefix(const Common::String& text, size_t count) {
  if (count > text.size()) {
    Common::SafeAssert("!\"Out of index access\"", kAssertFile, kOutOfIndexLine);
    return text;
  }
  Common::String prefix = text.substr(0, count);
  Common::ToLower(prefix);
  return prefix + text.substr(count);
}

namespace {

const Common::String kQpvLocation = u"ujep:/qpv";

bool IsFtpFamily(const Common::String& scheme) {
  return scheme == u"ftp" || scheme == u"kwop" || scheme == u"sftp" || scheme == u"bsp";
}

// The path with "/" separators (when `convert_backslashes`), its archive file name cut off and
// a trailing "/"; the empty path stays empty.
Common::String Finish(Common::String path, bool convert_backslashes) {
  if (convert_backslashes) {
    for (char16_t& unit : path) {
      if (unit == u'\\') unit = u'/';
    }
  }
  StripArchiveFileName(path);
  if (path.empty()) return path;
  if (path.back() != u'/') path.push_back(u'/');
  return path;
}

}  // namespace

Common::String StorageUriNormalizer::NormalizeOnlineUri(const Uri& uri) {
  switch (GetOnlineProviderKind(uri)) {
    case OnlineProviderKind::MicrosoftAzure: return MakeMicrosoftAzureUri(GetMicrosoftAzureInfo(uri)).ToString();
    case OnlineProviderKind::Google: return MakeGoogleUri(GetGoogleInfo(uri)).ToString();
    case OnlineProviderKind::AmazonS3: return MakeAmazonS3Uri(GetAmazonS3Info(uri)).ToString();
    case OnlineProviderKind::S3Compatible: return MakeS3CompatibleUri(GetS3CompatibleInfo(uri)).ToString();
    case OnlineProviderKind::None:
    case OnlineProviderKind::Brimtel: break;
  }
  if (HasQueryValue(uri, u"computer")) return ExtractBoxUri(uri).ToString();
  if (HasQueryValue(uri, u"account")) return ExtractAccountUri(uri).ToString();
  return Uri(uri).ToString();
}

Common::String StorageUriNormalizer::GetRemovableLocationUri(const Uri& uri) {
  Common::String location;
  Common::String name;
  Backup::Utils::SplitVolumeUri(Uri(uri).ToString(), location, name);
  return location;
}

Common::String NormalizeStorageUri(StorageUriNormalizer& normalizer, const Common::String& text) {
  if (text.empty()) return text;
  if (IsTapeLocationText(text)) return text;
  Uri uri(text);
  const Common::String scheme = uri.GetScheme();
  if (scheme == u"file" && uri.GetHost().empty()) return Finish(UriToLocalPath(text), true);
  if (scheme == u"omvx" && uri.GetPath() == u"/online") return normalizer.NormalizeOnlineUri(uri);

  const LocationManagement::LocationKind kind = LocationManagement::AnalyzeScheme(text);
  if (kind == LocationManagement::LocationKind::QPV_LOCATION) return kQpvLocation;
  if (kind == LocationManagement::LocationKind::REMOVABLE_DRIVE_LOCATION) {
    return normalizer.GetRemovableLocationUri(uri);
  }

  const Common::String wrapped = UnwrapVirtualLocationUri(text);
  const Uri wrapped_uri(wrapped);
  if (scheme == u"omvx" && uri.GetPath() == u"/local" && wrapped_uri.GetPath() != u"/qpv") {
    return Finish(UriToLocalPath(wrapped), true);
  }
  const Common::String wrapped_scheme = wrapped_uri.GetScheme();
  if (wrapped_scheme == u"file" && !wrapped_uri.GetHost().empty()) return Finish(UriToLocalPath(wrapped), true);
  if (wrapped_scheme == u"smb") {
    // "smb:" goes, the "/" after it stays.
    return Finish(StartsWith(wrapped, u"smb:/") ? wrapped.substr(4) : wrapped, true);
  }
  if (wrapped_scheme == u"nfs") return Finish(wrapped, false);
  if (IsFtpFamily(wrapped_scheme)) return Finish(LowerCaseSchemeAndHost(wrapped), false);
  return text;
}

Common::String NormalizeStorageUri(const Common::String& text) {
  StorageUriNormalizer normalizer;
  return NormalizeStorageUri(normalizer, text);
}

Common::String UriToLocalPath(const Common::String& text) {
  if (!StartsWith(text, u"file:")) return text;
  const Uri uri(text);
  const Common::String scheme = uri.GetScheme();
  if (scheme == u"smb" || scheme == u"nfs" || (scheme == u"file" && !uri.GetHost().empty())) {
    return u"\\\\" + uri.GetHost() + uri.GetPath();
  }
  return UriUtils::DecodeSymbols(text.substr(5));
}

Common::String LowerCaseSchemeAndHost(const Common::String& text) {
  const size_t authority = text.find(u"//");
  if (authority == Common::String::npos || authority + 2 >= text.size()) return LowerCasePrefix(text, text.size());
  const size_t slash = text.find(u'/', authority + 2);
  if (slash == Common::String::npos) return LowerCasePrefix(text, text.size());
  return LowerCasePrefix(text, slash);
}

void StripArchiveFileName(Common::String& path) {
  if (!Backup::Utils::HasArchiveExtension(path)) return;
  const size_t separator = path.find_last_of(u"/\\");
  if (separator == Common::String::npos) {
    path.clear();
    return;
  }
  path.resize(separator + 1);
}

Common::String UnwrapVirtualLocationUri(const Common::String& text) {
  try {
    const Uri uri(text);
    if (uri.GetScheme() == u"omvx") return uri.GetQuery();
  } catch (const Common::Error&) {
  }
  return text;
}

bool IsVmFileUri(const Common::String& text) {
  try {
    return Uri(text).GetPath() == Uri(u"omvx:/vmfile").GetPath();
  } catch (const Common::Error&) {
    return false;
  }
}
