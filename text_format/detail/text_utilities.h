// Text helpers shared by the formatters and subformats: trimming, padding, decimal and hexadecimal
// rendering, integer parsing and argument kind tests.
#pragma once
#include <cstdint>

#include "core/common/string.h"
#include "text_format/argument.h"

namespace TextFormat::Detail {

// Removes U+0020 blanks (no other white space) at both ends, in place.
void TrimBlanks(Common::String& text);

// Appends U+0020 blanks until `text` is `length` units long; a longer text stays as it is.
void PadWithBlanks(Common::String& text, size_t length);

// Kinds double, signed and unsigned.
bool IsNumberArgument(const Argument& argument);
// The text kind.
bool IsTextArgument(const Argument& argument);

// Decimal digits, no sign, no padding.
Common::String UInt64ToDecimal(uint64_t value);
// "-" for a negative value, then the digits of its magnitude.
Common::String Int64ToDecimal(int64_t value);

// Upper-case hexadecimal digits without leading zeros (at least one digit) and no prefix.
Common::String UInt32ToHex(uint32_t value);
Common::String UInt64ToHex(uint64_t value);
// "-" for a negative value, then UInt64ToHex of its magnitude.
Common::String Int64ToHex(int64_t value);

// The C library's "%.9f" text of `value`, cut to 99 characters.
Common::String DoubleToFixedText(double value);

// An optional "-" first, then a number as Common::StringToUInt64 reads it in base 10 (blanks
// around it, "0x" or a trailing "h" for hexadecimal). False when that fails or the magnitude
// exceeds the positive range (2147483647, or 2^63 - 1); `value` is then unchanged.
bool ParseInt32(const Common::String& text, int32_t& value);
bool ParseInt64(const Common::String& text, int64_t& value);

// Each byte of the NUL-terminated `text` as one UTF-16 unit; null gives the empty text.
Common::String WidenBytes(const char* text);

}  // namespace TextFormat::Detail
