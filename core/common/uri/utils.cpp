// Text layer of URIs.
#include "core/common/uri/utils.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "core/common/error.h"
#include "core/common/icu_text_services.h"
#include "core/common/localized_text.h"
#include "core/common/parameterized_error.h"
#include "core/common/uri/ascii_blocks.h"
#include "enterprise/common/strings/utf8.h"

namespace UriUtils {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x559A7DC66E4555BAull;

constexpr Common::ErrorParameterSpec kStringParameter[] = {{"string", Common::ErrorParameterType::kAscii}};
constinit const Common::ParameterizedErrorKind kStringKind("string,$module", kStringParameter);
constexpr Common::ErrorParameterSpec kSymbolParameter[] = {{"symbol", Common::ErrorParameterType::kWide}};
constinit const Common::ParameterizedErrorKind kSymbolKind("symbol,$module", kSymbolParameter);

// Per byte: the flag bit that lets it stand, kAlways, or 0 when it is always escaped.
constexpr uint16_t kAlways = 0x8000;
constexpr EscapeFlags kMeaningfulFlags = 0x1FF;

constexpr std::array<uint16_t, 256> MakeByteClasses() {
  std::array<uint16_t, 256> classes{};
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kAlways;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kAlways;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kAlways;
  for (char c : {'-', '.', '_', '~', '!', '$', '\'', '(', ')', '*', ',', '|'}) classes[static_cast<unsigned char>(c)] = kAlways;
  classes['/'] = kKeepSlashes;
  classes['\\'] = kKeepSlashes;
  classes['?'] = kKeepQuestion;
  classes[':'] = kKeepColon;
  classes['&'] = kKeepAmpersand;
  classes['='] = kKeepEquals;
  classes['+'] = kKeepPlus;
  classes['@'] = kKeepAt;
  classes['%'] = kKeepPercent;
  classes[';'] = kKeepSemicolon;
  return classes;
}

constexpr std::array<uint16_t, 256> kByteClasses = MakeByteClasses();

constexpr char kHexDigits[] = "0123456789abcdef";

// The value 0-15 of a hexadecimal digit of either case, or -1.
int HexValue(unsigned char byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

constexpr char16_t LowerCaseAscii(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// Appends the escaped form of `byte` under `flags` to a text of bytes or of UTF-16 units.
template <typename Text>
void AppendEncodedByte(Text& out, unsigned char byte, EscapeFlags flags) {
  using Unit = typename Text::value_type;
  if (IsAllowedSymbol(byte, flags)) {
    out.push_back(static_cast<Unit>(byte));
    return;
  }
  const Unit escape[3] = {static_cast<Unit>('%'), static_cast<Unit>(kHexDigits[byte >> 4]),
                          static_cast<Unit>(kHexDigits[byte & 0xF])};
  out.append(escape, 3);
}

// ASCII units are their own UTF-8: those that stand unescaped are written as they are read,
// into room made for all of them at once; from the first other unit on, the rest goes through
// UTF-8 as EncodeSymbols does, which also stops at a NUL.
template <typename Text>
void AppendEncoded(Text& out, const Common::String& text, EscapeFlags flags) {
  using Unit = typename Text::value_type;
  const uint16_t keep = static_cast<uint16_t>((flags & kMeaningfulFlags) | kAlways);
  const char16_t* at = text.data();
  const char16_t* const end = at + text.size();
  const size_t begin = out.size();
  out.resize(begin + text.size());
  Unit* to = out.data() + begin;
  const bool slashes = (flags & kKeepSlashes) != 0;
  while (at != end) {
    if (UriAsciiBlocks::kBlocks && static_cast<size_t>(end - at) >= UriAsciiBlocks::kUnitBlock) {
      // The room left holds a unit for each unit left, so the block's 8 fit.
      const size_t kept = UriAsciiBlocks::CopyKeptPrefix(at, to, slashes);
      at += kept;
      to += kept;
      if (kept == UriAsciiBlocks::kUnitBlock) continue;
    }
    // The unit the block stopped at, or one of the last few, gets a look of its own.
    const char16_t unit = *at;
    // NUL's class keeps it under no flags.
    if (unit < 0x80 && (kByteClasses[unit] & keep) != 0) {
      *to++ = static_cast<Unit>(unit);
      ++at;
      continue;
    }
    const size_t written = static_cast<size_t>(to - out.data());
    if (unit == 0) {
      out.resize(written);
      return;
    }
    if (unit >= 0x80) {
      out.resize(written);
      std::string rest;
      Common::Utf16ToUtf8(rest, at, Common::kUpToNul);
      for (const char c : rest) AppendEncodedByte(out, static_cast<unsigned char>(c), flags);
      return;
    }
    // Three units for one: the room left still holds one for each unit after this one.
    out.resize(out.size() + 2);
    to = out.data() + written;
    to[0] = static_cast<Unit>('%');
    to[1] = static_cast<Unit>(kHexDigits[unit >> 4]);
    to[2] = static_cast<Unit>(kHexDigits[unit & 0xF]);
    to += 3;
    ++at;
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

// DecodeToText over bytes that decode to ASCII, into `out` sized for one unit a byte; with
// `Lower`, letters outside escapes are lower-cased. Returns where it stopped: at the end, or at
// a byte past ASCII, a NUL, or an escape that does not decode to ASCII other than NUL. `written`
// is the number of units made.
template <bool Lower>
const char* DecodeAscii(const char* at, const char* const end, char16_t* out, size_t& written) {
  char16_t* const first = out;
  while (at != end) {
    if (UriAsciiBlocks::kBlocks && static_cast<size_t>(end - at) >= UriAsciiBlocks::kByteBlock / 2) {
      // At most one unit a byte so far: a block's units fit.
      const bool whole = static_cast<size_t>(end - at) >= UriAsciiBlocks::kByteBlock;
      const size_t block = whole ? UriAsciiBlocks::kByteBlock : UriAsciiBlocks::kByteBlock / 2;
      const size_t plain = whole ? UriAsciiBlocks::WidenPlainPrefix(at, out, Lower)
                                 : UriAsciiBlocks::WidenPlainPrefix8(at, out, Lower);
      at += plain;
      out += plain;
      if (plain == block) continue;
    }
    const auto c = static_cast<unsigned char>(*at);
    if (c != '%') {
      if (c == 0 || c >= 0x80) break;
      *out++ = Lower ? LowerCaseAscii(c) : c;
      ++at;
      continue;
    }
    if (end - at <= 2) {
      *out++ = u'%';
      ++at;
      continue;
    }
    const int high = HexValue(static_cast<unsigned char>(at[1]));
    const int low = HexValue(static_cast<unsigned char>(at[2]));
    const int byte = high * 16 + low;
    if (high < 0 || low < 0 || byte == 0 || byte >= 0x80) break;
    *out++ = static_cast<char16_t>(byte);
    at += 3;
  }
  written = static_cast<size_t>(out - first);
  return at;
}

}  // namespace

Common::String ToString(const std::string& utf8) {
  Common::String text;
  if (Common::Utf8ToUtf16(text, utf8.c_str(), Common::kUpToNul)) return text;
  throw kStringKind.Make(kErrorInvalidUtf8, Common::LookupLocalizedText(Common::Texts::kUriInvalidUtf8),
                         {utf8.c_str()}, COMMON_ERROR_LOCATION_AT(kFileConstant, "ToString", 32));
}

std::string ToUtf8(const Common::String& text) {
  std::string bytes;
  Common::Utf16ToUtf8(bytes, text.c_str(), Common::kUpToNul);
  return bytes;
}

bool IsAllowedSymbol(unsigned char byte, EscapeFlags flags) {
  return (kByteClasses[byte] & ((flags & kMeaningfulFlags) | kAlways)) != 0;
}

int StringToHexDigit(unsigned char byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  const char16_t symbol[2] = {static_cast<char16_t>(byte), 0};
  throw kSymbolKind.Make(kErrorNoHexDigit, Common::LookupLocalizedText(Common::Texts::kUriNoHexDigit), {symbol},
                         COMMON_ERROR_LOCATION_AT(kFileConstant, "StringToHexDigit", 149));
}

std::string EncodeSymbols(const std::string& bytes, EscapeFlags flags) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsAllowedSymbol(byte, flags)) {
      out.push_back(c);
      continue;
    }
    out.push_back('%');
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0xF]);
  }
  return out;
}

