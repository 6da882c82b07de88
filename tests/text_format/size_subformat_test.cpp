// The "size" type: picked and named units in en_US and de_DE, unknown styles and other kinds.
#include "text_format/size_subformat.h"

#include <gtest/gtest.h>

#include "platform/standin_control.h"
#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

// Checks the unit text and number format that the "size" type writes for picked and named units.
// The fixture sets the language to "en" for each test, while each list of rows names its own
// locale. That is why the German rows expect "1,5" and "1.536" but the same unit words.
class SizeSubformatTest : public FormatCaseTest {
 protected:
  void SetUp() override {
    FormatCaseTest::SetUp();
    // Set after the base SetUp, so that nothing the base prepares can replace it.
    PlatformStandin::SetLanguage("en");
  }
};

// Units step by 1024: 1536 / 1024 gives 1.5 KB, and 1536 / 1048576 is about 0.00146, written as
// 0.001 MB. An unknown style such as "kb" still gives the picked unit.
TEST_F(SizeSubformatTest, UnitsByStyleInBothLocales) {
  EXPECT_FORMAT_CASES(
      RunFormatCases("en_US",
                     {
                         {"picked", u"{0,size}", {D(1536)}, u"1.5 KB", 0},
                         {"KB", u"{0,size,KB}", {I(1536)}, u"1.5 KB", 0},
                         {"KB trimmed", u"{0,size, KB }", {U(1536)}, u"1.5 KB", 0},
                         {"lower case is no style", u"{0,size,kb}", {U(1536)}, u"1.5 KB", 1},
                         {"bytes", u"{0,size,bytes}", {I(1536)}, u"1,536 bytes", 0},
                         {"MB", u"{0,size,MB}", {D(1536)}, u"0.001 MB", 0},
                         {"GB", u"{0,size,GB}", {D(3.0 * 1024 * 1024 * 1024)}, u"3 GB", 0},
                         {"TB", u"{0,size,TB}", {D(1536.0 * 1024 * 1024 * 1024 * 1024)}, u"1,536 TB", 0},
                         {"text", u"[{0,size}]", {T(u"1536")}, u"[]", 1},
                     }) &&
      RunFormatCases("de_DE", {
                                  {"picked", u"{0,size}", {D(1536)}, u"1,5 KB", 0},
                                  {"KB", u"{0,size,KB}", {I(1536)}, u"1,5 KB", 0},
                                  {"bytes", u"{0,size,bytes}", {I(1536)}, u"1.536 bytes", 0},
                              }));
}

}  // namespace
}  // namespace TextFormatTest
