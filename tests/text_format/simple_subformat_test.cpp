// Arguments without a type: the default text of each kind in en_US and de_DE.
#include "text_format/simple_subformat.h"

#include <gtest/gtest.h>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using SimpleSubformatTest = FormatCaseTest;

// Formats arguments that name no type and checks the default text for each kind in two locales.
// Numbers and dates follow the locale, while text, GUIDs and errors do not depend on it in these
// cases. An invalid date leaves nothing without a report, but an unsigned value beyond the signed
// range makes one.
TEST_F(SimpleSubformatTest, WritesEachKindInItsDefaultText) {
  // U+202F is the narrow no-break space that ICU puts before PM; a plain space would not match.
  // "formatters kept" uses both kinds twice in one pattern, so a second use must give the same
  // text as the first.
  EXPECT_FORMAT_CASES(
      RunFormatCases("en_US",
                     {
                         {"double", u"{0}", {D(1234.5)}, u"1,234.5", 0},
                         {"signed", u"{0}", {I(-1234567)}, u"-1,234,567", 0},
                         {"unsigned", u"{0}", {U(1234567)}, u"1,234,567", 0},
                         {"unsigned beyond the signed range", u"{0}", {U(UINT64_MAX)}, u"18446744073709551615", 1},
                         {"text", u"{0}", {T(u"backup")}, u"backup", 0},
                         {"date and time", u"{0}", {LocalDate()}, u"1/15/20, 3:04:05\u202FPM", 0},
                         {"invalid date", u"[{0}]", {TextFormat::Argument(Common::DateTime())}, u"[]", 0},
                         {"error", u"{0}", {TextFormat::Argument(Common::Error())}, u"\n    Error code: 0x0\n    Tag: 0x0", 0},
                         {"GUID", u"{0}", {G()}, u"8F01AC13-F59E-4851-9204-DE1FD77E36B4", 0},
                         {"formatters kept", u"{0} {1} {0} {1}", {D(1.5), LocalDate()},
                          u"1.5 1/15/20, 3:04:05\u202FPM 1.5 1/15/20, 3:04:05\u202FPM", 0},
                     }) &&
      RunFormatCases("de_DE", {
                                  {"double", u"{0}", {D(1234.5)}, u"1.234,5", 0},
                                  {"signed", u"{0}", {I(-1234567)}, u"-1.234.567", 0},
                                  {"date and time", u"{0}", {LocalDate()}, u"15.01.20, 15:04:05", 0},
                                  {"text", u"{0}", {T(u"backup")}, u"backup", 0},
                              }));
}

}  // namespace
}  // namespace TextFormatTest
