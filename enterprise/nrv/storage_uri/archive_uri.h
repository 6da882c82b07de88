// Composite archive URIs: the canonical storage URI, "#", and a "yuq:/" locator whose path holds
// up to three GUID texts and whose query may name the archive ("archive_name"); tape location
// URIs ("ujep:/tape" with a structured query).
//
//   NRV::MakeArchiveStorageUri(u"smb://fileserver/share/dir", u"Daily");
//   // u"//fileserver/share/dir/#yuq:/00000000-.../00000000-.../00000000-...?archive_name%3dDaily"
//
// Stateless functions, any thread.
#pragma once
#include <vector>

#include "core/common/string.h"
#include "core/common/uri/uri.h"
#include "core/common/uri/utils.h"

// A parsed locator: at most five path segments (the first three GUID texts in archive URIs)
// and the decoded query.
struct YuqLocator {
  std::vector<Common::String> Segments;
  UriUtils::QueryMap Query;
};

// A text split at its locator; `Locator` is empty when there is none.
struct StorageUriAndLocator {
  Common::String StorageUri;
  YuqLocator Locator;
};

// The query of a tape location URI: the text before its first separator ('/' or '\'), the
// middle part, up to two trailing 36-unit ids, and the URI's fragment upper-cased.
struct TapeLocation {
  Common::String Head;
  Common::String Path;
  Common::String Id;
  Common::String Fragment;
  Common::String NextId;
};

// Splits `text` at its last '#'. False for a text without one, or whose last '#' is its first
// or last unit (the outputs then unchanged), and when the part after it does not begin with
// "yuq:/" (the outputs then hold the two parts).
bool SplitBackupUri(const Common::String& text, Common::String& storage, Common::String& locator);

// The locator's segments and query; the empty result for a text not beginning with "yuq:/".
// The query is decoded before it is split. A Common::Error on the way is traced at level 1 and
// what was read before it is returned.
YuqLocator ParseYuqUri(const Common::String& text);

// "yuq:/" a "/" b "/" c, with the query {"archive_name": name} when `name` is not empty, as the
// URI value writes it. Throws what the URI value throws.
Common::String MakeYuqUri(const Common::String& a, const Common::String& b, const Common::String& c,
                          const Common::String& name);

// The storage part and parsed locator of a composite URI, or the whole text and no locator.
// Throws Common::Error 0xFFFFFFFF "Internal Error." for a tape location text.
StorageUriAndLocator GetStorageUriAndHelper(const Common::String& text);

namespace NRV {

// The archive URI of `name` at `storage`: for a tape, its URI with `guid_text` as the id and
// no path or fragment; otherwise the normalized storage URI, "#" and a locator of the first two
// GUIDs of the storage's own locator and `guid_text` (each written upper-case, the zero GUID
// for a missing or unreadable one) naming the archive. Errors of the normalizer and the URI
// value pass through.
Common::String MakeArchiveStorageUri(const Common::String& storage, const Common::String& guid_text,
                                     const Common::String& name);
// The same with the zero GUID text.
Common::String MakeArchiveStorageUri(const Common::String& storage, const Common::String& name);

}  // namespace NRV

// `uri` joined with its storage: a locator (or the locator of a composite `uri`) after a
// storage that is no locator becomes the normalized storage, "#" and the locator. A tape
// location `uri`, and two locators, come back as they are; any other pair comes back as `uri`
// with a level-3 line on "nrv" naming both texts without their passwords.
Common::String MakeBackupUri(const Common::String& storage, const Common::String& uri);

// An event's URI in the composite form: the empty text, a locator and a tape as they are; a
// composite URI with its storage part normalized; any other text normalized.
Common::String NormalizeEventStorageUri(const Common::String& uri);

// The tape location in the query and fragment of `uri`.
TapeLocation ParseTapeUri(const Uri& uri);
// "ujep:/tape" with the location's query and, when it has an id, its fragment.
Uri MakeTapeUri(const TapeLocation& location);
