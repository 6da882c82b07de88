// Text layer of URIs: UTF-8 conversion with the URI error, percent coding under escape masks,
// and query maps.
//
//   UriUtils::EncodeSymbols(u"a b/c", UriUtils::kEscapeKeepSlash);   // u"a%20b/c"
//   UriUtils::QueryMap map;
//   UriUtils::ParseQuery(u"a=1&b=x%20y", map);                       // {a: "1", b: "x y"}
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/common/string.h"

namespace UriUtils {

// Unique keys in UTF-16 code-unit order (a prefix sorts first); keys as read, values decoded.
using QueryMap = std::map<Common::String, Common::String>;

// Groups of reserved characters that an encoded component may keep; bits 9 and up mean nothing.
using EscapeFlags = uint32_t;
inline constexpr EscapeFlags kKeepSlashes = 0x001;  // '/' and '\'
inline constexpr EscapeFlags kKeepQuestion = 0x002;
inline constexpr EscapeFlags kKeepColon = 0x004;
inline constexpr EscapeFlags kKeepAmpersand = 0x008;
inline constexpr EscapeFlags kKeepEquals = 0x010;
inline constexpr EscapeFlags kKeepPlus = 0x020;
inline constexpr EscapeFlags kKeepAt = 0x040;
inline constexpr EscapeFlags kKeepPercent = 0x080;
inline constexpr EscapeFlags kKeepSemicolon = 0x100;

// ParseQuery flag: lower-case the keys.
inline constexpr uint32_t kLowerCaseKeys = 0x1;

// Error codes of this layer.
inline constexpr uint32_t kErrorInvalidUtf8 = 0x260003;
inline constexpr uint32_t kErrorNoHexDigit = 0x260005;
inline constexpr uint32_t kErrorBadEscape = 0x260006;

// The text of `utf8`, read up to its first NUL. Throws Common::Error 0x260003 (parameter
// "string": the input) when the bytes are not valid UTF-8.
Common::String ToString(const std::string& utf8);
// UTF-8 of `text` up to its first NUL; a lone surrogate becomes three bytes. Never fails.
std::string ToUtf8(const Common::String& text);

// True when `byte` may stand unescaped under `flags`.
bool IsAllowedSymbol(unsigned char byte, EscapeFlags flags);
// True for '/' and '\'.
inline bool IsSlash(char16_t unit) { return unit == u'/' || unit == u'\\'; }
// The value 0-15 of a hexadecimal digit of either case. Throws Common::Error 0x260005
// (parameter "symbol": the byte as one code unit) for any other byte.
int StringToHexDigit(unsigned char byte);

// Every byte that the flags do not keep becomes '%' and two lower-case hexadecimal digits.
// The 8-bit form works over all bytes, NULs included; the UTF-16 form goes through UTF-8.
std::string EncodeSymbols(const std::string& bytes, EscapeFlags flags);
Common::String EncodeSymbols(const Common::String& text, EscapeFlags flags);
// Append EncodeSymbols(text, flags) to `out`, without its intermediate copies.
void AppendEncodedSymbols(std::string& out, const Common::String& text, EscapeFlags flags);
void AppendEncodedSymbols(Common::String& out, const Common::String& text, EscapeFlags flags);

// Each '%' with two more bytes after it is read as an escape; a '%' among the last two bytes
// stays as it is; '+' stays '+'. Throws Common::Error 0x260006 (parameter "string": the
// input; inner reason the 0x260005 error) when an escape holds a non-hexadecimal byte.
std::string DecodeSymbols(const std::string& bytes);
// As above over the UTF-8 of `text`; decoded bytes that are not UTF-8 throw 0x260003, and a
// decoded NUL ends the result.
Common::String DecodeSymbols(const Common::String& text);
// The text of the decoded `bytes`: ToString(DecodeSymbols(bytes)), with what each throws, and
// no copy between the steps while the decoded bytes are ASCII. With `lower_case_letters`, the
// ASCII letters of `bytes` are lower-cased before the decoding (what escapes decode to is not).
Common::String DecodeToText(std::string_view bytes, bool lower_case_letters = false);

// Appends to `out` the units from `position` up to `stop` or the NUL, and returns the position
// of that unit. `position` must point into a NUL-terminated text.
const char16_t* CopyUntil(Common::String& out, const char16_t* position, char16_t stop);
// Appends to `out` the decoded value that starts at `position` (just after a '='), and returns
// the position of the '&' or NUL that ends it. Throws what DecodeSymbols throws.
const char16_t* ReadQueryValue(Common::String& out, const char16_t* position);

// "key=value" pairs in key order joined by '&'; keys as stored, values encoded with flags 0.
Common::String MakeQuery(const QueryMap& map);
// Clears `out` and fills it from `query` (up to its first NUL): a key runs to the first '=',
// a value to the next '&'; empty keys are dropped, the first of equal keys wins. `flags` may
// hold kLowerCaseKeys. On a decoding error `out` keeps the pairs before the failing one.
QueryMap& ParseQuery(const Common::String& query, QueryMap& out, uint32_t flags = 0);

}  // namespace UriUtils
