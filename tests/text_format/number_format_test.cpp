// Numbers in ICU's default locale (en_US, then de_DE), the unsigned range beyond the signed
// one, parsing and fraction digits.
#include "text_format/number_format.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/assertion_capture.h"
#include "tests/support/icu_defaults.h"

namespace TextFormat {
namespace {

// Checks numbers written and read by a formatter that takes ICU's default locale when it is made.
// Each test starts in en_US; one that needs another locale sets it first and then makes a new
// formatter. The expected text comes from fixed tables or, for thousands of values in nine
// locales, from ICU's own formatter. Unsigned values beyond the signed range give plain digits and
// a report, so their test runs in a child process.
class NumberFormatTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

 private:
  // As a member it is built before SetUp and destroyed after each test, so a locale set in one
  // test does not reach the next.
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
    // INT64_MAX is the largest unsigned value that still gets grouping.
    EXPECT_EQ(numbers->Format(uint64_t{INT64_MAX}), c.largest_signed);
  }
}

TEST_F(NumberFormatTest, GroupsFractionsAndRoundingInBothLocales) {
  struct Case {
    double value;
    const char16_t* en_us;
    const char16_t* de_de;
  };
  // 0.0001 has nothing left at three fraction digits and gives 0. 2.0015 is halfway between 2.001
  // and 2.002 and goes to the even digit.
  const Case kCases[] = {
      {0.0, u"0", u"0"},
      {7.0, u"7", u"7"},
      {999.0, u"999", u"999"},
      {1000.0, u"1,000", u"1.000"},
      {0.125, u"0.125", u"0,125"},
      {0.5, u"0.5", u"0,5"},
      {1234567.25, u"1,234,567.25", u"1.234.567,25"},
      {999999999999999.0, u"999,999,999,999,999", u"999.999.999.999.999"},
      {1e15, u"1,000,000,000,000,000", u"1.000.000.000.000.000"},
      // Digits past the third after the point are rounded.
      {0.1 + 0.2, u"0.3", u"0,3"},
      {2.0015, u"2.002", u"2,002"},
      {0.0001, u"0", u"0"},
      {-1234.5, u"-1,234.5", u"-1.234,5"},
  };
  for (const char* locale : {"en_US", "de_DE"}) {
    TestSupport::ScopedIcuDefaults::SetLocale(locale);
    const std::unique_ptr<NumberFormat> numbers = CreateNumberFormat();
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << locale << " " << c.value);
      EXPECT_EQ(numbers->Format(c.value), locale[0] == 'e' ? c.en_us : c.de_de);
    }
    EXPECT_EQ(numbers->Format(int64_t{0}), u"0");
    EXPECT_EQ(numbers->Format(int64_t{123456}), locale[0] == 'e' ? u"123,456" : u"123.456");
    EXPECT_EQ(numbers->Format(uint64_t{1000}), locale[0] == 'e' ? u"1,000" : u"1.000");
  }
}

