// The "concord" type: plural forms under the two-form and the three-form rule, the remembered
// text within and between calls, and kinds without a form.
#include "text_format/concord_subformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/common/icu_text_services.h"
#include "core/common/localized_text.h"
#include "platform/standin_control.h"
#include "platform/text_bundle.h"
#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

// A copy of the English bundle whose plural-rule text is "0", for SetBundleOverride.
std::vector<uint32_t> BundleWithThreeForms() {
  // The override is dropped before the language is set, so the bytes copied below come from the
  // plain English bundle even if an earlier caller left an override in place.
  PlatformStandin::ResetBundleOverride();
  PlatformStandin::SetLanguage("en");
  const auto* english = static_cast<const unsigned char*>(hrl_text_bundle_get_text());
  // The first four bytes of the bundle give its size in bytes. Rounding up with (size + 3) / 4
  // leaves room for a partial last word: 10 bytes need 3 elements, while 10 / 4 would give 2.
  uint32_t size = 0;
  std::memcpy(&size, english, sizeof size);
  std::vector<uint32_t> copy((size + 3) / 4);
  std::memcpy(copy.data(), english, size);
  auto* bytes = reinterpret_cast<unsigned char*>(copy.data());
  uint32_t distance = 0;
  // The slot at kPluralRule holds a distance counted from the slot itself, so the rule text starts
  // at kPluralRule + distance, not at the start of the bundle + distance.
  std::memcpy(&distance, bytes + Common::Texts::kPluralRule, sizeof distance);
  char16_t rule[2];
  std::memcpy(rule, bytes + Common::Texts::kPluralRule + distance, sizeof rule);
  // One unit is overwritten in place, so the old text must be exactly one unit and its terminator;
  // a longer text would keep its tail after the new digit.
  EXPECT_EQ(rule[0], u'1');
  EXPECT_EQ(rule[1], u'\0');
  rule[0] = u'0';
  std::memcpy(bytes + Common::Texts::kPluralRule + distance, rule, sizeof rule);
  return copy;
}

using ConcordSubformatTest = FormatCaseTest;

// The number selects a form, 0 for exactly one and 1 for the rest, and the case whose limit equals
// that form is written. So 1 gives form 0, and "1<few|0>one" skips limit 1 and yields "one". The
// full 64-bit value is compared here: 4294967297 has low 32 bits of 1 but still takes form 1.
TEST_F(ConcordSubformatTest, TwoFormsPickTheFirstForExactlyOne) {
  const std::u16string_view pattern = u"{0,concord,0#file|1#files}";
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"signed one", pattern, {I(1)}, u"file", 0},
          {"unsigned one", pattern, {U(1)}, u"file", 0},
          {"double one", pattern, {D(1.0)}, u"file", 0},
          {"zero", pattern, {I(0)}, u"files", 0},
          {"two", pattern, {I(2)}, u"files", 0},
          {"twenty-one", pattern, {I(21)}, u"files", 0},
          {"one and a half", pattern, {D(1.5)}, u"files", 0},
          {"NaN", pattern, {D(std::nan(""))}, u"files", 0},
          {"2^32 + 1 is not one", pattern, {U(4294967297)}, u"files", 0},
          {"operator ignored", u"{0,concord,1<few|0>one}", {I(1)}, u"one", 0},
          {"blank after the operator kept", u"{0,concord,0# file}", {I(1)}, u" file", 0},
          {"no case matches: the last one", u"{0,concord,5#x|6#y}", {I(1)}, u"y", 0},
          {"limit not a number", u"{0,concord,a#x|0#one}", {I(1)}, u"one", 0},
          {"quoted text", u"{0,concord,0#\uF800a|b\uF800|1#c}", {I(1)}, u"a|b", 0},
          {"text takes form 0", u"{0,concord,0#zero|1#one}", {T(u"a")}, u"zero", 1},
          {"date: nothing to remember", u"[{0,concord,0#zero|1#one}]", {LocalDate()}, u"[]", 2},
          {"error", u"[{0,concord,0#zero}]", {TextFormat::Argument(Common::Error())}, u"[]", 2},
      }));
}

