// The "choice" type: case lists, operators, quoting, limits against each argument kind, and
// nested arguments in the style.
#include "text_format/choice_subformat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using ChoiceSubformatTest = FormatCaseTest;

// Cases are tried from left to right with the limit on the left of the operator: for 7, 0 and 1
// are not equal, then 1<7 holds and gives "many". If no case matches the result is empty, which
// the square brackets make visible. "#>" joins two operators, so 1#>x takes 0 and 1 but not 2,
// while in "1#<b>" the "<" already belongs to the text. A case with empty text does not end the
// search.
TEST_F(ChoiceSubformatTest, PicksTheFirstCaseWhoseOperatorMatches) {
  // The last number is 1 just in the rows with an unusable style or argument kind, even where a
  // later good case still supplies the text, as in "bad limit skipped". U+F800 is the quote:
  // between two of them, bars and operators are plain text.
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"zero", u"{0,choice,0#none|1#one|1<many}", {I(0)}, u"none", 0},
          {"one", u"{0,choice,0#none|1#one|1<many}", {I(1)}, u"one", 0},
          {"seven", u"{0,choice,0#none|1#one|1<many}", {I(7)}, u"many", 0},
          {"below every limit", u"[{0,choice,0#none|1#one|1<many}]", {I(-1)}, u"[]", 0},
          {"at most", u"{0,choice,1\u2264le|1<gt}", {I(1)}, u"le", 0},
          {"greater-than operator", u"{0,choice,1#>x}", {I(0)}, u"x", 0},
          {"both operators, equal", u"{0,choice,1#>x}", {I(1)}, u"x", 0},
          {"both operators, none matches", u"[{0,choice,1#>x}]", {I(2)}, u"[]", 0},
          {"less-than starts the text", u"{0,choice,1#<b>}", {I(1)}, u"<b>", 0},
          {"blanks before the operator dropped", u"{0,choice, 1 # one}", {I(1)}, u" one", 0},
          {"negative limit", u"{0,choice,-1#minus|0#zero}", {I(-1)}, u"minus", 0},
          {"hexadecimal limit", u"{0,choice,0x10#sixteen}", {I(16)}, u"sixteen", 0},
          {"case with empty text skipped", u"{0,choice,1#|1#second}", {I(1)}, u"second", 0},
          {"quoted text", u"{0,choice,1#\uF800a|b # c\uF800|2#two}", {I(1)}, u"a|b # c", 0},
          {"quote after the operator starts the text", u"{0,choice,1#\uF800#\uF800x}", {I(1)}, u"#x", 0},
          {"bar inside the limit", u"[{0,choice,|1#x}]", {I(1)}, u"[]", 1},
          {"bad limit skipped", u"{0,choice,x#one|1#two}", {I(1)}, u"two", 1},
          {"empty style", u"[{0,choice}]", {I(0)}, u"[]", 1},
          {"date", u"[{0,choice,1#one}]", {LocalDate()}, u"[]", 1},
          {"GUID", u"[{0,choice,1#one}]", {G()}, u"[]", 1},
          {"error", u"[{0,choice,1#one}]", {TextFormat::Argument(Common::Error())}, u"[]", 1},
      }));
}

// These rows sit where a careless conversion would change the answer. As a double,
// 9007199254740993 would round to the argument and give "same". UINT64_MAX cast to signed would be
// -1 and fall below the limit, and -5 cast to unsigned would lie above 0. Text is compared by its
// length, so "ab" equals 2. NaN matches "#", so the "5<" case is not reached.
TEST_F(ChoiceSubformatTest, ComparesEachKindExactly) {
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"empty text", u"{0,choice,0#empty|0<filled}", {T(u"")}, u"empty", 0},
          {"text by its length", u"{0,choice,0#empty|2#two|2<long}", {T(u"ab")}, u"two", 0},
          {"longer text", u"{0,choice,0#empty|2#two|2<long}", {T(u"abc")}, u"long", 0},
          {"double between limits", u"{0,choice,1#one|1<more}", {D(1.5)}, u"more", 0},
          {"double below", u"{0,choice,1>less|1#one}", {D(0.5)}, u"less", 0},
          {"NaN counts as equal", u"{0,choice,5#equal|5<more}", {D(std::nan(""))}, u"equal", 0},
          // 2^53 + 1 has no double: the limit is still greater than 2^53.
          {"limit without a double", u"{0,choice,9007199254740993>less|9007199254740993#same}",
           {D(9007199254740992.0)}, u"less", 0},
          {"double of 2^63", u"{0,choice,9223372036854775807<big}", {D(9223372036854775808.0)}, u"big", 0},
          {"unsigned past the signed range", u"{0,choice,9223372036854775807<big}", {U(UINT64_MAX)}, u"big", 0},
          {"unsigned equal", u"{0,choice,3#three}", {U(3)}, u"three", 0},
          {"unsigned above a negative limit", u"{0,choice,-5<above}", {U(0)}, u"above", 0},
          {"smallest signed", u"{0,choice,-9223372036854775807>smaller}", {I(INT64_MIN)}, u"smaller", 0},
      }));
}

// The inner number is formatted with the locale of the run, so one pattern gives "1,234.5" and
// "1.234,5". The choice itself still compares the raw argument: 1<1234.5 picks the second case,
// and 1 the first.
TEST_F(ChoiceSubformatTest, NestedArgumentsAreFormattedIntoTheStyle) {
  const std::u16string_view pattern = u"{0,choice,1#one|1<{0,number} items}";
  EXPECT_FORMAT_CASES(RunFormatCases("en_US",
                                     {
                                         {"nested number", pattern, {D(1234.5)}, u"1,234.5 items", 0},
                                         {"first case", pattern, {D(1)}, u"one", 0},
                                     }) &&
                      RunFormatCases("de_DE", {
                                                  {"nested number", pattern, {D(1234.5)}, u"1.234,5 items", 0},
                                              }));
}

// The nested result is put in before the cases are split, so its bars, operators and quotes count.
// "0#{1}" with "a|0#b" reads as "0#a|0#b" and gives "a"; with limit 1 the first case fails for 0
// and the inserted one gives "b". "1<{1}" with ">x" becomes "1<>x", and 1>0 matches. A nested
// choice drops its quotes when it formats, so its bar then splits the outer style: "0#<x|y>" gives
// "<x".
TEST_F(ChoiceSubformatTest, ANestedTextIsReadAsTheStyleWhereItsUnitsMatter) {
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"a bar ends the case", u"{0,choice,0#{1}}", {I(0), T(u"a|0#b")}, u"a", 0},
          {"a bar in a case that does not match", u"{0,choice,1#{1}}", {I(0), T(u"a|0#b")}, u"b", 0},
          {"quoted bar", u"{0,choice,0#{1}}", {I(0), T(u"\uF800a|\uF800b")}, u"a|b", 0},
          {"operators first", u"{0,choice,0{1}}", {I(0), T(u"#x")}, u"x", 0},
          {"an operator after the operators", u"{0,choice,1<{1}}", {I(0), T(u">x")}, u"x", 0},
          {"the limit", u"{0,choice,{1}one}", {I(0), T(u"0#")}, u"one", 0},
          {"a nested choice's quoted bar", u"{0,choice,0#<{0,choice,0#\uF800x|y\uF800}>}", {I(0)}, u"<x", 0},
          {"a nested choice's text taken whole", u"{0,choice,0#<{0,choice,0#{1}}>}", {I(0), T(u"x|y")}, u"<x>", 0},
      }));
}

}  // namespace
}  // namespace TextFormatTest
