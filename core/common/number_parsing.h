// Tolerant unsigned number readers for UTF-16 text.
//
//   uint64_t value;
//   StringToUInt64(value, u" 1Fh ", 10);  // true, value 31
#pragma once
#include <cstdint>

#include "core/common/string.h"

namespace Common {

// Reads an unsigned number in `base` (digits 0-9, then letters of either case for 10-35) from
// the NUL-terminated `text`. Blanks (U+0020 only) may stand before and after the digits, not
// between them. With base 10 a "0x"/"0X" prefix after zero digits, or a trailing 'h'/'H',
// selects base 16. False for an empty or null text, no digit, any other unit, or an overflow
// of 64 bits. `value` is set to 0 first and holds the number read so far when false comes back.
bool StringToUInt64(uint64_t& value, const char16_t* text, uint8_t base);

// The low 16 bits of the decimal number at the start of `text` as the C library's strtoull
// reads it from the narrowed units: leading white space and a sign accepted, reading stops at
// the first non-digit, 0 without digits, a negative number wraps. Never fails.
uint16_t StringToUInt16(const String& text);

}  // namespace Common