// Form 0 is for a last digit of 1, form 1 for 2 to 4 and form 2 for the rest, but last two digits
// of 11 to 14 also take form 2: 21 gives "one", 111 gives "many". The sign is ignored, as -21
// shows.
TEST_F(ConcordSubformatTest, ThreeFormsFollowTheLastTwoDigits) {
  EXPECT_FORMAT_CASES(([] {
    // The override is handed over as a raw pointer into this vector, so the vector has to live
    // until the override is reset.
    const std::vector<uint32_t> bundle = BundleWithThreeForms();
    PlatformStandin::SetBundleOverride(bundle.data());
    PlatformStandin::SetLanguage("en");  // delivers the override
    // Read while the override is active and returned with the result, so an override that did not
    // take effect fails the test by itself.
    const bool rule_is_zero = Common::GetPluralRule() == 0;
    const std::u16string_view pattern = u"{0,concord,0#one|1#few|2#many}";
    std::vector<FormatCase> cases;
    for (int64_t value : {1, 21, 101, -21}) cases.push_back({"one", pattern, {I(value)}, u"one", 0});
    for (int64_t value : {2, 3, 4, 22}) cases.push_back({"few", pattern, {I(value)}, u"few", 0});
    for (int64_t value = 5; value <= 20; ++value) cases.push_back({"5 to 20", pattern, {I(value)}, u"many", 0});
    for (int64_t value : {0, 25, 111, 11}) cases.push_back({"many", pattern, {I(value)}, u"many", 0});
    // Numbers that are not whole take form 1, and so do doubles outside the 32-bit range. Integers
    // are reduced to their low 32 bits: 4294967297 becomes 1 and gives "one", INT64_MIN becomes 0
    // and gives "many".
    const std::vector<FormatCase> more = {
        {"one and a half", pattern, {D(1.5)}, u"few", 0},
        {"whole double", pattern, {D(21.0)}, u"one", 0},
        {"double past 32 bits is not whole", pattern, {D(4294967297.0)}, u"few", 0},
        {"2^31 is not whole", pattern, {D(2147483648.0)}, u"few", 0},
        {"-2^31 is whole", pattern, {D(-2147483648.0)}, u"many", 0},
        {"infinity", pattern, {D(INFINITY)}, u"few", 0},
        {"NaN", pattern, {D(std::nan(""))}, u"few", 0},
        {"low 32 bits of an unsigned", pattern, {U(4294967297)}, u"one", 0},
        {"low 32 bits of a signed", pattern, {I(INT64_MIN)}, u"many", 0},
        {"smallest 32-bit value", pattern, {I(INT32_MIN)}, u"many", 0},
        {"text", pattern, {T(u"abc")}, u"one", 1},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    const bool passed = RunFormatCases("en_US", cases);
    PlatformStandin::ResetBundleOverride();
    PlatformStandin::SetLanguage("en");
    return rule_is_zero && passed;
  }()));
}

TEST_F(ConcordSubformatTest, RemembersTheLastCaseThatDidNotMatchBetweenCalls) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                const auto formatter = TextFormat::CreateMessageFormat();
                const TextFormat::Argument two[] = {I(2)};
                // Form 1: "7#seven" does not match and is remembered.
                const Common::String first = formatter->Format(u"{0,concord,7#seven|1#}", two, 1);
                // Its case matches with no text, so the remembered text stands in.
                const Common::String second = formatter->Format(u"<{0,concord,1#}>", two, 1);
                // A new formatter has nothing remembered and writes an empty text, which shows
                // that the memory belongs to the formatter object and is not shared.
                const Common::String fresh = TextFormat::CreateMessageFormat()->Format(u"<{0,concord,1#}>", two, 1);
                return first == u"seven" && second == u"<seven>" && fresh == u"<>" && CountReports() == 0;
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace TextFormatTest
