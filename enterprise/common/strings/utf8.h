// UTF-16 and UTF-8 conversion, and the plain widening and narrowing copies of ASCII text.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "core/common/string.h"

namespace Common {

// Replaces `out` with the UTF-8 form of `units` (at most `count`, or up to NUL for kUpToNul;
// conversion also stops at a 0 unit). Surrogate pairs become 4-byte sequences, lone
// surrogates 3-byte ones. Always true.
bool Utf16ToUtf8(std::string& out, const char16_t* units, size_t count);

// Replaces `out` with the UTF-16 form of `bytes` (bounded as above). Invalid sequences become
// U+FFFD and overlong forms are decoded; false when anything of either kind was seen (the
// output is still complete).
bool Utf8ToUtf16(String& out, const char* bytes, size_t count);

// UTF-8 of a NUL-terminated UTF-16 text; null gives the empty string.
std::string MakeUtf8String(const char16_t* text);
// UTF-16 of a NUL-terminated UTF-8 text; null gives the empty string.
String MakeU16String(const char* text);

// One unit per byte, each of the byte's value, plus a terminator. Null or empty input gives
// an array holding only the terminator. For ASCII literals, not for UTF-8.
std::unique_ptr<char16_t[]> WidenCopy(const char* bytes, size_t count = kUpToNul);

// One byte per unit (its low 8 bits), plus a terminator.
std::unique_ptr<char[]> NarrowCopy(const char16_t* units, size_t count = kUpToNul);

}  // namespace Common

// UTF-8 of the whole string.
std::string ConvertToUtf8(const Common::String& text);
