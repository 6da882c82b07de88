// Unsigned number readers for UTF-16 text.
#include "core/common/number_parsing.h"

#include <gtest/gtest.h>

#include <string_view>

#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

struct ParseCase {
  std::u16string_view text;
  uint8_t base;
  bool ok;
  uint64_t value;  // also checked when the parse fails: the number read so far
};

constexpr ParseCase kCases[] = {
    {u"12", 10, true, 12},
    {u" 12 ", 10, true, 12},
    {u"   12", 10, true, 12},
    {u"0", 10, true, 0},
    {u"007", 10, true, 7},
    {u"1 2", 10, false, 1},
    {u"", 10, false, 0},
    {u"   ", 10, false, 0},
    {u"-1", 10, false, 0},
    {u"+1", 10, false, 0},
    {u"\t1", 10, false, 0},
    {u"1.5", 10, false, 1},
    {u"12a", 10, false, 12},
    {u"1:", 10, false, 1},
    {u"1\u00e9", 10, false, 1},
    // Trailing 'h' and "0x" select base 16 under base 10.
    {u"1Fh", 10, true, 31},
    {u"1fH", 10, true, 31},
    {u" 1Fh ", 10, true, 31},
    {u"0h", 10, true, 0},
    {u"h", 10, false, 0},
    {u"1h2", 10, false, 1},
    {u"1h h", 10, false, 1},
    {u"0x1F", 10, true, 31},
    {u"0X1f", 10, true, 31},
    {u"00x10", 10, true, 16},
    {u" 0x1F ", 10, true, 31},
    {u"0x", 10, false, 0},
    {u"0x ", 10, false, 0},
    {u"x1", 10, false, 0},
    {u"1x1", 10, false, 1},
    {u"0x0x1", 10, false, 0},
    {u"0x1Fh", 10, false, 31},
    {u"0 x1", 10, false, 0},
    {u"1F", 10, false, 1},
    // The limit: 2^64 - 1 reads, 2^64 overflows and keeps the value before the last digit.
    {u"18446744073709551615", 10, true, 18446744073709551615u},
    {u"18446744073709551616", 10, false, 1844674407370955161u},
    {u"0xFFFFFFFFFFFFFFFF", 10, true, 0xFFFFFFFFFFFFFFFFu},
    {u"0x10000000000000000", 10, false, 0x1000000000000000u},
    // Base 16: 'x' and 'h' are not special.
    {u"1F", 16, true, 31},
    {u"1f", 16, true, 31},
    {u" ff ", 16, true, 255},
    {u"0x1F", 16, false, 0},
    {u"1Fh", 16, false, 31},
    {u"G", 16, false, 0},
    {u"FFFFFFFFFFFFFFFF", 16, true, 0xFFFFFFFFFFFFFFFFu},
    {u"10000000000000000", 16, false, 0x1000000000000000u},
    // Other bases.
    {u"101", 2, true, 5},
    {u"102", 2, false, 2},
    {u"zZ", 36, true, 35 * 36 + 35},
    {u"17", 8, true, 15},
    {u"18", 8, false, 1},
};

TEST(StringToUInt64, ReadsTableOfTexts) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(ConvertToUtf8(String(c.text)) + " base " + std::to_string(c.base));
    const String text(c.text);
    uint64_t value = 12345;
    EXPECT_EQ(StringToUInt64(value, text.c_str(), c.base), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

TEST(StringToUInt64, StopsAtTheTerminator) {
  const char16_t text[] = {u'4', u'2', 0, u'x', 0};
  uint64_t value = 0;
  EXPECT_TRUE(StringToUInt64(value, text, 10));
  EXPECT_EQ(value, 42u);
}

TEST(StringToUInt64, NullTextFails) {
  uint64_t value = 7;
  EXPECT_FALSE(StringToUInt64(value, nullptr, 10));
  EXPECT_EQ(value, 0u);
}

struct UInt16Case {
  std::u16string_view text;
  uint16_t value;
};

constexpr UInt16Case kUInt16Cases[] = {
    {u"0", 0},
    {u"443", 443},
    {u"65535", 65535},
    {u"65536", 0},
    {u"70000", 4464},
    {u"  \t8080", 8080},
    {u"+21", 21},
    {u"-1", 65535},
    {u"-2", 65534},
    {u"12abc", 12},
    {u"12 34", 12},
    {u"abc", 0},
    {u"", 0},
    {u"0x10", 0},
    {u"99999999999999999999999", 65535},  // past 64 bits: the C library's saturated value
    {u"\u0131\u0132", 12},                   // narrowed to the low 8 bits: "12"
};

TEST(StringToUInt16, KeepsLowBitsOfTheDecimalPrefix) {
  for (const auto& c : kUInt16Cases) {
    SCOPED_TRACE(ConvertToUtf8(String(c.text)));
    EXPECT_EQ(StringToUInt16(String(c.text)), c.value);
  }
}

}  // namespace
}  // namespace Common
