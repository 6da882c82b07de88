// Online provider settings.
#include "enterprise/backup/online/online_uri/impl/online_provider_settings.h"

#include <string>

#include "core/common/number_parsing.h"
#include "enterprise/backup/online/online_uri/backup_error.h"
#include "enterprise/backup/online/online_uri/impl/online_uri.h"
#include "enterprise/backup/online/online_uri/online_uri_keys.h"

namespace {

using OnlineUriDetail::ThrowOnlineUriError;
namespace Keys = OnlineUri;

// Converts between online storage URIs and typed records, with the query string as the common
// form. Readers parse the query into a map and copy keys into a record; writers fill a fresh map
// and attach it to this fixed base text. Optional values that are empty or equal to a default are
// mostly left out, so reading a URI and writing it again yields one normal form. The normalizing
// functions at the end are built on that: bucket and container providers go through their own
// record, the rest through the storage and account records.
const Common::String kOnlineUriText = u"omvx:/online";

// The value of `key`, empty when absent.
Common::String ValueOf(const UriUtils::QueryMap& map, const Common::String& key) {
  const auto found = map.find(key);
  return found == map.end() ? Common::String() : found->second;
}

// The map of `uri` when its kind is `kind`; otherwise the 0x400486 error of `function`.
UriUtils::QueryMap ReadProviderQuery(const Uri& uri, OnlineProviderKind kind, const char* function, uint32_t line) {
  UriUtils::QueryMap map;
  // One call both fills the map and tells the kind, so the map is returned only after the kind has
  // been checked.
  if (ParseOnlineUri(uri, map) != kind) ThrowOnlineUriError(Backup::kErrorOtherOnlineProvider, function, line, uri);
  return map;
}

// A path inside a bucket: the value when present and not empty, else "/".
Common::String PathOf(const UriUtils::QueryMap& map) {
  // Counterpart of PutPath, which leaves "/" out: a URI without a path reads as "/", and writing
  // that record again adds no path key.
  Common::String path = ValueOf(map, Keys::kPathKey);
  return path.empty() ? Keys::kSlash : path;
}

// Leaves the key out for an empty value. ValueOf gives an empty text for an absent key, so the
// record reads back the same.
void PutIfSet(UriUtils::QueryMap& map, const Common::String& key, const Common::String& value) {
  if (!value.empty()) map[key] = value;
}

void PutPath(UriUtils::QueryMap& map, const Common::String& path) {
  if (!path.empty() && path != Keys::kSlash) map[Keys::kPathKey] = path;
}

// The query is built from the map alone, so whatever a caller did not put into it is not in the
// result.
Uri MakeOnlineUri(const UriUtils::QueryMap& map) {
  Uri uri(kOnlineUriText);
  uri.SetQuery(UriUtils::MakeQuery(map));
  return uri;
}

UriUtils::QueryMap ProviderMap(const Common::String& provider) {
  UriUtils::QueryMap map;
  map[Keys::kProviderKey] = provider;
  return map;
}

Common::String ToText(Uri uri) { return uri.ToString(); }

Common::String DecimalText(int32_t value) {
  // The digits and a possible '-' are plain ASCII, so widening them one by one gives the right
  // UTF-16 text.
  const std::string digits = std::to_string(value);
  return Common::String(digits.begin(), digits.end());
}

}  // namespace

MicrosoftAzureInfo GetMicrosoftAzureInfo(const Uri& uri) {
  const UriUtils::QueryMap map = ReadProviderQuery(uri, OnlineProviderKind::MicrosoftAzure, "GetMicrosoftAzureInfo", 300);
  MicrosoftAzureInfo info;
  // Only the exact http value turns this on; an absent key or another protocol leaves it false.
  info.UseHttp = ValueOf(map, Keys::kDefaultEndpointsProtocolKey) == Keys::kHttpProtocol;
  info.EndpointSuffix = ValueOf(map, Keys::kEndpointSuffixKey);
  info.Account = ValueOf(map, Keys::kAccountKey);
  info.Container = ValueOf(map, Keys::kContainerKey);
  info.BlobEndpoint = ValueOf(map, Keys::kBlobEndpointKey);
  info.ConnectionId = ValueOf(map, Keys::kConnectionIdKey);
  info.VaultId = ValueOf(map, Keys::kVaultIdKey);
  info.AccessTier = ValueOf(map, Keys::kAccessTierKey);
  // A blob endpoint replaces the suffix; without either the public one applies.
  if (info.EndpointSuffix.empty() && info.BlobEndpoint.empty()) info.EndpointSuffix = Keys::kDefaultAzureEndpointSuffix;
  return info;
}

