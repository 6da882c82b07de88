// The "ellipsis" type: shortening at word boundaries, texts kept whole, padding (of the whole
// text or a nested argument's own) and bad input.
#include "text_format/ellipsis_subformat.h"

#include <gtest/gtest.h>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using EllipsisSubformatTest = FormatCaseTest;

constexpr const char16_t* kFox = u"The quick brown fox jumps over the lazy dog";  // 43 units

// The dots take 3 of the n units, and the text is cut at the last word boundary within the other n
// - 3. For 20 that leaves 17: "The quick brown " has 16 units and fits, adding "fox" would make
// 19. If even the first word is too long it is kept whole, so the result can exceed n:
// "Supercalifragilistic..." has 23 units for n = 10.
TEST_F(EllipsisSubformatTest, ShortensAtTheLastWordBoundaryThatLeavesRoom) {
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"twenty", u"{0,ellipsis,20}", {T(kFox)}, u"The quick brown ...", 0},
          {"boundary at n - 3 kept", u"{0,ellipsis,19}", {T(kFox)}, u"The quick brown ...", 0},
          {"blank before the word kept", u"{0,ellipsis,13}", {T(kFox)}, u"The quick ...", 0},
          {"trimmed style", u"{0,ellipsis, 20 }", {T(kFox)}, u"The quick brown ...", 0},
          {"first word longer than n - 3", u"{0,ellipsis,10}", {T(u"Supercalifragilistic word")},
           u"Supercalifragilistic...", 0},
          {"five", u"{0,ellipsis,5}", {T(u"abcdef ghij")}, u"abcdef...", 0},
          {"twenty on nineteen units", u"{0,ellipsis,20}", {T(u"nineteen units long")}, u"nineteen units long", 0},
          {"n equal to the length", u"{0,ellipsis,19}", {T(u"nineteen units long")}, u"nineteen units long", 0},
          {"three never shortens", u"{0,ellipsis,3}", {T(kFox)}, kFox, 0},
          {"four never shortens", u"{0,ellipsis,4}", {T(kFox)}, kFox, 0},
          {"not a number", u"{0,ellipsis,abc}", {T(u"hello world")}, u"hello world", 1},
          {"empty style", u"{0,ellipsis}", {T(u"hello world")}, u"hello world", 1},
          {"number argument", u"[{0,ellipsis,20}]", {I(5)}, u"[]", 1},
          {"date argument", u"[{0,ellipsis,20}]", {LocalDate()}, u"[]", 1},
      }));
}

// The text is first shortened to the absolute value of the style, then blanks are added until the
// text written so far has that length. At the top level this includes what stands before the
// argument: "abxyz" has 5 units and gets 5 blanks for -10. Inside another argument only the
// ellipsis' own text counts, so "abc" gets 7 blanks although "ab" precedes it. Output that is
// already longer gets none.
TEST_F(EllipsisSubformatTest, NegativeStylePadsTheWholeOutput) {
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"whole text padded", u"{0,ellipsis,-30}", {T(u"abcdefghij")}, u"abcdefghij                    ", 0},
          {"text before counts", u"ab{0,ellipsis,-10}", {T(u"xyz")}, u"abxyz     ", 0},
          {"shortened, then padded", u"{0,ellipsis,-20}", {T(kFox)}, u"The quick brown ... ", 0},
          {"output already longer", u"abcdef{0,ellipsis,-5}", {T(u"xyz")}, u"abcdefxyz", 0},
          {"text after is not padded", u"{0,ellipsis,-6}|", {T(u"ab")}, u"ab    |", 0},
          {"nested pads its own text", u"{1,choice,0#{0,ellipsis,-10}}", {T(u"abc"), I(0)}, u"abc       ", 0},
          {"nested, text before not counted", u"ab{1,choice,0#{0,ellipsis,-10}}", {T(u"abc"), I(0)},
           u"ababc       ", 0},
          {"nested, case text around not counted", u"{1,choice,0#<{0,ellipsis,-6}>}", {T(u"abc"), I(0)},
           u"<abc   >", 0},
      }));
}

}  // namespace
}  // namespace TextFormatTest