Common::String EncodeSymbols(const Common::String& text, EscapeFlags flags) {
  // The escaped form is ASCII, so widening it unit by unit is its UTF-8 reading.
  const std::string escaped = EncodeSymbols(ToUtf8(text), flags);
  return Common::String(escaped.begin(), escaped.end());
}

void AppendEncodedSymbols(std::string& out, const Common::String& text, EscapeFlags flags) {
  AppendEncoded(out, text, flags);
}

void AppendEncodedSymbols(Common::String& out, const Common::String& text, EscapeFlags flags) {
  AppendEncoded(out, text, flags);
}

std::string DecodeSymbols(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const size_t length = bytes.size();
  for (size_t i = 0; i < length;) {
    if (bytes[i] != '%' || i + 2 >= length) {
      out.push_back(bytes[i]);
      ++i;
      continue;
    }
    try {
      const int high = StringToHexDigit(static_cast<unsigned char>(bytes[i + 1]));
      const int low = StringToHexDigit(static_cast<unsigned char>(bytes[i + 2]));
      out.push_back(static_cast<char>(high * 16 + low));
    } catch (const Common::Error& reason) {
      Common::Error error =
          kStringKind.Make(kErrorBadEscape, Common::LookupLocalizedText(Common::Texts::kUriBadEscape), {bytes.c_str()},
                           COMMON_ERROR_LOCATION_AT(kFileConstant, "DecodeSymbols", 199));
      error.SetReason(reason);
      throw error;
    }
    i += 3;
  }
  return out;
}

