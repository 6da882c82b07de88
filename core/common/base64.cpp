// Base64 between bytes and UTF-16 text.
#include "core/common/base64.h"

#include "core/common/detail/base64_codec.h"

namespace Common {

static_assert(kBase64Invalid == Detail::kBase64TableInvalid);
static_assert(kBase64Skipped == Detail::kBase64TableSkip);
static_assert(kBase64PadEntry == Detail::kBase64TablePad);

const char kBase64Alphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

constexpr uint8_t I = kBase64Invalid;
constexpr uint8_t S = kBase64Skipped;
constexpr uint8_t P = kBase64PadEntry;

}  // namespace

const uint8_t kBase64ReverseTable[128] = {
    I,  I,  I,  I,  I,  I,  I,  I,  I,  S,  S,  I,  I,  S,  I,  I,   // 0x00
    I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,   // 0x10
    S,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  62, I,  I,  I,  63,  // 0x20
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, I,  I,  I,  P,  I,  I,   // 0x30
    I,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,  // 0x40
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, I,  I,  I,  I,  I,   // 0x50
    I,  26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,  // 0x60
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, I,  I,  I,  I,  I,   // 0x70
};

char16_t* Base64EncodeToU16(char16_t* out, const uint8_t* begin, const uint8_t* end,
                            const char* alphabet, bool pad) {
  return Detail::Base64Encode(out, begin, end, alphabet, pad);
}

uint8_t* Base64DecodeFromU16(uint8_t* out, const char16_t* begin, const char16_t* end,
                             const uint8_t* table, bool strict) {
  return Detail::Base64Decode(out, begin, end, table, strict);
}

}  // namespace Common
