// Numbers in ICU's default locale (en_US, then de_DE), the unsigned range beyond the signed
// one, parsing and fraction digits.
#include "text_format/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/assertion_capture.h"
#include "tests/support/icu_defaults.h"

namespace TextFormat {
namespace {

class NumberFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

 private:
  TestSupport::ScopedIcuDefaults defaults_{"en_US", "Europe/Berlin"};
};

TEST_F(NumberFormatTest, FormatsInTheDefaultLocaleWhenMade) {
  struct Case {
    const char* locale;
    const char16_t* fraction;
    const char16_t* negative;
    const char16_t* largest_signed;
  };
  const Case kCases[] = {
      {"en_US", u"1,234.5", u"-1,234,567", u"9,223,372,036,854,775,807"},
      {"de_DE", u"1.234,5", u"-1.234.567", u"9.223.372.036.854.775.807"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.locale);
    TestSupport::ScopedIcuDefaults::SetLocale(c.locale);
    const std::unique_ptr<NumberFormat> numbers = CreateNumberFormat();
    EXPECT_EQ(numbers->Format(1234.5), c.fraction);
    EXPECT_EQ(numbers->Format(int64_t{-1234567}), c.negative);
    EXPECT_EQ(numbers->Format(uint64_t{INT64_MAX}), c.largest_signed);
  }
}

TEST_F(NumberFormatTest, UnsignedBeyondTheSignedRangeReportsAndWritesPlainDigits) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                const std::unique_ptr<NumberFormat> numbers = CreateNumberFormat();
                return numbers->Format(uint64_t{1} << 63) == u"9223372036854775808" &&
                       numbers->Format(UINT64_MAX) == u"18446744073709551615";
              }),
              ::testing::ExitedWithCode(0),
              "Assertion failed: false, file text_format/number_format.cpp.*\n.*Assertion failed: false");
}

TEST_F(NumberFormatTest, FractionDigitsStayOnTheFormatter) {
  const std::unique_ptr<NumberFormat> numbers = CreateNumberFormat();
  EXPECT_EQ(numbers->Format(1.23456), u"1.235");
  numbers->SetMaximumFractionDigits(1);
  EXPECT_EQ(numbers->Format(1.26), u"1.3");
  EXPECT_EQ(numbers->Format(2.04), u"2");
  numbers->SetMaximumFractionDigits(0);
  EXPECT_EQ(numbers->Format(1234.5), u"1,234");  // half-even
}

TEST_F(NumberFormatTest, ParseReadsANumberFromTheStart) {
  struct Case {
    const char16_t* text;
    uint32_t read;
    double value;
  };
  const Case kCases[] = {
      {u"42", 2, 42},          {u"1,234.5 KB", 7, 1234.5}, {u"-0.25", 5, -0.25},
      {u"abc", 0, 7},          {u"", 0, 7},                {u"12\u0000" u"34", 2, 12},
      {u"9,007,199,254,740,993", 21, 9007199254740992.0},
  };
  const std::unique_ptr<NumberFormat> numbers = CreateNumberFormat();
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - kCases));
    double value = 7;
    EXPECT_EQ(numbers->Parse(Common::String(c.text, c.text == kCases[5].text ? 5 : std::char_traits<char16_t>::length(c.text)), value), c.read);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
}  // namespace TextFormat
