// Building, splitting and repairing composite archive URIs and tape location URIs.
#include "enterprise/nrv/storage_uri/archive_uri.h"

#include <string>
#include <string_view>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/icu_text_services.h"
#include "core/common/line_tag.h"
#include "core/common/log.h"
#include "core/common/placeholders.h"
#include "core/common/trace.h"
#include "core/common/uri/log_text.h"
#include "enterprise/nrv/common/errors.h"
#include "enterprise/nrv/storage_uri/storage_uri_normalizer.h"
#include "platform/logging.h"

namespace {

constexpr std::u16string_view kLocatorPrefix = u"yuq:/";
constexpr size_t kTapeIdLength = 36;
const Common::String kZeroGuidText = Common::String(u"00000000-0000-0000-0000-000000000000");
const Common::String kTapeSeparators = u"/\\";

bool IsLocator(const Common::String& text) {
  return text.size() >= kLocatorPrefix.size() &&
         std::u16string_view(text).substr(0, kLocatorPrefix.size()) == kLocatorPrefix;
}

bool IsTapeSeparator(char16_t unit) { return unit == u'/' || unit == u'\\'; }

// `text` read as a GUID and written upper-case; the zero GUID text when it does not read.
Common::String CanonicalGuidText(const Common::String& text) {
  Common::Guid guid;
  if (!guid.Parse(text)) return kZeroGuidText;
  const std::string written = guid.ToString();
  return Common::String(written.begin(), written.end());
}

Common::String SegmentAsGuid(const YuqLocator& locator, size_t index) {
  if (index >= locator.Segments.size()) return kZeroGuidText;
  return CanonicalGuidText(locator.Segments[index]);
}

// When the text after the last separator of `s` is exactly one id long: that separator.
size_t IdSeparator(const Common::String& s) {
  const size_t separator = s.find_last_of(kTapeSeparators);
  if (separator == Common::String::npos || s.size() - separator - 1 != kTapeIdLength) return Common::String::npos;
  return separator;
}

}  // namespace

bool SplitBackupUri(const Common::String& text, Common::String& storage, Common::String& locator) {
  const size_t hash = text.rfind(u'#');
  if (hash == Common::String::npos || hash == 0 || hash + 1 == text.size()) return false;
  storage = text.substr(0, hash);
  locator = text.substr(hash + 1);
  return IsLocator(locator);
}

YuqLocator ParseYuqUri(const Common::String& text) {
  YuqLocator result;
  if (!IsLocator(text)) return result;
  try {
    const size_t question = text.find(u'?');
    const size_t hash = text.find(u'#', question == Common::String::npos ? 0 : question);
    const size_t path_end = question != Common::String::npos ? question : hash;
    // From the "/" after "yuq:".
    std::u16string_view path =
        std::u16string_view(text).substr(4, path_end == Common::String::npos ? Common::String::npos : path_end - 4);
    path.remove_prefix(1);
    constexpr size_t kClosedSegments = 4;
    while (result.Segments.size() < kClosedSegments) {
      const size_t slash = path.find(u'/');
      if (slash == std::u16string_view::npos) break;
      result.Segments.emplace_back(path.substr(0, slash));
      path.remove_prefix(slash + 1);
    }
    if (!path.empty()) result.Segments.emplace_back(path);
    if (question == Common::String::npos) return result;
    const size_t query_end = hash == Common::String::npos ? text.size() : hash;
    const Common::String decoded = UriUtils::DecodeSymbols(text.substr(question + 1, query_end - question - 1));
    UriUtils::ParseQuery(decoded, result.Query);
  } catch (const Common::Error& error) {
    Common::TraceError(Common::kLogDetail, error);
  }
  return result;
}

Common::String MakeYuqUri(const Common::String& a, const Common::String& b, const Common::String& c,
                          const Common::String& name) {
  Uri uri(u"yuq:/");
  uri.SetPath(u"/" + a + u"/" + b + u"/" + c);
  if (!name.empty()) uri.SetQuery(UriUtils::MakeQuery({{u"archive_name", name}}));
  return uri.ToString();
}

StorageUriAndLocator GetStorageUriAndHelper(const Common::String& text) {
  if (IsTapeLocationText(text)) {
    throw Common::Error(NRV::kInternalErrorCode, "Internal Error.", COMMON_ERROR_LOCATION());
  }
  StorageUriAndLocator result;
  Common::String storage;
  Common::String locator;
  if (SplitBackupUri(text, storage, locator)) {
    result.StorageUri = std::move(storage);
    result.Locator = ParseYuqUri(locator);
    return result;
  }
  result.StorageUri = text;
  return result;
}

