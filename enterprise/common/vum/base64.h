// Standard base64 with pad characters between bytes and 8-bit text, decoded strictly.
//
//   char text[4];
//   char* end = Vum::Base64Encode(text, bytes, bytes + 3);
#pragma once
#include <cstdint>

namespace Vum {

// Writes the base64 text of [begin, end) (alphabet "A".."Z", "a".."z", "0".."9", "+", "/", "="
// padding, no line breaks) to `out`, which holds 4 characters per started group of 3 bytes.
// Returns the end of the written text.
char* Base64Encode(char* out, const uint8_t* begin, const uint8_t* end);

// Decodes [begin, end) into `out` (room for 3 bytes per 4 characters) and returns the end of
// the written bytes, or nullptr when the input is not valid; `out` may then be written in part.
// TAB, LF, CR and blanks are skipped anywhere. Input that ends inside a group fails; a group of
// 2 characters needs "==", one of 3 needs "=", any other padding fails, and only skipped
// characters may follow the padding. A byte from 0x80 up fails. Empty input gives no bytes.
uint8_t* Base64Decode(uint8_t* out, const char* begin, const char* end);

}  // namespace Vum