GoogleInfo GetGoogleInfo(const Uri& uri) {
  const UriUtils::QueryMap map = ReadProviderQuery(uri, OnlineProviderKind::Google, "GetGoogleInfo", 376);
  GoogleInfo info;
  info.Bucket = ValueOf(map, Keys::kBucketKey);
  info.Path = PathOf(map);
  info.ConnectionId = ValueOf(map, Keys::kConnectionIdKey);
  info.VaultId = ValueOf(map, Keys::kVaultIdKey);
  return info;
}

AmazonS3Info GetAmazonS3Info(const Uri& uri) {
  const UriUtils::QueryMap map = ReadProviderQuery(uri, OnlineProviderKind::AmazonS3, "GetAmazonS3Info", 434);
  AmazonS3Info info;
  info.Region = ValueOf(map, Keys::kRegionKey);
  info.Bucket = ValueOf(map, Keys::kBucketKey);
  info.Path = PathOf(map);
  info.ConnectionId = ValueOf(map, Keys::kConnectionIdKey);
  info.VaultId = ValueOf(map, Keys::kVaultIdKey);
  info.StorageClass = ValueOf(map, Keys::kStorageClassKey);
  return info;
}

S3CompatibleInfo GetS3CompatibleInfo(const Uri& uri) {
  const UriUtils::QueryMap map = ReadProviderQuery(uri, OnlineProviderKind::S3Compatible, "GetS3CompatibleInfo", 499);
  S3CompatibleInfo info;
  info.Endpoint = ValueOf(map, Keys::kEndpointKey);
  info.Bucket = ValueOf(map, Keys::kBucketKey);
  info.Path = PathOf(map);
  info.S3Subtype = ValueOf(map, Keys::kS3SubtypeKey);
  info.S3AuthFlavour = ValueOf(map, Keys::kS3AuthFlavourKey);
  const Common::String cert_verify = ValueOf(map, Keys::kCertVerifyKey);
  // "0" switches verification off, while "1" or an absent value keeps the record's default. Other
  // texts, such as "true", are refused with 0x400286 rather than guessed at.
  if (cert_verify == Keys::kZero) {
    info.CertVerify = false;
  } else if (!cert_verify.empty() && cert_verify != Keys::kOne) {
    ThrowOnlineUriError(Backup::kErrorInvalidOnlineUri, "GetS3CompatibleInfo", 514, uri);
  }
  info.ConnectionId = ValueOf(map, Keys::kConnectionIdKey);
  info.VaultId = ValueOf(map, Keys::kVaultIdKey);
  return info;
}

Uri MakeMicrosoftAzureUri(const MicrosoftAzureInfo& info) {
  UriUtils::QueryMap map = ProviderMap(Keys::kMicrosoftAzureProvider);
  // Account and container are written even when empty, unlike the optional values below.
  map[Keys::kAccountKey] = info.Account;
  map[Keys::kContainerKey] = info.Container;
  // The default suffix is left out because GetMicrosoftAzureInfo fills it in again when the URI
  // has neither a suffix nor a blob endpoint.
  if (info.EndpointSuffix != Keys::kDefaultAzureEndpointSuffix) PutIfSet(map, Keys::kEndpointSuffixKey, info.EndpointSuffix);
  if (info.UseHttp) map[Keys::kDefaultEndpointsProtocolKey] = Keys::kHttpProtocol;
  PutIfSet(map, Keys::kBlobEndpointKey, info.BlobEndpoint);
  PutIfSet(map, Keys::kConnectionIdKey, info.ConnectionId);
  PutIfSet(map, Keys::kVaultIdKey, info.VaultId);
  PutIfSet(map, Keys::kAccessTierKey, info.AccessTier);
  return MakeOnlineUri(map);
}

Uri MakeGoogleUri(const GoogleInfo& info) {
  UriUtils::QueryMap map = ProviderMap(Keys::kGoogleProvider);
  map[Keys::kBucketKey] = info.Bucket;
  PutPath(map, info.Path);
  PutIfSet(map, Keys::kConnectionIdKey, info.ConnectionId);
  PutIfSet(map, Keys::kVaultIdKey, info.VaultId);
  return MakeOnlineUri(map);
}

