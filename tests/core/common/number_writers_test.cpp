// Decimal and hexadecimal writers into UTF-16 buffers.
#include "core/common/number_writers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

// Checks the writers that turn an unsigned number into UTF-16 text at a caller's buffer and return
// its length. The case tables give a value, a flag word and the exact units expected, and the
// tests run them through Written, which prefills the buffer with kFill so that the first unit left
// alone stays visible. One expected literal therefore checks the digits, the terminator or its
// absence, and the returned length.
constexpr char16_t kFill = u'#';
constexpr size_t kBufferSize = 32;

// Runs `write` on a buffer filled with kFill and returns the written units up to and including
// the first kFill (so a terminator shows as "\0" and its absence as the fill).
template <typename Write>
std::u16string Written(Write write, size_t& length) {
  // The longest text here is 20 decimal digits and a terminator, 21 units, so some fill stays to
  // mark the end.
  char16_t buffer[kBufferSize];
  std::fill(std::begin(buffer), std::end(buffer), kFill);
  length = write(buffer);
  const char16_t* fill = std::find(std::begin(buffer), std::end(buffer), kFill);
  // The 1 takes in the first fill unit. With no fill left, find gives the end and 32 + 1 is cut
  // back to 32.
  const size_t shown = std::min(static_cast<size_t>(fill - buffer) + 1, kBufferSize);
  return std::u16string(buffer, shown);
}

struct WriterCase {
  uint64_t value;
  uint32_t flags;
  std::u16string_view expected;  // written units followed by the first untouched one
};

// The compiler passes the full literal size, so an embedded zero counts: u"0\0#"_w has 3 units. A
// plain conversion to a view would stop at the zero.
constexpr std::u16string_view operator""_w(const char16_t* text, size_t size) { return {text, size}; }

const WriterCase kDecimalCases[] = {
    {0, 0x04, u"0\0#"_w},
    {0, 0x00, u"0#"_w},
    {7, 0x04, u"7\0#"_w},
    {10, 0x04, u"10\0#"_w},
    {1000, 0x00, u"1000#"_w},
    {4294967295u, 0x04, u"4294967295\0#"_w},
    // Prefix and suffix flags belong to the hexadecimal writers.
    {255, 0x74, u"255\0#"_w},
};

TEST(FormatDecimal, WritesDigitsWithoutLeadingZeros) {
  for (const auto& c : kDecimalCases) {
    SCOPED_TRACE(c.value);
    size_t length = 0;
    EXPECT_EQ(Written([&](char16_t* b) { return FormatDecimal(b, static_cast<uint32_t>(c.value), c.flags); }, length),
              c.expected);
    // The length leaves out the terminator: u"10\0#" has its first zero or fill at index 2, and
    // u"1000#" at 4.
    EXPECT_EQ(length, c.expected.find_first_of(u"\0#"_w));
  }
}

// 4294967296 is one past the 32-bit range, and the last value is the 64-bit maximum.
const WriterCase kDecimal64Cases[] = {
    {0, 0x04, u"0\0#"_w},
    {4294967296u, 0x04, u"4294967296\0#"_w},
    {10000000000000000000u, 0x00, u"10000000000000000000#"_w},
    {18446744073709551615u, 0x04, u"18446744073709551615\0#"_w},
};

TEST(FormatDecimal64, WritesDigitsWithoutLeadingZeros) {
  for (const auto& c : kDecimal64Cases) {
    SCOPED_TRACE(c.value);
    size_t length = 0;
    EXPECT_EQ(Written([&](char16_t* b) { return FormatDecimal64(b, c.value, c.flags); }, length), c.expected);
    EXPECT_EQ(length, c.expected.find_first_of(u"\0#"_w));
  }
}

// Flag 0x04 adds the terminator, 0x20 the prefix, 0x40 the suffix, and 0x10 makes prefix and
// suffix upper case. A suffix without a prefix puts one more zero in front, so 0x44 gives nine
// digits before the h.
const WriterCase kHexCases[] = {
    {0x1A2B, 0x60, u"0x00001A2Bh#"_w},
    {0x1A2B, 0x44, u"000001A2Bh\0#"_w},
    {0x1A2B, 0x04, u"00001A2B\0#"_w},
    {0x1A2B, 0x00, u"00001A2B#"_w},
    {0x1A2B, 0x24, u"0x00001A2B\0#"_w},
    {0x1A2B, 0x34, u"0X00001A2B\0#"_w},
    {0x1A2B, 0x50, u"000001A2BH#"_w},
    {0x1A2B, 0x74, u"0X00001A2BH\0#"_w},
    {0, 0x04, u"00000000\0#"_w},
    {0xFFFFFFFFu, 0x04, u"FFFFFFFF\0#"_w},
    {0xDEADBEEFu, 0x00, u"DEADBEEF#"_w},
    {0x12345678u, 0x10, u"12345678#"_w},  // upper case alone changes nothing
};

TEST(FormatHex, WritesEightDigitsWithPrefixAndSuffix) {
  for (const auto& c : kHexCases) {
    SCOPED_TRACE(c.value);
    SCOPED_TRACE(c.flags);
    size_t length = 0;
    EXPECT_EQ(Written([&](char16_t* b) { return FormatHex(b, static_cast<uint32_t>(c.value), c.flags); }, length),
              c.expected);
    EXPECT_EQ(length, c.expected.find_first_of(u"\0#"_w));
  }
}

const WriterCase kHex16Cases[] = {
    {0x0, 0x04, u"0000\0#"_w},
    {0xA, 0x04, u"000A\0#"_w},
    {0xBEEF, 0x00, u"BEEF#"_w},
    {0x1A2B, 0x60, u"0x1A2Bh#"_w},
    {0x1A2B, 0x54, u"01A2BH\0#"_w},
};

TEST(FormatHex16, WritesFourDigits) {
  for (const auto& c : kHex16Cases) {
    SCOPED_TRACE(c.value);
    size_t length = 0;
    EXPECT_EQ(Written([&](char16_t* b) { return FormatHex16(b, static_cast<uint16_t>(c.value), c.flags); }, length),
              c.expected);
    EXPECT_EQ(length, c.expected.find_first_of(u"\0#"_w));
  }
}

// The last case has its single set bit just above the low 32, so losing the high half would show.
const WriterCase kHex64Cases[] = {
    {0, 0x04, u"0000000000000000\0#"_w},
    {0x1A2B, 0x04, u"0000000000001A2B\0#"_w},
    {0x0123456789ABCDEFu, 0x00, u"0123456789ABCDEF#"_w},
    {0xFEDCBA9876543210u, 0x74, u"0XFEDCBA9876543210H\0#"_w},
    {0x100000000u, 0x44, u"00000000100000000h\0#"_w},
};

TEST(FormatHex64, WritesSixteenDigits) {
  for (const auto& c : kHex64Cases) {
    SCOPED_TRACE(c.value);
    size_t length = 0;
    EXPECT_EQ(Written([&](char16_t* b) { return FormatHex64(b, c.value, c.flags); }, length), c.expected);
    EXPECT_EQ(length, c.expected.find_first_of(u"\0#"_w));
  }
}

}  // namespace
}  // namespace Common