Common::String DecodeSymbols(const Common::String& text) { return ToString(DecodeSymbols(ToUtf8(text))); }

Common::String DecodeToText(std::string_view bytes, bool lower_case_letters) {
  Common::String text;
  // Decoding makes no more units than there are bytes.
  text.resize(bytes.size());
  const char* const end = bytes.data() + bytes.size();
  size_t written = 0;
  const char* const stop = lower_case_letters ? DecodeAscii<true>(bytes.data(), end, text.data(), written)
                                              : DecodeAscii<false>(bytes.data(), end, text.data(), written);
  if (stop == end) {
    text.resize(written);
    return text;
  }
  // A byte past ASCII, a decoded NUL or an escape that fails: the two steps, with their errors.
  std::string copy(bytes);
  if (lower_case_letters) {
    for (char& c : copy) c = static_cast<char>(LowerCaseAscii(static_cast<unsigned char>(c)));
  }
  return ToString(DecodeSymbols(copy));
}

const char16_t* CopyUntil(Common::String& out, const char16_t* position, char16_t stop) {
  assert(position != nullptr && "CopyUntil needs a position");
  const char16_t* end = position;
  while (*end != 0 && *end != stop) ++end;
  out.append(position, end);
  return end;
}

const char16_t* ReadQueryValue(Common::String& out, const char16_t* position) {
  Common::String raw;
  const char16_t* end = CopyUntil(raw, position, u'&');
  out.append(DecodeSymbols(raw));
  return end;
}

Common::String MakeQuery(const QueryMap& map) {
  Common::String text;
  for (const auto& [key, value] : map) {
    if (!text.empty()) text.push_back(u'&');
    text.append(key);
    text.push_back(u'=');
    text.append(EncodeSymbols(value, 0));
  }
  return text;
}

QueryMap& ParseQuery(const Common::String& query, QueryMap& out, uint32_t flags) {
  out.clear();
  const char16_t* position = query.c_str();
  while (*position != 0) {
    Common::String key;
    position = CopyUntil(key, position, u'=');
    if ((flags & kLowerCaseKeys) != 0) Common::ToLower(key);
    Common::String value;
    if (*position == u'=') position = ReadQueryValue(value, position + 1);
    if (!key.empty()) out.emplace(std::move(key), std::move(value));
    if (*position == u'&') ++position;
  }
  return out;
}

}  // namespace UriUtils