namespace NRV {

Common::String MakeArchiveStorageUri(const Common::String& storage, const Common::String& guid_text,
                                     const Common::String& name) {
  if (IsTapeLocationText(storage)) {
    TapeLocation tape = ParseTapeUri(Uri(storage));
    tape.Id = guid_text;
    tape.Path.clear();
    tape.Fragment.clear();
    return MakeTapeUri(tape).ToString();
  }
  const StorageUriAndLocator split = GetStorageUriAndHelper(storage);
  const Common::String locator =
      MakeYuqUri(SegmentAsGuid(split.Locator, 0), SegmentAsGuid(split.Locator, 1), CanonicalGuidText(guid_text), name);
  return NormalizeStorageUri(split.StorageUri) + u"#" + locator;
}

Common::String MakeArchiveStorageUri(const Common::String& storage, const Common::String& name) {
  return MakeArchiveStorageUri(storage, kZeroGuidText, name);
}

}  // namespace NRV

Common::String MakeBackupUri(const Common::String& storage, const Common::String& uri) {
  if (IsTapeLocationText(uri)) return uri;
  Common::String storage_part = storage;
  Common::String locator = uri;
  Common::String split_storage;
  Common::String split_locator;
  if (SplitBackupUri(uri, split_storage, split_locator)) {
    storage_part = std::move(split_storage);
    locator = std::move(split_locator);
  }
  if (!storage_part.empty() && !IsLocator(storage_part) && IsLocator(locator)) {
    return NormalizeStorageUri(storage_part) + u"#" + locator;
  }
  if (IsLocator(storage_part) && IsLocator(locator)) return uri;
  const std::string line =
      Common::SubstitutePlaceholders("MakeBackupUri unexpected arguments {0} {1}",
                                     {UriUtils::WithoutPasswordUtf8(storage), UriUtils::WithoutPasswordUtf8(uri)});
  Logging_LogBuffer(Logging_GetTracer("nrv"), Common::kLogFailure, line.data(), line.size(), COMMON_LINE_TAG());
  return uri;
}

Common::String NormalizeEventStorageUri(const Common::String& uri) {
  if (uri.empty() || IsLocator(uri) || IsTapeLocationText(uri)) return uri;
  Common::String storage;
  Common::String locator;
  if (SplitBackupUri(uri, storage, locator)) return NormalizeStorageUri(storage) + u"#" + locator;
  return NormalizeStorageUri(uri);
}

TapeLocation ParseTapeUri(const Uri& uri) {
  TapeLocation tape;
  Common::String rest = uri.GetQuery();
  const size_t first = rest.find_first_of(kTapeSeparators);
  if (first == Common::String::npos) {
    tape.Head = rest;
    Common::ToUpper(tape.Head);
    return tape;
  }
  tape.Head = rest.substr(0, first);
  rest.erase(0, first);
  const size_t last = IdSeparator(rest);
  if (last == Common::String::npos) {
    tape.Path = rest;
  } else {
    char16_t separator = rest[last];
    const Common::String tail = rest.substr(last + 1);
    rest.resize(last);
    const size_t before = IdSeparator(rest);
    if (before == Common::String::npos) {
      tape.Id = tail;
    } else {
      tape.Id = rest.substr(before + 1);
      tape.NextId = tail;
      separator = rest[before];
      rest.resize(before);
    }
    tape.Path = rest;
    if (!rest.empty()) tape.Path.push_back(separator);
  }
  tape.Fragment = uri.GetFragment();
  Common::ToUpper(tape.Fragment);
  return tape;
}

Uri MakeTapeUri(const TapeLocation& location) {
  Uri uri(u"ujep:/tape");
  Common::String query = location.Head;
  if (!location.Path.empty()) {
    if (!IsTapeSeparator(location.Path.front())) query.push_back(u'/');
    query += location.Path;
  }
  if (!location.Id.empty()) {
    if (query.empty() || !IsTapeSeparator(query.back())) query.push_back(u'/');
    query += location.Id;
    if (!location.NextId.empty()) query += u"/" + location.NextId;
    if (!location.Fragment.empty()) uri.SetFragment(location.Fragment);
  }
  uri.SetQuery(query);
  return uri;
}
