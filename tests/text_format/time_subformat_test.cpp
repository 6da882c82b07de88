// The "date", "time" and "date_time" types: styles, the style fallback, kinds they cannot
// write and a changing style, in en_US and de_DE (zone Europe/Berlin).
#include "text_format/time_subformat.h"

#include <gtest/gtest.h>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using TimeSubformatTest = FormatCaseTest;

// The expected texts put LocalDate() at 15 January 2020, 15:04:05. A missing style and the unknown
// "medium" both give the full date, and blanks around a style do not matter. The short "date_time"
// includes seconds, while the short "time" stops at minutes. The row "styles change" goes from
// short to long and back within one message, so a style kept from the previous argument would show
// up there.
TEST_F(TimeSubformatTest, StylesInBothLocales) {
  // The last number of a row adds up its conditions: a missing style alone has 1, a wrong kind
  // alone has 1, and text without a style has 2. U+202F before "PM" is a narrow no-break space, so
  // an ordinary blank there would not compare equal.
  EXPECT_FORMAT_CASES(
      RunFormatCases("en_US",
                     {
                         {"date, no style", u"{0,date}", {LocalDate()}, u"Wednesday, January 15, 2020", 1},
                         {"date full", u"{0,date, full }", {LocalDate()}, u"Wednesday, January 15, 2020", 0},
                         {"date long", u"{0,date,long}", {LocalDate()}, u"January 15, 2020", 0},
                         {"date short", u"{0,date,short}", {LocalDate()}, u"1/15/20", 0},
                         {"medium is no style", u"{0,date,medium}", {LocalDate()}, u"Wednesday, January 15, 2020", 1},
                         {"time short", u"{0,time,short}", {LocalDate()}, u"3:04\u202FPM", 0},
                         {"date and time short", u"{0,date_time,short}", {LocalDate()}, u"1/15/20, 3:04:05\u202FPM", 0},
                         {"styles change", u"{0,date,short} {0,date,long} {0,date,short}", {LocalDate()},
                          u"1/15/20 January 15, 2020 1/15/20", 0},
                         {"text, no style", u"[{0,date}]", {T(u"x")}, u"[]", 2},
                         {"number, short", u"[{0,time,short}]", {D(1)}, u"[]", 1},
                     }) &&
      RunFormatCases("de_DE",
                     {
                         {"date, no style", u"{0,date}", {LocalDate()}, u"Mittwoch, 15. Januar 2020", 1},
                         {"date long", u"{0,date,long}", {LocalDate()}, u"15. Januar 2020", 0},
                         {"date short", u"{0,date,short}", {LocalDate()}, u"15.01.20", 0},
                         {"time short", u"{0,time,short}", {LocalDate()}, u"15:04", 0},
                         {"date and time short", u"{0,date_time,short}", {LocalDate()}, u"15.01.20, 15:04:05", 0},
                     }));
}

}  // namespace
}  // namespace TextFormatTest
