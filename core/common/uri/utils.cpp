// Text layer of URIs.
#include "core/common/uri/utils.h"

#include <array>
#include <cassert>

#include "core/common/error.h"
#include "core/common/icu_text_services.h"
#include "core/common/localized_text.h"
#include "core/common/parameterized_error.h"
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
constexpr uint16_t kAlways = 0xFFFF;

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

// ASCII units are their own UTF-8, and runs of those that stand unescaped are copied at once;
// from the first other unit on, the rest goes through UTF-8 as EncodeSymbols does, which also
// stops at a NUL.
template <typename Text>
void AppendEncoded(Text& out, const Common::String& text, EscapeFlags flags) {
  using Unit = typename Text::value_type;
  const char16_t* at = text.c_str();
  const char16_t* const end = at + text.size();
  while (at != end) {
    const char16_t* run = at;
    while (at != end && *at != 0 && *at < 0x80 && IsAllowedSymbol(static_cast<unsigned char>(*at), flags)) ++at;
    if constexpr (sizeof(Unit) == sizeof(char16_t)) {
      out.append(run, at);
    } else if (run != at) {
      const size_t begin = out.size();
      out.resize(begin + static_cast<size_t>(at - run));
      Unit* to = out.data() + begin;
      for (; run != at; ++run) *to++ = static_cast<Unit>(*run);
    }
    if (at == end || *at == 0) return;
    if (*at >= 0x80) {
      std::string rest;
      Common::Utf16ToUtf8(rest, at, Common::kUpToNul);
      for (const char c : rest) AppendEncodedByte(out, static_cast<unsigned char>(c), flags);
      return;
    }
    AppendEncodedByte(out, static_cast<unsigned char>(*at), flags);
    ++at;
  }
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
  const uint16_t group = kByteClasses[byte];
  return group == kAlways || (group & flags) != 0;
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
  text.reserve(bytes.size());
  const size_t length = bytes.size();
  size_t i = 0;
  while (i < length) {
    // A run of ASCII bytes other than '%' and NUL is its own text.
    const size_t run = i;
    while (i < length && bytes[i] != '%' && bytes[i] > 0) ++i;
    const size_t at = text.size();
    text.resize(at + (i - run));
    char16_t* out = text.data() + at;
    if (lower_case_letters) {
      for (size_t k = run; k < i; ++k) *out++ = LowerCaseAscii(static_cast<char16_t>(bytes[k]));
    } else {
      for (size_t k = run; k < i; ++k) *out++ = static_cast<char16_t>(bytes[k]);
    }
    if (i == length || bytes[i] != '%') break;
    if (i + 2 >= length) {
      text.push_back(u'%');
      ++i;
      continue;
    }
    const int high = HexValue(static_cast<unsigned char>(bytes[i + 1]));
    const int low = HexValue(static_cast<unsigned char>(bytes[i + 2]));
    const int byte = high * 16 + low;
    if (high < 0 || low < 0 || byte == 0 || byte >= 0x80) break;
    text.push_back(static_cast<char16_t>(byte));
    i += 3;
  }
  if (i == length) return text;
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
