// The URI value: scheme, user, host, port, path, query and fragment held apart and decoded,
// the text re-made on demand.
//
//   Uri uri(u"/home/user1/my file");   // a local path becomes a "file" URI
//   uri.GetPath();                      // u"/home/user1/my file"
//   uri.ToString();                     // u"file:/home/user1/my%20file"
#pragma once
#include <cstdint>

#include "core/common/string.h"
#include "core/common/unix/mutex.h"

// Error codes of the URI value.
inline constexpr uint32_t kUriErrorEmptyText = 0x260001;
inline constexpr uint32_t kUriErrorSyntax = 0x260002;
inline constexpr uint32_t kUriErrorPathReadsAsAuthority = 0x260004;

// The components of one parsed text; a missing one is empty, a missing port -1.
struct UriComponents {
  Common::String scheme;
  Common::String user;
  Common::String host;
  int32_t port = -1;
  Common::String path;
  Common::String query;
  Common::String fragment;
};

// One thread at a time uses a value; distinct values share nothing.
class Uri {
 public:
  // Parses `text` with ParseUri and throws what it throws. The value is clean.
  explicit Uri(const Common::String& text);
  // Its own lock; the components and the dirty flag copied. Does not lock `other`.
  Uri(const Uri& other);
  Uri& operator=(const Uri&) = delete;
  ~Uri() = default;

  Common::String GetScheme() const { return parts_.scheme; }
  Common::String GetHost() const { return parts_.host; }
  Common::String GetPath() const { return parts_.path; }
  Common::String GetQuery() const { return parts_.query; }
  Common::String GetFragment() const { return parts_.fragment; }
  // -1 when the text had no port.
  int32_t GetPort() const { return parts_.port; }

  // Replace the component with the decoded text as given, unchecked, and make the value dirty.
  void SetScheme(const Common::String& scheme);
  void SetPath(const Common::String& path);
  void SetQuery(const Common::String& query);
  void SetFragment(const Common::String& fragment);

  // The text of the components (UnparseUri). A dirty value first proves the text by parsing
  // it; a failure throws that Common::Error and leaves the value dirty.
  Common::String ToString();

 private:
  Common::Mutex lock_;
  UriComponents parts_;
  bool dirty_ = false;
};

// Turns `text` into URI form (local paths, drive paths and bare names become "file:" URIs)
// and scans it while holding `lock`. Throws Common::Error 0x260001 for an empty text, 0x260002
// (parameter "string") when the scanner fails or stops before the end, and passes on the
// decoding errors 0x260003 and 0x260006.
UriComponents ParseUri(Common::Mutex& lock, const Common::String& text);

// The text of the given components: empty without a scheme; user and port only with a host.
// Throws Common::Error 0x260004 (parameter "string": the path) for a path that begins with two
// slashes when there is no host.
Common::String UnparseUri(const Common::String& scheme, const Common::String& user, const Common::String& host,
                          int32_t port, const Common::String& path, const Common::String& query,
                          const Common::String& fragment);
