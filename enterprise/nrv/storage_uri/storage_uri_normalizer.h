// One canonical text for every storage location URI: local and share paths as plain paths with
// forward slashes and a trailing "/", an archive file name cut back to its folder, online URIs
// rebuilt from their provider settings; tapes as they are.
//
//   NormalizeStorageUri(u"smb://fileserver/share/dir/Daily.jvx");   // u"//fileserver/share/dir/"
//   NormalizeStorageUri(u"ftp://FileServer/Dir");                    // u"ftp://fileserver/Dir/"
//
// Stateless functions, any thread. Texts are compared code unit by code unit.
#pragma once
#include <cstddef>

#include "core/common/string.h"
#include "core/common/uri/uri.h"

// The two rules whose result a caller may choose. Made on the caller's stack for one call.
class StorageUriNormalizer {
 public:
  // By provider: the settings of Azure, Google, Amazon S3 and S3-compatible URIs read and built
  // again; any other online URI becomes its box URI with a "computer" value, else its account
  // URI with an "account" value, else its own text. The errors of the readers pass through.
  virtual Common::String NormalizeOnlineUri(const Uri& uri);
  // The location part that Backup::Utils::SplitVolumeUri gives for the URI's text.
  virtual Common::String GetRemovableLocationUri(const Uri& uri);
};

// True when `text` begins with "ujep:/tape", "ujep:///tape" or "omvx:/tape".
bool IsTapeLocationText(const Common::String& text);

// The canonical form of `text` (rules below, the first that applies): the empty text and tapes
// as they are; "file" without a host, "omvx:/local" wrapping a location other than "/qpv", and
// "file" with a host as local or share paths; "omvx:/online" through `normalizer`; kind
// QPV_LOCATION as "ujep:/qpv"; removable drives through `normalizer`; "smb" as a share path;
// "nfs" and the ftp family ("ftp", "kwop", "sftp", "bsp", scheme and host lower-cased) with a
// trailing "/"; any other scheme as it is. Catches nothing: errors of the URI value, the
// online readers and LocationManagement::AnalyzeScheme reach the caller.
Common::String NormalizeStorageUri(StorageUriNormalizer& normalizer, const Common::String& text);
// The same with a normalizer of its own.
Common::String NormalizeStorageUri(const Common::String& text);

// A "file:" text as a local path: a share ("smb", "nfs", "file" with a host) as two
// backslashes, the host and the path; otherwise the decoded rest after "file:". Any other text,
// the empty one too, comes back as it is.
Common::String UriToLocalPath(const Common::String& text);

// `text` with everything before the first "/" after its first "//" lower-cased; the whole text
// when there is no such "/", no "//" or nothing after it.
Common::String LowerCaseSchemeAndHost(const Common::String& text);
// `text` with its first `count` code units lower-cased. A count past the end fails a safe
// assertion and gives `text` unchanged.
Common::String LowerCasePrefix(const Common::String& text, size_t count);

// When `path` ends with an archive file extension, cuts it back to its last '/' or '\'
// (kept), or to nothing without one.
void StripArchiveFileName(Common::String& path);

// The query of `text` when it reads as a URI with the scheme "omvx", otherwise `text`.
Common::String UnwrapVirtualLocationUri(const Common::String& text);

// True when `text` reads as a URI whose path is "/vmfile", under any scheme; false for a text
// the URI value refuses.
bool IsVmFileUri(const Common::String& text);
