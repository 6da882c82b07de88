// Base64 between bytes and UTF-16 text, with the alphabet and decoding table as arguments.
//
//   char16_t text[4];
//   Common::Base64EncodeToU16(text, bytes, bytes + 3, Common::kBase64Alphabet, true);
#pragma once
#include <cstdint>

namespace Common {

// The RFC 4648 alphabet (64 characters and a terminating NUL).
extern const char kBase64Alphabet[65];

// Markers of a decoding table entry beside the digit values 0 to 63.
inline constexpr uint8_t kBase64Invalid = 0x40;
inline constexpr uint8_t kBase64Skipped = 0x41;
inline constexpr uint8_t kBase64PadEntry = 0x42;

// Decoding table of the RFC 4648 alphabet, one entry per 7-bit character: the digit value, or
// kBase64Skipped for TAB, LF, CR and blank, kBase64PadEntry for "=", kBase64Invalid otherwise.
extern const uint8_t kBase64ReverseTable[128];

// Writes the base64 text of [begin, end) with the 64-character `alphabet` to `out` and returns
// the end of the written text. A final byte gives two characters and, with `pad`, "=="; a
// final two bytes give three and, with `pad`, "=". `out` holds 4 * ceil(n / 3) units.
char16_t* Base64EncodeToU16(char16_t* out, const uint8_t* begin, const uint8_t* end,
                            const char* alphabet, bool pad);

// Decodes [begin, end) through the 128-entry `table` into `out` (room for 3 bytes per 4 units)
// and returns the end of the written bytes, or nullptr on failure; `out` may then be written in
// part. A unit above 127 or one whose entry is kBase64Invalid fails; kBase64Skipped units are
// skipped anywhere; a kBase64PadEntry unit ends the data. Not strict: a final group of two or
// three characters gives one or two bytes, one of one character none, and what follows the pad
// is not read. Strict: a final group of two characters needs two pads (skipped units may lie
// between), one of three needs one pad, a pad after a complete group or after one character
// fails, only skipped units may follow the padding, and an incomplete group without padding
// fails. Empty input gives no bytes and succeeds.
uint8_t* Base64DecodeFromU16(uint8_t* out, const char16_t* begin, const char16_t* end,
                             const uint8_t* table, bool strict);

}  // namespace Common
