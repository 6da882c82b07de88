// The "number" type: default, "simple", "hex" and "integer" styles in en_US and de_DE, and
// kinds it cannot write.
#include "text_format/number_subformat.h"

#include <gtest/gtest.h>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using NumberSubformatTest = FormatCaseTest;

// Checks the styles of the "number" type by their text and number of reports, with a fresh
// formatter for each case. The default and "integer" styles follow the locale, while "simple"
// gives the same plain text in both. If an "integer" pattern is too long or unusable, the number
// is still written plainly after a report. An argument of a kind that the style cannot write
// leaves nothing and also makes a report.
TEST_F(NumberSubformatTest, IntegerPatternLengthHasALimit) {
  // 256 units go to ICU; one more gives the plain digits after a report.
  const Common::String longest = u"{0,number,integer,\uF800'" + Common::String(253, u'x') + u"'0\uF800}";
  // 254 letters, two apostrophes and the 0 make 257 units; with 253 letters it is 256. The U+F800
  // marks are dropped by the parser and do not count. The apostrophes make ICU take the letters as
  // literal text.
  const Common::String longer = u"{0,number,integer,\uF800'" + Common::String(254, u'x') + u"'0\uF800}";
  const Common::String longest_text = Common::String(253, u'x') + u"5";
  EXPECT_FORMAT_CASES(RunFormatCases("en_US", {
                                                  {"longest", longest, {I(5)}, longest_text, 0},
                                                  {"longer", longer, {I(5)}, u"5", 1},
                                              }));
}

TEST_F(NumberSubformatTest, StylesInBothLocales) {
  // The de_DE table runs only if every en_US case has agreed. "simple" writes a double with nine
  // fraction digits and a point, even in de_DE, and "hex" puts the sign in front, so -255 gives
  // -FF. An "integer" pattern keeps all digits of UINT64_MAX without a report. ICU allows no #
  // after a 0 in the integer part, so "0#" is unusable and 2.5 falls back to 2.500000000. Style
  // names depend on case: "Simple" gives the default text.
  EXPECT_FORMAT_CASES(
      RunFormatCases("en_US",
                     {
                         {"default", u"{0,number}", {D(1234.5)}, u"1,234.5", 0},
                         {"unknown style", u"{0,number,Simple}", {D(1234.5)}, u"1,234.5", 0},
                         {"simple double", u"{0,number,simple}", {D(2.5)}, u"2.500000000", 0},
                         {"simple trimmed", u"{0,number, simple }", {I(-12)}, u"-12", 0},
                         {"simple unsigned", u"{0,number,simple}", {U(UINT64_MAX)}, u"18446744073709551615", 0},
                         {"hex signed", u"{0,number,hex}", {I(-255)}, u"-FF", 0},
                         {"hex unsigned", u"{0,number,hex}", {U(255)}, u"FF", 0},
                         {"hex double", u"[{0,number,hex}]", {D(255)}, u"[]", 1},
                         {"integer pattern", u"{0,number,integer,###0}", {I(1234567)}, u"1234567", 0},
                         {"integer quoted grouping", u"{0,number,integer,\uF800#,##0\uF800}", {I(1234567)}, u"1,234,567", 0},
                         {"integer largest unsigned", u"{0,number,integer,\uF800#,##0\uF800}", {U(UINT64_MAX)},
                          u"18,446,744,073,709,551,615", 0},
                         {"integer unquoted commas dropped", u"{0,number,integer,#,##0}", {U(UINT64_MAX)},
                          u"18446744073709551615", 0},
                         {"integer double", u"{0,number,integer,0.00}", {D(2.5)}, u"2.50", 0},
                         {"integer unusable pattern", u"{0,number,integer,0#}", {I(1234567)}, u"1234567", 1},
                         {"integer unusable, double", u"{0,number,integer,0#}", {D(2.5)}, u"2.500000000", 1},
                         {"integer unusable, unsigned", u"{0,number,integer,0#}", {U(UINT64_MAX)},
                          u"18446744073709551615", 1},
                         {"text", u"[{0,number}]", {T(u"1")}, u"[]", 1},
                         {"date", u"[{0,number,simple}]", {LocalDate()}, u"[]", 1},
                         {"unclosed", u"abc{0,number", {D(1)}, u"abc{0,number", 1},
                     }) &&
      RunFormatCases("de_DE",
                     {
                         {"default", u"{0,number}", {D(1234.5)}, u"1.234,5", 0},
                         {"simple double", u"{0,number,simple}", {D(2.5)}, u"2.500000000", 0},
                         {"integer pattern", u"{0,number,integer,###0}", {I(1234567)}, u"1234567", 0},
                         {"integer quoted grouping", u"{0,number,integer,\uF800#,##0\uF800}", {I(1234567)}, u"1.234.567", 0},
                         {"integer largest unsigned", u"{0,number,integer,\uF800#,##0\uF800}", {U(UINT64_MAX)},
                          u"18.446.744.073.709.551.615", 0},
                         {"integer double", u"{0,number,integer,0.00}", {D(2.5)}, u"2,50", 0},
                         {"integer unusable pattern", u"{0,number,integer,0#}", {I(1234567)}, u"1234567", 1},
                     }));
}

}  // namespace
}  // namespace TextFormatTest