Uri MakeAmazonS3Uri(const AmazonS3Info& info) {
  UriUtils::QueryMap map = ProviderMap(Keys::kAmazonS3Provider);
  // Bucket and region are written unconditionally, so an empty region still appears as a key in
  // the map.
  map[Keys::kBucketKey] = info.Bucket;
  map[Keys::kRegionKey] = info.Region;
  PutPath(map, info.Path);
  PutIfSet(map, Keys::kConnectionIdKey, info.ConnectionId);
  PutIfSet(map, Keys::kVaultIdKey, info.VaultId);
  PutIfSet(map, Keys::kStorageClassKey, info.StorageClass);
  return MakeOnlineUri(map);
}

Uri MakeS3CompatibleUri(const S3CompatibleInfo& info) {
  UriUtils::QueryMap map = ProviderMap(Keys::kS3CompatibleProvider);
  map[Keys::kBucketKey] = info.Bucket;
  map[Keys::kEndpointKey] = info.Endpoint;
  PutPath(map, info.Path);
  // Only the switched-off state is written, so a URI that says "1" loses the key when normalized.
  if (!info.CertVerify) map[Keys::kCertVerifyKey] = Keys::kZero;
  PutIfSet(map, Keys::kConnectionIdKey, info.ConnectionId);
  PutIfSet(map, Keys::kVaultIdKey, info.VaultId);
  PutIfSet(map, Keys::kS3SubtypeKey, info.S3Subtype);
  PutIfSet(map, Keys::kS3AuthFlavourKey, info.S3AuthFlavour);
  return MakeOnlineUri(map);
}

Common::String MakeMicrosoftAzureUriText(const MicrosoftAzureInfo& info) { return ToText(MakeMicrosoftAzureUri(info)); }
Common::String MakeGoogleUriText(const GoogleInfo& info) { return ToText(MakeGoogleUri(info)); }
Common::String MakeAmazonS3UriText(const AmazonS3Info& info) { return ToText(MakeAmazonS3Uri(info)); }
Common::String MakeS3CompatibleUriText(const S3CompatibleInfo& info) { return ToText(MakeS3CompatibleUri(info)); }

OnlineStorageInfo GetOnlineStorageInfo(const Uri& uri) {
  UriUtils::QueryMap map;
  UriUtils::ParseQuery(uri.GetQuery(), map);
  OnlineStorageInfo info;
  info.ProviderName = ValueOf(map, Keys::kProviderKey);
  // Every record read from a URI names its provider; a URI without one is no online location.
  if (info.ProviderName.empty()) ThrowOnlineUriError(Backup::kErrorInvalidOnlineUri, "GetOnlineStorageInfo", 700, uri);
  info.Storage = ValueOf(map, Keys::kStorageKey);
  return info;
}

OnlineAccountInfo GetOnlineAccountInfo(const Uri& uri) {
  UriUtils::QueryMap map;
  UriUtils::ParseQuery(uri.GetQuery(), map);
  OnlineAccountInfo info;
  info.Account = ValueOf(map, Keys::kAccountKey);
  const Common::String version = ValueOf(map, Keys::kAuthProtoVersionKey);
  if (!version.empty()) {
    const uint16_t number = Common::StringToUInt16(version);
    // Versions 0 to 2 are kept and a larger one becomes -1: "2" gives 2, "7" gives -1. With no
    // version in the URI the record's default stays.
    info.AuthProtoVersion = number <= 2 ? number : -1;
  }
  return info;
}

CloudAccountInfo GetCloudAccountInfo(const Common::String& uri_text) {
  const Uri uri(uri_text);
  CloudAccountInfo info;
  // CloudAccountInfo derives from both records, so each reader's result is assigned to its own
  // base part. The storage part comes first, and a URI without a provider already fails there.
  static_cast<OnlineStorageInfo&>(info) = GetOnlineStorageInfo(uri);
  static_cast<OnlineAccountInfo&>(info) = GetOnlineAccountInfo(uri);
  return info;
}

// Fills the caller's map and returns that same map, so the call can be nested inside MakeOnlineUri
// or MakeQuery.
UriUtils::QueryMap& PutOnlineStorageInfo(UriUtils::QueryMap& map, const OnlineStorageInfo& info) {
  map.emplace(Keys::kProviderKey, info.ProviderName);
  if (info.Storage.empty()) {
    map.erase(Keys::kStorageKey);
  } else {
    map.emplace(Keys::kStorageKey, info.Storage);
  }
  return map;
}

