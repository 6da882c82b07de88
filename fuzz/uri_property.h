// The property the URI fuzz target checks, shared with the test that replays its inputs: a
// text the URI value reads, written and read again twice, settles after the first round.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/common/error.h"
#include "core/common/unix/mutex.h"
#include "core/common/uri/uri.h"
#include "enterprise/common/strings/utf8.h"

namespace UriFuzz {

inline bool SameComponents(const UriComponents& a, const UriComponents& b) {
  return a.scheme == b.scheme && a.user == b.user && a.host == b.host && a.port == b.port && a.path == b.path &&
         a.query == b.query && a.fragment == b.fragment;
}

inline Common::String Write(const UriComponents& c) {
  return UnparseUri(c.scheme, c.user, c.host, c.port, c.path, c.query, c.fragment);
}

// True when the input (UTF-8, up to its first NUL) is refused, or reads, then writes and reads
// twice so that the last two values agree and so do the texts written from them. A write
// that fails ends the case; a written text that does not read fails it. `why` says what broke.
inline bool ReadWriteReadAgrees(const uint8_t* data, size_t size, std::string& why) {
  Common::String text;
  Common::Utf8ToUtf16(text, reinterpret_cast<const char*>(data), size);
  Common::Mutex lock;
  UriComponents first;
  try {
    first = ParseUri(lock, text);
  } catch (const Common::Error&) {
    return true;
  }
  // The value reads as ParseUri does and writes as UnparseUri does.
  Uri value(text);
  if (value.GetScheme() != first.scheme || value.GetHost() != first.host || value.GetPort() != first.port ||
      value.GetPath() != first.path || value.GetQuery() != first.query || value.GetFragment() != first.fragment) {
    why = "the value differs from the parsed components";
    return false;
  }
  Common::String written[2];
  UriComponents again[2];
  for (int round = 0; round < 2; ++round) {
    try {
      written[round] = Write(round == 0 ? first : again[0]);
    } catch (const Common::Error&) {
      return true;
    }
    if (round == 0 && value.ToString() != written[0]) {
      why = "Uri::ToString differs from UnparseUri";
      return false;
    }
    try {
      again[round] = ParseUri(lock, written[round]);
    } catch (const Common::Error& e) {
      why = "the written text '" + ConvertToUtf8(written[round]) + "' does not read: " + Common::Error::GetDescriptionUtf8(e);
      return false;
    }
  }
  if (!SameComponents(again[0], again[1])) {
    why = "the values read from '" + ConvertToUtf8(written[0]) + "' and '" + ConvertToUtf8(written[1]) + "' differ";
    return false;
  }
  Common::String last;
  try {
    last = Write(again[1]);
  } catch (const Common::Error&) {
    return true;
  }
  if (written[1] != last) {
    why = "the texts '" + ConvertToUtf8(written[1]) + "' and '" + ConvertToUtf8(last) + "' differ";
    return false;
  }
  return true;
}

}  // namespace UriFuzz
