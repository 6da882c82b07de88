// Byte sizes: picked and fixed units, fraction digits, both locales, parsing, and units out of
// range.
#include "text_format/size_format.h"

#include <gtest/gtest.h>

#include "platform/standin_control.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/icu_defaults.h"

namespace TextFormat {
namespace {

// Checks byte sizes written with a unit name and read back into bytes. A size is divided by a
// power of 1024, its unit and fraction digits are picked from its magnitude unless the caller
// fixes them, and the number is written in ICU's default locale. Parsing goes the other way and
// multiplies by the unit found in the text.
constexpr double kKilo = 1024.0;
constexpr double kMega = kKilo * kKilo;
constexpr double kTera = kMega * kMega;

class SizeFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The language is set apart from ICU's locale, so the de_DE cases change the number and keep
    // the unit names.
    PlatformStandin::SetLanguage("en");
  }

 private:
  TestSupport::ScopedIcuDefaults defaults_{"en_US", "Europe/Berlin"};
};

TEST_F(SizeFormatTest, PicksTheUnitAndFractionDigits) {
  struct Case {
    double size;
    const char16_t* en;
    const char16_t* de;
  };
  // A unit is left at 1000, not at 1024, so 1000 bytes become 0.977 KB, and 999 KB plus one byte
  // becomes 0.976 MB. TB is the last unit and simply grows: 2.5e18 / 2^40 is about 2273736.75,
  // written without a fraction.
  const Case kCases[] = {
      {0, u"0 bytes", u"0 bytes"},
      {999, u"999 bytes", u"999 bytes"},
      {1000, u"0.977 KB", u"0,977 KB"},  // 0.9765625: three fraction digits
      {1536, u"1.5 KB", u"1,5 KB"},
      {999 * kKilo, u"999 KB", u"999 KB"},
      {999 * kKilo + 1, u"0.976 MB", u"0,976 MB"},
      {10.5 * kMega, u"10.5 MB", u"10,5 MB"},
      {123.46 * kMega * kKilo, u"123.5 GB", u"123,5 GB"},
      {1000 * kTera, u"1,000 TB", u"1.000 TB"},
      {2.5e18, u"2,273,737 TB", u"2.273.737 TB"},
  };
  for (const char* locale : {"en_US", "de_DE"}) {
    TestSupport::ScopedIcuDefaults::SetLocale(locale);
    const std::unique_ptr<SizeFormat> sizes = CreateSizeFormat();
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << locale << " " << c.size);
      EXPECT_EQ(sizes->Format(c.size), locale[0] == 'e' ? c.en : c.de);
    }
  }
}

TEST_F(SizeFormatTest, FixedUnitsAndDigits) {
  const std::unique_ptr<SizeFormat> sizes = CreateSizeFormat();
  EXPECT_EQ(sizes->FormatInUnit(0, 1536), u"1,536 bytes");
  EXPECT_EQ(sizes->FormatInUnit(2, 1536), u"0.001 MB");
  // With three arguments the order is unit, fraction digits, size: 1536 bytes are 1.5 KB, and no
  // digits give 2 KB.
  EXPECT_EQ(sizes->FormatInUnit(1, 0, 1536), u"2 KB");
  EXPECT_EQ(sizes->Format(2, 1000), u"0.98 KB");
  EXPECT_EQ(sizes->FormatInUnit(4, 2, 3 * kTera), u"3 TB");
  EXPECT_EQ(sizes->GetDivisor(4), kTera);
  EXPECT_EQ(sizes->GetUnitName(1), u" KB");
  EXPECT_EQ(sizes->PickUnit(999), 0u);
  EXPECT_EQ(sizes->PickUnit(1000), 1u);
  EXPECT_EQ(sizes->PickUnit(1e30), 4u);
  EXPECT_EQ(sizes->PickFractionDigits(1000), 0);
  EXPECT_EQ(sizes->PickFractionDigits(999.9), 1);
  EXPECT_EQ(sizes->PickFractionDigits(10), 2);
  EXPECT_EQ(sizes->PickFractionDigits(9.99), 3);
}

TEST_F(SizeFormatTest, ParseScalesByAUnitNameInAnyCase) {
  struct Case {
    const char16_t* text;
    uint32_t read;
    double size;
  };
  // The name is stored as " KB", yet none or several blanks before it are accepted. An unknown
  // name is not read, so "7 xyz" reads one unit of text and means 7 bytes.
  const Case kCases[] = {
      {u"1.5 kb", 6, 1536},     {u"2   MB", 6, 2 * kMega}, {u"1.5KB", 5, 1536},  {u"3 Bytes", 7, 3},
      {u"4 tb", 4, 4 * kTera},  {u"7 xyz", 1, 7},          {u"7", 1, 7},         {u"abc", 0, -1},
  };
  const std::unique_ptr<SizeFormat> sizes = CreateSizeFormat();
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - kCases));
    double size = -1;
    EXPECT_EQ(sizes->Parse(c.text, size), c.read);
    EXPECT_EQ(size, c.size);
  }
  double size = -1;
  // The given unit decides and the name in the text stays unread: 2 * 1024 is 2048.
  EXPECT_EQ(sizes->ParseInUnit(u"2 bytes", size, 1), 1u);
  EXPECT_EQ(size, 2048);
}

TEST_F(SizeFormatTest, UnitOutOfRangeReportsAndHasDivisorOneAndNoName) {
  // SU_SIZE is the first value out of range. Each of the four calls has to add a report, and the
  // size stays undivided: 1536 is written as 1,536.
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                const std::unique_ptr<SizeFormat> sizes = CreateSizeFormat();
                return sizes->GetDivisor(SU_SIZE) == 1 && sizes->GetUnitName(SU_SIZE).empty() &&
                       sizes->FormatInUnit(SU_SIZE, 1536) == u"1,536" &&
                       sizes->FormatInUnit(7, 1, 1536) == u"1,536";
              }),
              ::testing::ExitedWithCode(0),
              "(Assertion failed: unit < SU_SIZE, file text_format/size_format.cpp.*\n){4}$");
}

}  // namespace
}  // namespace TextFormat
