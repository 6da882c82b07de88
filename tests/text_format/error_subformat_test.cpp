// The "error" type: the chain text of an error argument, and other kinds.
#include "text_format/error_subformat.h"

#include <gtest/gtest.h>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using ErrorSubformatTest = FormatCaseTest;

// Formats an error argument through the "error" type and compares the whole chain text and the
// number of reports. An empty error still writes its code and tag lines and makes no report, while
// a text or number argument leaves nothing and makes one.
TEST_F(ErrorSubformatTest, WritesTheChainAndIgnoresTheStyle) {
  // The code loses its leading zeros in the text: 0x00FC0031 is written as 0xFC0031.
  const TextFormat::Argument error(Common::Error(0x00FC0031, u"The value is bad.", Common::ErrorLocation{}));
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"error", u"<{0,error}>", {error}, u"<The value is bad.\n    Error code: 0xFC0031\n    $module = \"vesk_backup_command_addon_glxa64_42608\"\n    Tag: 0x0>", 0},
          {"style ignored", u"{0,error,short}", {error},
           u"The value is bad.\n    Error code: 0xFC0031\n    $module = \"vesk_backup_command_addon_glxa64_42608\"\n    Tag: 0x0",
           0},
          {"empty error", u"{0,error}", {TextFormat::Argument(Common::Error())}, u"\n    Error code: 0x0\n    Tag: 0x0",
           0},
          {"text argument", u"[{0,error}]", {T(u"x")}, u"[]", 1},
          {"number argument", u"[{0,error}]", {D(1)}, u"[]", 1},
      }));
}

}  // namespace
}  // namespace TextFormatTest
