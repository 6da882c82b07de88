// The URI value.
#include "core/common/uri/uri.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "URIParser.hpp"
#include "core/common/error.h"
#include "core/common/icu_text_services.h"
#include "core/common/localized_text.h"
#include "core/common/number_writers.h"
#include "core/common/parameterized_error.h"
#include "core/common/uri/ascii_blocks.h"
#include "core/common/uri/lexer_input.h"
#include "core/common/uri/utils.h"
#include "enterprise/common/strings/utf8.h"

namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0xEA40B4277FBFB974ull;

constexpr Common::ErrorParameterSpec kStringParameter[] = {{"string", Common::ErrorParameterType::kWide}};
constinit const Common::ParameterizedErrorKind kUriErrorKind("string,$module", kStringParameter);

Common::Error MakeUriError(uint32_t code, const char16_t* text, const char16_t* string,
                           const Common::ErrorLocation& location) {
  return kUriErrorKind.Make(code, text, {string}, location);
}

bool IsAsciiLetter(char16_t unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }

bool IsSchemeUnit(char16_t unit) {
  return IsAsciiLetter(unit) || (unit >= u'0' && unit <= u'9') || unit == u'+' || unit == u'-' || unit == u'.';
}

// `prefix` is lower-case ASCII. The leading units are lower-cased as ICU does; only ASCII
// letters lower-case into the prefixes used here, so ASCII units are folded directly.
bool StartsWithNoCase(const Common::String& text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // ASCII units compared in place; a head with any other goes through ICU below.
  size_t ascii_units = 0;
  while (ascii_units < prefix.size() && text[ascii_units] < 0x80) {
    char16_t unit = text[ascii_units];
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    if (unit != prefix[ascii_units]) break;
    ++ascii_units;
  }
  if (ascii_units == prefix.size()) return true;
  // A mismatch at an ASCII unit: lower-casing leaves the units up to it as they are.
  if (text[ascii_units] < 0x80) return false;
  Common::String head = text.substr(0, prefix.size());
  bool ascii = true;
  for (char16_t& unit : head) {
    if (unit >= 0x80) ascii = false;
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  if (!ascii && !Common::ToLower(head)) return false;
  return head.compare(0, head.size(), prefix.data(), prefix.size()) == 0 && head.size() >= prefix.size();
}

bool HasScheme(const Common::String& text) {
  if (text.size() < 3 || !IsAsciiLetter(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == u':') return true;
    if (!IsSchemeUnit(text[i])) return false;
  }
  return false;
}

// The UTF-8 text the scanner reads, into `bytes`: local paths, drives and bare names become
// "file:" URIs.
void ToUriForm(const Common::String& text, std::string& bytes) {
  bytes.clear();
  if (text[0] == u'/' && (text.size() == 1 || text[1] != u'/')) {
    bytes.append("file:");
    UriUtils::AppendEncodedSymbols(bytes, text, 1);
    return;
  }
  // No unit lower-cases to ':', so a fourth unit other than ':' starts none of the three.
  if (text.size() >= 4 && text[3] == u':' &&
      (StartsWithNoCase(text, u"ftp:") || StartsWithNoCase(text, u"smb:") || StartsWithNoCase(text, u"nfs:"))) {
    UriUtils::AppendEncodedSymbols(bytes, text, 199);
    return;
  }
  if ((text.size() >= 2 && text[1] == u':' && IsAsciiLetter(text[0])) || !HasScheme(text)) {
    bytes.append("file:");
    UriUtils::AppendEncodedSymbols(bytes, text, 5);
    return;
  }
  // ASCII units up to a NUL are their own UTF-8; a text with any other goes through UTF-8 whole.
  bytes.resize(text.size());
  char* to = bytes.data();
  const char16_t* at = text.data();
  const char16_t* const end = at + text.size();
  while (static_cast<size_t>(end - at) >= UriAsciiBlocks::kUnitBlock && UriAsciiBlocks::NarrowAsciiBlock(at, to)) {
    at += UriAsciiBlocks::kUnitBlock;
    to += UriAsciiBlocks::kUnitBlock;
  }
  for (; at != end && *at != 0; ++at) {
    if (*at >= 0x80) {
      Common::Utf16ToUtf8(bytes, text.c_str(), Common::kUpToNul);
      return;
    }
    *to++ = static_cast<char>(*at);
  }
  bytes.resize(static_cast<size_t>(to - bytes.data()));
}

// Bytes widened one by one.
Common::String WidenText(const std::string& bytes) {
  Common::String text;
  text.reserve(bytes.size());
  for (const char c : bytes) text.push_back(static_cast<unsigned char>(c));
  return text;
}

// True when the scanner would take four dotted octets from the start of `host` as an address
// and leave the rest of it unread: each octet is the longest run of at most three digits and
// must stay below 256, else the host is read as a name.
bool ReadsAsAddressPrefix(std::u16string_view host) {
  size_t at = 0;
  for (int octet = 0; octet < 4; ++octet) {
    if (octet > 0) {
      if (at >= host.size() || host[at] != u'.') return false;
      ++at;
    }
    uint32_t value = 0;
    size_t digits = 0;
    while (digits < 3 && at < host.size() && host[at] >= u'0' && host[at] <= u'9') {
      value = value * 10 + (host[at] - u'0');
      ++digits;
      ++at;
    }
    if (digits == 0 || value >= 256) return false;
  }
  return at < host.size();
}

// Appends the written host. One that would read back as an address followed by more text gets
// its first digit escaped, so that it reads back as the name it is.
void AppendHost(Common::String& text, const Common::String& host) {
  const size_t begin = text.size();
  UriUtils::AppendEncodedSymbols(text, host, 56);
  if (ReadsAsAddressPrefix(std::u16string_view(text).substr(begin))) text.insert(begin, u"%3");
}

class LockHolder {
 public:
  explicit LockHolder(Common::Mutex& lock) : lock_(lock) { lock_.Lock(); }
  ~LockHolder() { lock_.Unlock(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  Common::Mutex& lock_;
};

// A lexer over an input of its own and the bytes it reads, kept for every parse on a thread.
struct Scanner {
  Scanner() { lexer.UseInput(input); }
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  UriLexerInput input;
  URIParser lexer{input};
  std::string bytes;
  bool busy = false;
};

// Buffers up to this size stay with the thread's scanner between parses.
constexpr size_t kKeptBytes = 4096;

// Marks the thread's scanner in use for one parse; a parse that starts while it is (from
// within a parse) gets a scanner of its own.
class ScannerHold {
 public:
  ScannerHold() {
    thread_local Scanner own;
    if (!own.busy) {
      scanner_ = &own;
    } else {
      nested_ = std::make_unique<Scanner>();
      scanner_ = nested_.get();
    }
    scanner_->busy = true;
  }
  ~ScannerHold() {
    // A long text leaves no large buffers behind on the thread.
    if (scanner_->bytes.capacity() > kKeptBytes) {
      scanner_->input.Assign({});
      std::string().swap(scanner_->bytes);
    }
    scanner_->lexer.TrimText(kKeptBytes);
    scanner_->busy = false;
  }
  ScannerHold(const ScannerHold&) = delete;
  ScannerHold& operator=(const ScannerHold&) = delete;

  Scanner& Get() { return *scanner_; }

 private:
  std::unique_ptr<Scanner> nested_;
  Scanner* scanner_ = nullptr;
};

}  // namespace

UriComponents ParseUri(Common::Mutex& lock, const Common::String& text) {
  if (text.empty()) {
    throw Common::Error(kUriErrorEmptyText, Common::LookupLocalizedText(Common::Texts::kUriEmptyText),
                        COMMON_ERROR_LOCATION_AT(kFileConstant, "ParseUri", 154));
  }
  ScannerHold hold;
  Scanner& scanner = hold.Get();
  ToUriForm(text, scanner.bytes);
  const LockHolder holder(lock);
  scanner.input.Assign(scanner.bytes);
  URIParser& lexer = scanner.lexer;
  // Whatever a parse before this one left, from here the lexer reads as a new one.
  lexer.Restart();
  try {
    lexer.mURI(false);
    const int next = lexer.LA(1);
    if (next != antlr::CharScanner::EOF_CHAR) {
      const char16_t unconsumed[2] = {static_cast<char16_t>(next & 0xFF), 0};
      throw MakeUriError(kUriErrorSyntax, Common::LookupLocalizedText(Common::Texts::kUriUnexpectedCharacter),
                         unconsumed, COMMON_ERROR_LOCATION_AT(kFileConstant, "ParseUri", 189));
    }
    return UriComponents{std::move(lexer.scheme), std::move(lexer.user),  std::move(lexer.host),
                         lexer.port,              std::move(lexer.path),  std::move(lexer.query),
                         std::move(lexer.fragment)};
  } catch (const antlr::ANTLRException& e) {
    throw MakeUriError(kUriErrorSyntax, Common::LookupLocalizedText(Common::Texts::kUriScannerError),
                       WidenText(e.getMessage()).c_str(), COMMON_ERROR_LOCATION_AT(kFileConstant, "ParseUri", 197));
  }
}

Common::String UnparseUri(const Common::String& scheme, const Common::String& user, const Common::String& host,
                          int32_t port, const Common::String& path, const Common::String& query,
                          const Common::String& fragment) {
  if (scheme.empty()) return Common::String();
  // Room for the components unescaped and the separators; escapes may grow it once more.
  Common::String text;
  text.reserve(scheme.size() + user.size() + host.size() + path.size() + query.size() + fragment.size() + 20);
  text.append(scheme);
  text.push_back(u':');
  if (!host.empty()) {
    text.append(u"//");
    if (!user.empty()) {
      UriUtils::AppendEncodedSymbols(text, user, 56);
      text.push_back(u'@');
    }
    AppendHost(text, host);
    if (port != -1) {
      char16_t digits[12];
      const size_t count = Common::FormatDecimal(digits, static_cast<uint32_t>(port), 0);
      text.push_back(u':');
      text.append(digits, count);
    }
    if (!path.empty() && !UriUtils::IsSlash(path[0])) text.push_back(u'/');
  } else if (path.size() >= 2 && UriUtils::IsSlash(path[0]) && UriUtils::IsSlash(path[1])) {
    // Such a path would read back as an authority.
    throw MakeUriError(kUriErrorPathReadsAsAuthority, Common::LookupLocalizedText(Common::Texts::kUriPathReadsAsAuthority),
                       path.c_str(), COMMON_ERROR_LOCATION_AT(kFileConstant, "UnparseUri", 274));
  }
  if (!path.empty()) {
    const bool absolute = path[0] == u'/' && (path.size() == 1 || path[1] != u'/');
    UriUtils::AppendEncodedSymbols(text, path, absolute ? 1 : 5);
  }
  if (!query.empty()) {
    text.push_back(u'?');
    UriUtils::AppendEncodedSymbols(text, query, 7);
  }
  if (!fragment.empty()) {
    text.push_back(u'#');
    UriUtils::AppendEncodedSymbols(text, fragment, 7);
  }
  return text;
}

// The parse's result is made in place.
Uri::Uri(const Common::String& text) : parts_(ParseUri(lock_, text)) {}

Uri::Uri(const Uri& other) : parts_(other.parts_), dirty_(other.dirty_) {}

void Uri::SetScheme(const Common::String& scheme) {
  parts_.scheme = scheme;
  dirty_ = true;
}

void Uri::SetPath(const Common::String& path) {
  parts_.path = path;
  dirty_ = true;
}

void Uri::SetQuery(const Common::String& query) {
  parts_.query = query;
  dirty_ = true;
}

void Uri::SetFragment(const Common::String& fragment) {
  parts_.fragment = fragment;
  dirty_ = true;
}

Common::String Uri::ToString() {
  Common::String text =
      UnparseUri(parts_.scheme, parts_.user, parts_.host, parts_.port, parts_.path, parts_.query, parts_.fragment);
  if (dirty_) {
    ParseUri(lock_, text);
    dirty_ = false;
  }
  return text;
}
