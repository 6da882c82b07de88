// The properties the storage-URI fuzz target checks, shared with the test that replays its
// inputs: the normalizer, the archive URI builders and the locator and tape readers let only
// Common::Error out; a result of the local, share, nfs or ftp-family rules that the URI value
// reads normalizes to itself (texts up to their first NUL); and a locator made of three GUID texts and a name of
// letters, digits and blanks reads back as them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/uri/uri.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/management_server/managers/location/impl/helper.h"
#include "enterprise/nrv/storage_uri/archive_uri.h"
#include "enterprise/nrv/storage_uri/storage_uri_normalizer.h"

namespace StorageUriFuzz {

inline std::string Utf8(const Common::String& text) { return ConvertToUtf8(text); }

// Runs `step`; true when it returned or threw a Common::Error, false (with `why`) for any
// other exception.
inline bool OnlyCommonErrorLeaves(const char* name, const Common::String& text, const std::function<void()>& step,
                                  std::string& why) {
  try {
    step();
    return true;
  } catch (const Common::Error&) {
    return true;
  } catch (const std::exception& e) {
    why = std::string(name) + " of '" + Utf8(text) + "' threw " + e.what();
  } catch (...) {
    why = std::string(name) + " of '" + Utf8(text) + "' threw something that is no Common::Error";
  }
  return false;
}

// The rule NormalizeStorageUri gives `text`, when it is one of the path rules.
enum class PathRule { kNone, kLocalOrShare, kNfsOrFtp };

inline PathRule RuleOf(const Common::String& text) {
  if (text.empty() || IsTapeLocationText(text)) return PathRule::kNone;
  const Uri uri(text);
  const Common::String scheme = uri.GetScheme();
  if (scheme == u"file" && uri.GetHost().empty()) return PathRule::kLocalOrShare;
  if (scheme == u"omvx" && uri.GetPath() == u"/online") return PathRule::kNone;
  const LocationManagement::LocationKind kind = LocationManagement::AnalyzeScheme(text);
  if (kind == LocationManagement::LocationKind::QPV_LOCATION ||
      kind == LocationManagement::LocationKind::REMOVABLE_DRIVE_LOCATION) {
    return PathRule::kNone;
  }
  const Uri wrapped(UnwrapVirtualLocationUri(text));
  if (scheme == u"omvx" && uri.GetPath() == u"/local" && wrapped.GetPath() != u"/qpv") return PathRule::kLocalOrShare;
  const Common::String wrapped_scheme = wrapped.GetScheme();
  if ((wrapped_scheme == u"file" && !wrapped.GetHost().empty()) || wrapped_scheme == u"smb") {
    return PathRule::kLocalOrShare;
  }
  if (wrapped_scheme == u"nfs" || wrapped_scheme == u"ftp" || wrapped_scheme == u"kwop" || wrapped_scheme == u"sftp" ||
      wrapped_scheme == u"bsp") {
    return PathRule::kNfsOrFtp;
  }
  return PathRule::kNone;
}

// True when a local or share result still names a scheme that the next pass reads by another
// rule or again: the share rule cuts "smb:" only before a "/" ("smb:" gives "smb:/", which
// gives "/"), the local rule decodes "file:file:/x" into "file:/x/", and "omvx:/local"
// wrapping "ftp://Host/" gives "ftp://Host/", which the ftp rule lower-cases. Such results
// are not expected to be stable; every other one reads as a plain path.
inline bool KeepsAScheme(const Common::String& result) {
  return result.starts_with(u"smb:") || result.starts_with(u"file:") || Uri(result).GetScheme() != u"file";
}

// True when a path-rule result that the URI value reads normalizes to itself.
inline bool PathRuleResultIsStable(const Common::String& text, std::string& why) {
  Common::String first;
  try {
    const PathRule rule = RuleOf(text);
    if (rule == PathRule::kNone) return true;
    first = NormalizeStorageUri(text);
    if (first.empty()) return true;
    (void)Uri(first);
    if (rule == PathRule::kLocalOrShare && KeepsAScheme(first)) return true;
  } catch (const Common::Error&) {
    return true;
  }
  try {
    const Common::String again = NormalizeStorageUri(first);
    if (again == first) return true;
    why = "'" + Utf8(text) + "' normalizes to '" + Utf8(first) + "', which normalizes to '" + Utf8(again) + "'";
  } catch (const Common::Error& e) {
    why = "'" + Utf8(text) + "' normalizes to '" + Utf8(first) +
          "', which fails: " + Common::Error::GetDescriptionUtf8(e);
  }
  return false;
}

inline bool OnlyCommonErrorsLeave(const Common::String& text, std::string& why) {
  return OnlyCommonErrorLeaves(
             "NormalizeStorageUri", text, [&] { (void)NormalizeStorageUri(text); }, why) &&
         OnlyCommonErrorLeaves(
             "NormalizeEventStorageUri", text, [&] { (void)NormalizeEventStorageUri(text); }, why) &&
         OnlyCommonErrorLeaves(
             "MakeArchiveStorageUri", text, [&] { (void)NRV::MakeArchiveStorageUri(text, u"Daily"); }, why) &&
         OnlyCommonErrorLeaves(
             "MakeArchiveStorageUri with a GUID", text,
             [&] { (void)NRV::MakeArchiveStorageUri(text, u"6f9619ff-8b86-d011-b42d-00c04fc964ff", text); }, why) &&
         OnlyCommonErrorLeaves(
             "ParseYuqUri", text, [&] { (void)ParseYuqUri(text); }, why) &&
         OnlyCommonErrorLeaves(
             "ParseTapeUri and MakeTapeUri", text, [&] { (void)MakeTapeUri(ParseTapeUri(Uri(text))).ToString(); }, why);
}

// Three GUID texts from the first 48 bytes (zeros past the end) and a name of letters, digits
// and blanks from the rest.
inline bool LocatorReadsBack(const uint8_t* data, size_t size, std::string& why) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr char kNameUnits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
  std::vector<Common::String> guids;
  for (size_t g = 0; g < 3; ++g) {
    Common::String text;
    for (size_t i = 0; i < 16; ++i) {
      const size_t at = g * 16 + i;
      const uint8_t byte = at < size ? data[at] : 0;
      if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back(u'-');
      text.push_back(static_cast<char16_t>(kHex[byte >> 4]));
      text.push_back(static_cast<char16_t>(kHex[byte & 15]));
    }
    guids.push_back(text);
  }
  Common::String name;
  for (size_t at = 48; at < size; ++at) name.push_back(static_cast<char16_t>(kNameUnits[data[at] % 63]));
  Common::String made;
  try {
    made = MakeYuqUri(guids[0], guids[1], guids[2], name);
  } catch (const Common::Error& e) {
    why = "MakeYuqUri of '" + Utf8(name) + "' fails: " + Common::Error::GetDescriptionUtf8(e);
    return false;
  }
  const YuqLocator back = ParseYuqUri(made);
  UriUtils::QueryMap expected;
  if (!name.empty()) expected[u"archive_name"] = name;
  if (back.Segments != guids || back.Query != expected) {
    why = "'" + Utf8(made) + "' does not read back as its GUIDs and the name '" + Utf8(name) + "'";
    return false;
  }
  return true;
}

// The input is UTF-8 text; `why` says what broke. The URI value reads a text up to its first
// NUL while the normalizer keeps what follows, so stability is checked on the text before it.
inline bool PropertiesHold(const uint8_t* data, size_t size, std::string& why) {
  Common::String text;
  Common::Utf8ToUtf16(text, reinterpret_cast<const char*>(data), size);
  const Common::String before_nul = text.substr(0, text.find(u'\0'));
  return OnlyCommonErrorsLeave(text, why) && PathRuleResultIsStable(before_nul, why) &&
         LocatorReadsBack(data, size, why);
}

}  // namespace StorageUriFuzz
