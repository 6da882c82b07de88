// Online storage location URIs.
#include "enterprise/backup/online/online_uri/impl/online_uri.h"

#include <utility>

#include "core/common/error_location.h"
#include "core/common/localized_text.h"
#include "core/common/number_parsing.h"
#include "core/common/placeholders.h"
#include "core/common/trace.h"
#include "enterprise/backup/online/online_uri/backup_error.h"
#include "enterprise/backup/online/online_uri/online_uri_keys.h"

namespace {

// Location ids of this file's error sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x428996DEDF0D8A54ull;

const Common::String kOnlineScheme = u"omvx";
const Common::String kOnlinePath = u"/online";

const Common::String& ValueOrEmpty(const UriUtils::QueryMap& map, const Common::String& key) {
  static const Common::String kEmpty;
  const auto found = map.find(key);
  return found == map.end() ? kEmpty : found->second;
}

OnlineProviderKind KindOfProvider(const Common::String& provider) {
  if (provider == OnlineUri::kMicrosoftAzureProvider) return OnlineProviderKind::MicrosoftAzure;
  if (provider == OnlineUri::kGoogleProvider) return OnlineProviderKind::Google;
  if (provider == OnlineUri::kAmazonS3Provider) return OnlineProviderKind::AmazonS3;
  if (provider == OnlineUri::kS3CompatibleProvider) return OnlineProviderKind::S3Compatible;
  if (provider == OnlineUri::kBrimtelProvider) return OnlineProviderKind::Brimtel;
  return OnlineProviderKind::None;
}

uint32_t TextKeyOf(uint32_t code) {
  return code == Backup::kErrorOtherOnlineProvider ? Common::Texts::kOnlineUriOtherProvider
                                                   : Common::Texts::kOnlineUriInvalid;
}

}  // namespace

OnlineProviderKind ParseOnlineUri(const Uri& uri, UriUtils::QueryMap& map) {
  if (uri.GetScheme() != kOnlineScheme) return OnlineProviderKind::None;
  if (uri.GetPath() != kOnlinePath) return OnlineProviderKind::None;
  UriUtils::ParseQuery(uri.GetQuery(), map);
  const auto provider = map.find(OnlineUri::kProviderKey);
  if (provider == map.end()) return OnlineProviderKind::None;
  return KindOfProvider(provider->second);
}

OnlineProviderKind GetOnlineProviderKind(const Uri& uri) {
  UriUtils::QueryMap map;
  return ParseOnlineUri(uri, map);
}

OnlineProviderKind GetOnlineProviderKind(const Common::String& text) {
  if (text.empty()) return OnlineProviderKind::None;
  return GetOnlineProviderKind(Uri(text));
}

Common::String GetQueryValue(const Uri& uri, const Common::String& key) {
  UriUtils::QueryMap map;
  UriUtils::ParseQuery(uri.GetQuery(), map);
  return ValueOrEmpty(map, key);
}

bool HasQueryValue(const Uri& uri, const Common::String& key) { return !GetQueryValue(uri, key).empty(); }

Common::String GetStreamValue(const Common::String& uri_text) {
  return GetQueryValue(Uri(uri_text), OnlineUri::kStreamKey);
}

Common::String AddQueryValue(const Common::String& query, const Common::String& key, const Common::String& value) {
  UriUtils::QueryMap map;
  if (!query.empty()) UriUtils::ParseQuery(query, map);
  if (!value.empty()) map.emplace(key, value);  // an existing value stays
  return UriUtils::MakeQuery(map);
}

namespace {

Common::String AddValueToUri(const Common::String& uri_text, const Common::String& key, const Common::String& value) {
  Uri uri(uri_text);
  uri.SetQuery(AddQueryValue(uri.GetQuery(), key, value));
  return uri.ToString();
}

}  // namespace

Common::String AddComputerToUri(const Common::String& uri_text, const Common::String& computer) {
  return AddValueToUri(uri_text, OnlineUri::kComputerKey, computer);
}

Common::String AddStreamToUri(const Common::String& uri_text, const Common::String& stream) {
  return AddValueToUri(uri_text, OnlineUri::kStreamKey, stream);
}

bool IsCloudUriWithoutStorage(const Uri& uri) {
  UriUtils::QueryMap map;
  if (ParseOnlineUri(uri, map) != OnlineProviderKind::Brimtel) return false;
  const Common::String& version = ValueOrEmpty(map, OnlineUri::kAuthProtoVersionKey);
  if (version.empty()) return true;
  if (Common::StringToUInt16(version) < 2) return true;
  return ValueOrEmpty(map, OnlineUri::kStorageKey).empty();
}

bool IsCloudUriWithoutStorage(const Common::String& text) {
  if (text.empty()) return false;
  return IsCloudUriWithoutStorage(Uri(text));
}

namespace OnlineUriDetail {

void ThrowOnlineUriError(uint32_t code, const char* function, uint32_t line, const Uri& uri) {
  Uri copy(uri);
  const Common::String uri_text = copy.ToString();
  const char16_t* pattern = Common::LookupLocalizedText(TextKeyOf(code));
  const Common::ErrorLocation location = COMMON_ERROR_LOCATION_AT(kFileConstant, function, line);
  // Without a loaded bundle the record has no text.
  const Backup::Error error(pattern == nullptr
                                ? Common::Error(code, location)
                                : Common::Error(code, Common::FormatWithArgument(pattern, uri_text.c_str()).c_str(), location));
  Common::TraceError(1, error);
  throw static_cast<const Common::Error&>(error);
}

}  // namespace OnlineUriDetail