UriUtils::QueryMap& PutOnlineAccountInfo(UriUtils::QueryMap& map, const OnlineAccountInfo& info) {
  // An empty account leaves an account already in the map untouched rather than clearing it.
  if (!info.Account.empty()) map[Keys::kAccountKey] = info.Account;
  // Version 0 is expressed by having no key at all.
  if (info.AuthProtoVersion == 0) {
    map.erase(Keys::kAuthProtoVersionKey);
  } else {
    map.emplace(Keys::kAuthProtoVersionKey, DecimalText(info.AuthProtoVersion));
  }
  return map;
}

Common::String MakeStorageUriText(const OnlineStorageInfo& info) {
  UriUtils::QueryMap map;
  return ToText(MakeOnlineUri(PutOnlineStorageInfo(map, info)));
}

Common::String SetOnlineAccountInfo(const Common::String& uri_text, const OnlineAccountInfo& info) {
  Uri uri(uri_text);
  UriUtils::QueryMap map;
  // Starts from the existing query so that parameters outside the account record, such as provider
  // and storage, survive the change.
  UriUtils::ParseQuery(uri.GetQuery(), map);
  uri.SetQuery(UriUtils::MakeQuery(PutOnlineAccountInfo(map, info)));
  return uri.ToString();
}

Uri MakeAccountUri(const OnlineStorageInfo& storage, const OnlineAccountInfo& account) {
  UriUtils::QueryMap map;
  PutOnlineStorageInfo(map, storage);
  PutOnlineAccountInfo(map, account);
  return MakeOnlineUri(map);
}

Uri MakeBoxUri(const OnlineStorageInfo& storage, const OnlineAccountInfo& account, const Common::String& computer) {
  UriUtils::QueryMap map;
  PutOnlineStorageInfo(map, storage);
  PutOnlineAccountInfo(map, account);
  // Written even when empty, so a box URI made here has a computer key in its map whatever the
  // value.
  map[Keys::kComputerKey] = computer;
  return MakeOnlineUri(map);
}

Uri ExtractAccountUri(const Uri& uri) {
  if (GetOnlineProviderKind(uri) != OnlineProviderKind::Brimtel) {
    ThrowOnlineUriError(Backup::kErrorInvalidOnlineUri, "ExtractAccountUri", 780, uri);
  }
  // Rebuilding from the two records drops the other query parameters, including the computer that
  // ExtractBoxUri keeps.
  return MakeAccountUri(GetOnlineStorageInfo(uri), GetOnlineAccountInfo(uri));
}

Uri ExtractBoxUri(const Uri& uri) {
  if (GetOnlineProviderKind(uri) != OnlineProviderKind::Brimtel) {
    ThrowOnlineUriError(Backup::kErrorInvalidOnlineUri, "ExtractBoxUri", 790, uri);
  }
  return MakeBoxUri(GetOnlineStorageInfo(uri), GetOnlineAccountInfo(uri), GetQueryValue(uri, Keys::kComputerKey));
}

Common::String NormalizeCloudAccountUri(const Common::String& uri_text) {
  const Uri uri(uri_text);
  // Storage is written first as a clean URI, then the account is added to it. Parameters that
  // belong to neither record are lost on the way.
  const Common::String storage_text = MakeStorageUriText(GetOnlineStorageInfo(uri));
  const CloudAccountInfo cloud = GetCloudAccountInfo(uri_text);
  return SetOnlineAccountInfo(storage_text, cloud);
}

Common::String NormalizeOnlineUri(const Common::String& uri_text) {
  // Each of these four providers is read and written by its own pair, whose defaults give the
  // normal form. There is no default label, so a new kind has to be placed here deliberately.
  switch (GetOnlineProviderKind(uri_text)) {
    case OnlineProviderKind::MicrosoftAzure: return MakeMicrosoftAzureUriText(GetMicrosoftAzureInfo(Uri(uri_text)));
    case OnlineProviderKind::Google: return MakeGoogleUriText(GetGoogleInfo(Uri(uri_text)));
    case OnlineProviderKind::AmazonS3: return MakeAmazonS3UriText(GetAmazonS3Info(Uri(uri_text)));
    case OnlineProviderKind::S3Compatible: return MakeS3CompatibleUriText(GetS3CompatibleInfo(Uri(uri_text)));
    case OnlineProviderKind::None:
    case OnlineProviderKind::Brimtel: break;
  }
  // The computer is taken from the original text because NormalizeCloudAccountUri does not carry
  // it over; it is added back last.
  const Common::String computer = GetQueryValue(Uri(uri_text), Keys::kComputerKey);
  return AddComputerToUri(NormalizeCloudAccountUri(uri_text), computer);
}
