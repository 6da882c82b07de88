// The settings of each online storage provider, read from the query of an online storage URI
// into a record and written back into a fresh one; the account and box URIs of the maker's
// cloud; one canonical text for every online URI.
//
//   GoogleInfo info = GetGoogleInfo(Uri(u"omvx:/online?provider=Google&bucket=b1&stream=s"));
//   MakeGoogleUriText(info);  // u"omvx:/online?bucket%3db1%26provider%3dGoogle"
//
// Reading a URI and building it again gives its canonical text: keys in code-unit order,
// defaults left out, keys of other providers dropped. Errors are traced at level 1 and thrown
// as Common::Error; errors of the URI value and query decoding pass through. Any thread.
#pragma once
#include <cstdint>

#include "core/common/string.h"
#include "core/common/uri/uri.h"
#include "core/common/uri/utils.h"

struct MicrosoftAzureInfo {
  bool UseHttp = false;
  Common::String EndpointSuffix;
  Common::String Account;
  Common::String Container;
  Common::String BlobEndpoint;
  Common::String ConnectionId;
  Common::String VaultId;
  Common::String AccessTier;
};

struct GoogleInfo {
  Common::String Bucket;
  Common::String Path = u"/";
  Common::String ConnectionId;
  Common::String VaultId;
};

struct AmazonS3Info {
  Common::String Region;
  Common::String Bucket;
  Common::String Path = u"/";
  Common::String ConnectionId;
  Common::String VaultId;
  Common::String StorageClass;
};

struct S3CompatibleInfo {
  Common::String Endpoint;
  Common::String Bucket;
  Common::String Path = u"/";
  Common::String S3Subtype;
  Common::String S3AuthFlavour;
  bool CertVerify = true;
  Common::String ConnectionId;
  Common::String VaultId;
};

// The storage part of a location of the maker's cloud.
struct OnlineStorageInfo {
  Common::String ProviderName;  // never empty in a record read from a URI
  Common::String Storage;
};

// The account part of a location of the maker's cloud.
struct OnlineAccountInfo {
  Common::String Account;
  int32_t AuthProtoVersion = 0;  // 0 none, 1 or 2 the version, -1 a version above 2
};

// Account, AuthProtoVersion, ProviderName, Storage.
struct CloudAccountInfo : OnlineAccountInfo, OnlineStorageInfo {};

// The provider's record. Throws Common::Error 0x400486 (naming the URI) when the URI is not
// one of that provider; GetS3CompatibleInfo throws 0x400286 for a "cert_verify" other than
// empty, "0" or "1".
MicrosoftAzureInfo GetMicrosoftAzureInfo(const Uri& uri);
GoogleInfo GetGoogleInfo(const Uri& uri);
AmazonS3Info GetAmazonS3Info(const Uri& uri);
S3CompatibleInfo GetS3CompatibleInfo(const Uri& uri);

// A URI "omvx:/online" with the record's query, not yet validated (its text is).
Uri MakeMicrosoftAzureUri(const MicrosoftAzureInfo& info);
Uri MakeGoogleUri(const GoogleInfo& info);
Uri MakeAmazonS3Uri(const AmazonS3Info& info);
Uri MakeS3CompatibleUri(const S3CompatibleInfo& info);
Common::String MakeMicrosoftAzureUriText(const MicrosoftAzureInfo& info);
Common::String MakeGoogleUriText(const GoogleInfo& info);
Common::String MakeAmazonS3UriText(const AmazonS3Info& info);
Common::String MakeS3CompatibleUriText(const S3CompatibleInfo& info);

// The "provider" and "storage" values of the query, whatever the URI's scheme. Throws
// Common::Error 0x400286 when there is no "provider" value.
OnlineStorageInfo GetOnlineStorageInfo(const Uri& uri);
// The "account" value and the protocol version of the query.
OnlineAccountInfo GetOnlineAccountInfo(const Uri& uri);
CloudAccountInfo GetCloudAccountInfo(const Common::String& uri_text);

// Adds "provider" unless present; an empty Storage removes "storage", another one is added
// unless present. Returns `map`.
UriUtils::QueryMap& PutOnlineStorageInfo(UriUtils::QueryMap& map, const OnlineStorageInfo& info);
// A non-empty Account replaces "account"; a version other than 0 is added unless present,
// version 0 removes "authProtoVersion". Returns `map`.
UriUtils::QueryMap& PutOnlineAccountInfo(UriUtils::QueryMap& map, const OnlineAccountInfo& info);

Common::String MakeStorageUriText(const OnlineStorageInfo& info);
// The URI text with the account part put into its query.
Common::String SetOnlineAccountInfo(const Common::String& uri_text, const OnlineAccountInfo& info);
Uri MakeAccountUri(const OnlineStorageInfo& storage, const OnlineAccountInfo& account);
// As MakeAccountUri, with a "computer" pair even for an empty name.
Uri MakeBoxUri(const OnlineStorageInfo& storage, const OnlineAccountInfo& account, const Common::String& computer);

// The account URI (provider, storage, account, authProtoVersion) or box URI (the same and
// "computer") of a URI of the maker's cloud. Throws Common::Error 0x400286 for any other URI.
Uri ExtractAccountUri(const Uri& uri);
Uri ExtractBoxUri(const Uri& uri);

// The canonical text of a URI of the maker's cloud: provider, storage, account and
// authProtoVersion. Throws Common::Error 0x400286 when it has no "provider" value.
Common::String NormalizeCloudAccountUri(const Common::String& uri_text);
// The canonical text of an online URI: its provider's record built again for kinds 2 to 5,
// else the cloud account text with a non-empty "computer". Throws Common::Error 0x400286 for a
// text without a "provider" value.
Common::String NormalizeOnlineUri(const Common::String& uri_text);
