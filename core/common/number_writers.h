// Fixed-format decimal and hexadecimal writers into UTF-16 buffers.
//
//   char16_t buffer[12];
//   FormatHex(buffer, 0x1A2B, kFormatTerminate);  // u"00001A2B"
#pragma once
#include <cstddef>
#include <cstdint>

namespace Common {

// Flags of the writers, combined with '|'.
inline constexpr uint32_t kFormatTerminate = 0x04;   // a unit 0 after the last character
inline constexpr uint32_t kFormatUpperCase = 0x10;   // prefix 'X' and suffix 'H' in upper case
inline constexpr uint32_t kFormatHexPrefix = 0x20;   // hexadecimal only: "0x" first
inline constexpr uint32_t kFormatHexSuffix = 0x40;   // hexadecimal only: 'h' last, and "0" first
                                                     // when there is no prefix

// Each writer returns the number of units written, the terminator not counted. The buffer must
// hold the longest form: FormatDecimal 11 units, FormatDecimal64 21, FormatHex16 8, FormatHex 12
// and FormatHex64 20 (digits, prefix, suffix and terminator).

// The value in decimal digits without leading zeros ("0" for zero).
size_t FormatDecimal(char16_t* buffer, uint32_t value, uint32_t flags);
size_t FormatDecimal64(char16_t* buffer, uint64_t value, uint32_t flags);

// Exactly 4, 8 or 16 hexadecimal digits, upper-case letters and leading zeros kept, between the
// optional prefix and suffix.
size_t FormatHex16(char16_t* buffer, uint16_t value, uint32_t flags);
size_t FormatHex(char16_t* buffer, uint32_t value, uint32_t flags);
size_t FormatHex64(char16_t* buffer, uint64_t value, uint32_t flags);

}  // namespace Common
