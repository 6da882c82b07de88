// Trimming, decimal and hexadecimal texts, fixed-point doubles, signed parsing and kind tests.
#include "text_format/detail/text_utilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

#include "core/common/guid.h"
#include "core/common/time/datetime.h"

namespace TextFormat::Detail {
namespace {

// Only the blank U+0020 is trimmed, and in place. A tab or a no-break space at an end stops the
// trimming, so the blanks behind it stay.
TEST(TrimBlanks, RemovesOnlyBlanksAtBothEnds) {
  struct Case {
    std::u16string_view text, trimmed;
  };
  constexpr Case kCases[] = {
      {u"  a b  ", u"a b"}, {u"\t a \t", u"\t a \t"}, {u"   ", u""}, {u"", u""}, {u"x", u"x"}, {u" \u00A0 ", u"\u00A0"},
  };
  for (const Case& c : kCases) {
    Common::String text(c.text);
    // The trace takes the length before trimming, so a failure names the input and not the result.
    SCOPED_TRACE(text.size());
    TrimBlanks(text);
    EXPECT_EQ(text, c.trimmed);
  }
}

// Negative numbers are a minus sign and the magnitude in both bases, so -255 is "-FF" and not a
// two's complement pattern. INT64_MIN is the edge: its magnitude 2^63 does not fit in int64_t.
TEST(NumberTexts, DecimalAndHexadecimalWithoutPadding) {
  EXPECT_EQ(UInt64ToDecimal(0), u"0");
  EXPECT_EQ(UInt64ToDecimal(UINT64_MAX), u"18446744073709551615");
  EXPECT_EQ(Int64ToDecimal(42), u"42");
  EXPECT_EQ(Int64ToDecimal(-1), u"-1");
  EXPECT_EQ(Int64ToDecimal(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(UInt32ToHex(0), u"0");
  EXPECT_EQ(UInt32ToHex(0x1A2B), u"1A2B");
  EXPECT_EQ(UInt32ToHex(0xFFFFFFFF), u"FFFFFFFF");
  EXPECT_EQ(UInt64ToHex(0x10), u"10");
  EXPECT_EQ(UInt64ToHex(UINT64_MAX), u"FFFFFFFFFFFFFFFF");
  EXPECT_EQ(Int64ToHex(-255), u"-FF");
  EXPECT_EQ(Int64ToHex(255), u"FF");
  EXPECT_EQ(Int64ToHex(INT64_MIN), u"-8000000000000000");
}

// In full, 1e300 would take 301 digits, a point and 9 more digits, 311 characters. Only its first
// 17 digits are compared, since the later ones come from the exact binary value and are not all
// zero.
TEST(DoubleToFixedText, NineFractionDigitsCutTo99Characters) {
  EXPECT_EQ(DoubleToFixedText(1.5), u"1.500000000");
  EXPECT_EQ(DoubleToFixedText(-0.25), u"-0.250000000");
  // 301 integer digits: only the first 99 are kept, no point.
  const Common::String long_text = DoubleToFixedText(1e300);
  EXPECT_EQ(long_text.size(), 99u);
  EXPECT_EQ(long_text.substr(0, 17), u"10000000000000000");
  EXPECT_EQ(long_text.find(u'.'), Common::String::npos);
}

// Hexadecimal is accepted with a leading 0x or a trailing h, so "1Fh" is 1 * 16 + 15 = 31. The
// magnitude is limited to the largest positive value for both signs: "-2147483648" is refused at
// 32 bits and read at 64. Blanks may stand at the ends and after the minus sign, but not between
// digits.
TEST(ParseSigned, ReadsTheRangeOfEachWidth) {
  struct Case {
    std::u16string_view text;
    bool read32;
    int32_t value32;
    bool read64;
    int64_t value64;
  };
  const Case kCases[] = {
      {u"2147483647", true, 2147483647, true, 2147483647},
      {u"-2147483647", true, -2147483647, true, -2147483647},
      {u"-2147483648", false, 7, true, -2147483648LL},
      {u"2147483648", false, 7, true, 2147483648LL},
      {u" 1Fh ", true, 31, true, 31},
      {u"-0x10", true, -16, true, -16},
      {u"- 5", true, -5, true, -5},
      {u"9223372036854775807", false, 7, true, INT64_MAX},
      {u"-9223372036854775808", false, 7, false, 7},
      {u" 0x7fffffffffffffff ", false, 7, true, INT64_MAX},
      {u"", false, 7, false, 7},
      {u"-", false, 7, false, 7},
      {u"1 2", false, 7, false, 7},
      {u"+1", false, 7, false, 7},
  };
  for (const Case& c : kCases) {
    const Common::String text(c.text);
    SCOPED_TRACE(testing::Message() << "case " << (&c - kCases));
    // The 7 is a marker: after a refused text the output must still hold it, so a failed parse may
    // not write a partial value.
    int32_t value32 = 7;
    EXPECT_EQ(ParseInt32(text, value32), c.read32);
    EXPECT_EQ(value32, c.value32);
    int64_t value64 = 7;
    EXPECT_EQ(ParseInt64(text, value64), c.read64);
    EXPECT_EQ(value64, c.value64);
  }
}

TEST(ArgumentKinds, NumbersAndTexts) {
  // The order of this array is part of the test, as each element's index must equal the number of
  // its kind. A new kind belongs at the position of its number.
  const Argument arguments[] = {Argument(1.0),           Argument(int64_t{1}),          Argument(uint64_t{1}),
                                Argument(u"1"),          Argument(Common::DateTime()), Argument(Common::Error()),
                                Argument(Common::Guid())};
  for (const Argument& argument : arguments) {
    const uint32_t kind = static_cast<uint32_t>(argument.Kind());
    SCOPED_TRACE(kind);
    EXPECT_EQ(kind, static_cast<uint32_t>(&argument - arguments));
    EXPECT_EQ(IsNumberArgument(argument), kind <= 2);
    EXPECT_EQ(IsTextArgument(argument), kind == 3);
  }
}

}  // namespace
}  // namespace TextFormat::Detail
