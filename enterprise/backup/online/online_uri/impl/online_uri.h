// Online storage location URIs: "omvx:/online" with the location's settings in the query.
// Tells the provider kind, reads, tests and adds single query values, and tells whether a
// location of the maker's cloud still lacks its storage.
//
//   GetOnlineProviderKind(u"omvx:/online?provider=Google&bucket=b1");  // OnlineProviderKind::Google
//   AddStreamToUri(u"omvx:/online?provider=Google", u"s1");
//       // u"omvx:/online?provider%3dGoogle%26stream%3ds1"
//
// Every operation runs on the caller's thread and keeps no state; errors of the URI value and
// of query decoding pass through unchanged.
#pragma once
#include <cstdint>

#include "core/common/string.h"
#include "core/common/uri/uri.h"
#include "core/common/uri/utils.h"

// The provider of an online storage URI, from its exact "provider" value.
enum class OnlineProviderKind : uint32_t {
  None = 0,  // not an online URI, no "provider", or an unknown value
  Brimtel = 1,
  MicrosoftAzure = 2,
  Google = 3,
  AmazonS3 = 4,
  S3Compatible = 5,
};

// The kind of `uri`. With the scheme "omvx" and the path exactly "/online" the query is read
// into `map` (keys as they stand); any other URI gives None and leaves `map` as it was.
OnlineProviderKind ParseOnlineUri(const Uri& uri, UriUtils::QueryMap& map);
OnlineProviderKind GetOnlineProviderKind(const Uri& uri);
// None for the empty text, which is not parsed.
OnlineProviderKind GetOnlineProviderKind(const Common::String& text);

// The decoded value of `key` in the query of `uri`, whatever its scheme; empty when absent.
Common::String GetQueryValue(const Uri& uri, const Common::String& key);
// True when `key` has a non-empty value.
bool HasQueryValue(const Uri& uri, const Common::String& key);
// The "stream" value of the URI text.
Common::String GetStreamValue(const Common::String& uri_text);

// `query` re-made in key order with its values re-encoded; the pair (`key`, `value`) is added
// when `value` is not empty and `key` is not there yet.
Common::String AddQueryValue(const Common::String& query, const Common::String& key, const Common::String& value);
// The URI text with a "computer" or "stream" value added as AddQueryValue adds it.
Common::String AddComputerToUri(const Common::String& uri_text, const Common::String& computer);
Common::String AddStreamToUri(const Common::String& uri_text, const Common::String& stream);

// True for a URI of the maker's cloud whose protocol needs a storage it does not name: no
// "authProtoVersion" (or one below 2), or from version 2 on no "storage". False for any other
// provider and for the empty text.
bool IsCloudUriWithoutStorage(const Uri& uri);
bool IsCloudUriWithoutStorage(const Common::String& text);

namespace OnlineUriDetail {

// Makes the online-URI error `code` (Backup::kErrorOtherOnlineProvider or
// Backup::kErrorInvalidOnlineUri) with the localized text naming the URI's text, located in
// `function` at `line` of the online-URI source, traces it at level 1 and throws it.
[[noreturn]] void ThrowOnlineUriError(uint32_t code, const char* function, uint32_t line, const Uri& uri);

}  // namespace OnlineUriDetail