TEST_F(NumberFormatTest, AgreesWithIcusOwnFormat) {
  std::vector<double> doubles;
  // Eighths are exact in binary and give true ties when fewer digits are kept, such as 0.5 with
  // none. Multiples of 0.1 carry binary error instead: 3 * 0.1 is 0.30000000000000004.
  for (int k = 0; k < 4000; ++k) {
    doubles.push_back(k / 8.0);
    doubles.push_back(k / 1000.0);
    doubles.push_back(k * 1234.567);
    doubles.push_back(k * 0.1);
  }
  // A fixed seed gives the same engine output on each run, so a difference can be reproduced.
  std::mt19937_64 random(20201230);
  // Used as an exponent of ten, this spreads the values evenly over magnitudes from 1 to 1e20,
  // well past 2^53, where doubles stop holding every integer.
  std::uniform_real_distribution<double> spread(0, 20);
  for (int k = 0; k < 4000; ++k) {
    doubles.push_back(std::pow(10.0, spread(random)));
    doubles.push_back(std::round(std::pow(10.0, spread(random)) * 1000) / 1000);
    doubles.push_back(-std::pow(10.0, spread(random)));
  }
  doubles.push_back(-0.0);
  doubles.push_back(std::nextafter(1e15, 0.0));
  doubles.push_back(std::numeric_limits<double>::infinity());
  doubles.push_back(std::numeric_limits<double>::quiet_NaN());
  doubles.push_back(std::numeric_limits<double>::denorm_min());
  std::vector<int64_t> integers = {0, 1, 999, 1000, -1000, std::numeric_limits<int64_t>::max(),
                                   std::numeric_limits<int64_t>::min()};
  // The shift runs from 0 to 63, so the values range from the full 64 bits down to a single bit.
  // An unshifted value can have its top bit set and then becomes negative.
  for (int k = 0; k < 4000; ++k) integers.push_back(static_cast<int64_t>(random() >> (k % 64)));
  // The locales differ in more than their separators: hi_IN and en_IN group by two digits after
  // the first three, es_ES and pl_PL leave four-digit numbers ungrouped, and ar_EG has its own
  // digits.
  for (const char* locale : {"en_US", "de_DE", "fr_FR", "es_ES", "pl_PL", "de_CH", "hi_IN", "ar_EG", "en_IN"}) {
    // -1 leaves both formatters at their default number of digits.
    for (const int32_t fraction_digits : {-1, 0, 1, 5}) {
      SCOPED_TRACE(testing::Message() << locale << ", fraction digits " << fraction_digits);
      TestSupport::ScopedIcuDefaults::SetLocale(locale);
      const std::unique_ptr<NumberFormat> numbers = CreateNumberFormat();
      UErrorCode status = U_ZERO_ERROR;
      const std::unique_ptr<icu::NumberFormat> peer(icu::NumberFormat::createInstance(icu::Locale(locale), status));
      ASSERT_TRUE(U_SUCCESS(status) && peer);
      if (fraction_digits >= 0) {
        numbers->SetMaximumFractionDigits(fraction_digits);
        peer->setMaximumFractionDigits(fraction_digits);
      }
      int differences = 0;
      const auto compare = [&](const Common::String& text, const icu::UnicodeString& expected, double value) {
        if (text == Common::String(expected.getBuffer(), static_cast<size_t>(expected.length()))) return;
        // Every difference is counted for the check after the loops, but the first three alone are
        // listed, which keeps a broad failure readable.
        if (++differences <= 3) ADD_FAILURE() << "value " << value;
      };
      for (const double value : doubles) {
        icu::UnicodeString expected;
        compare(numbers->Format(value), peer->format(value, expected), value);
      }
      for (const int64_t value : integers) {
        icu::UnicodeString expected;
        compare(numbers->Format(value), peer->format(value, expected), static_cast<double>(value));
      }
      EXPECT_EQ(differences, 0);
    }
  }
}

// 1 << 63 is INT64_MAX + 1, the first value out of the signed range. The expected output needs two
// reports, one for each number.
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
  // The setting is a maximum, not a fixed count: 2.04 rounds to 2.0 and the zero is dropped.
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
  // 9,007,199,254,740,993 is 2^53 + 1, which no double can hold. All 21 units are read, 16 digits
  // and 5 commas, and the value becomes the even neighbour 9007199254740992.
  const Case kCases[] = {
      {u"42", 2, 42},          {u"1,234.5 KB", 7, 1234.5}, {u"-0.25", 5, -0.25},
      {u"abc", 0, 7},          {u"", 0, 7},                {u"12\u0000" u"34", 2, 12},
      {u"9,007,199,254,740,993", 21, 9007199254740992.0},
  };
  const std::unique_ptr<NumberFormat> numbers = CreateNumberFormat();
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - kCases));
    // A parse that reads nothing must leave the value alone, so this 7 has to survive "abc" and
    // the empty text.
    double value = 7;
    // Case 5 contains a NUL, where length() would stop at 2, so its 5 units are given by hand.
    // Parsing still has to end after "12".
    EXPECT_EQ(numbers->Parse(Common::String(c.text, c.text == kCases[5].text ? 5 : std::char_traits<char16_t>::length(c.text)), value), c.read);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
}  // namespace TextFormat
