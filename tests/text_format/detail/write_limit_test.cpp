// The limits on what one Format call writes: both sides of the output's and of the nested
// arguments' allowance, the patterns that would pass them by far (doubling remembered texts,
// padding to 2^31 - 1 units), and the remembered text of a call that was cut.
#include "text_format/detail/write_limit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using TextFormat::Detail::kMaxNestedUnitsPerFormat;
using TextFormat::Detail::kMaxUnitsPerFormat;
using Allowance = TextFormat::Detail::WriteLimit::Allowance;

using WriteLimitTest = FormatCaseTest;

// `count` units `unit`.
Common::String Units(size_t count, char16_t unit = u'a') { return Common::String(count, unit); }

// Formats `pattern` with a fresh formatter in a child and checks the text there.
template <typename Check>
void ExpectFormatted(const Common::String& pattern, std::vector<TextFormat::Argument> arguments, int reports,
                     Check check) {
  // The check runs inside the child, where the text exists; the parent sees only the exit code.
  // The sizes go to stderr first, so a failing run still shows what was produced.
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([&] {
                const Common::String text = TextFormat::CreateMessageFormat()->Format(
                    pattern, arguments.data(), static_cast<uint32_t>(arguments.size()));
                const int counted = CountReports();
                std::fprintf(stderr, "units %zu, reports %d\n", text.size(), counted);
                return counted == reports && check(text);
              }),
              ::testing::ExitedWithCode(0), "");
}

// Pattern and expected text are owned strings because they are built at run time from the limit.
// The report count is the number this one case adds, not a running total.
struct LimitCase {
  const char* name;
  Common::String pattern;
  std::vector<TextFormat::Argument> arguments;
  Common::String expected;
  int reports;
};

// Formats each case with a fresh formatter in a child; writes every disagreement there.
void ExpectLimitCases(const std::vector<LimitCase>& cases) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([&] {
                bool passed = true;
                for (const LimitCase& c : cases) {
                  // All cases share one child and the report count keeps growing across them, so
                  // each case is judged by the difference.
                  const int before = CountReports();
                  const Common::String text = TextFormat::CreateMessageFormat()->Format(
                      c.pattern, c.arguments.data(), static_cast<uint32_t>(c.arguments.size()));
                  const int reports = CountReports() - before;
                  if (text == c.expected && reports == c.reports) continue;
                  passed = false;
                  // This overload of mismatch stops at the end of the shorter text. If one text is
                  // a prefix of the other, the position printed is the shorter length.
                  const auto differ = std::mismatch(text.begin(), text.end(), c.expected.begin(), c.expected.end());
                  const auto same = static_cast<size_t>(differ.first - text.begin());
                  std::fprintf(stderr, "%s: %zu units with %d reports, expected %zu with %d; first difference at %zu\n",
                               c.name, text.size(), reports, c.expected.size(), c.reports, same);
                }
                return passed;
              }),
              ::testing::ExitedWithCode(0), "");
}

// Take returns how many of the requested units may be written. With 2 units left, a request for 5
// gets 2 and marks the limit as reached; later requests get 0. The single report expected at the
// end shows that only the first cut is reported.
TEST(WriteLimit, CutsTheFirstRequestPastTheLimitAndGivesNothingAfter) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                TextFormat::Detail::WriteLimit limit;
                limit.Reset();
                const bool whole = limit.Take(kMaxUnitsPerFormat - 2) == kMaxUnitsPerFormat - 2 && !limit.Reached();
                const bool cut = limit.Take(5) == 2 && limit.Reached() && limit.Room() == 0;
                const bool nothing = limit.Take(1) == 0 && limit.Take(0) == 0;
                Common::String text = u"abc";
                // The second argument is the length before the growth. The text grew from 1 unit
                // to 3 with no room left, so it is cut back to "a" and the call returns false.
                const bool growth_cut = !limit.TakeGrowth(text, 1) && text == u"a";
                limit.Reset();
                const bool again = limit.Room() == kMaxUnitsPerFormat && !limit.Reached();
                return whole && cut && nothing && growth_cut && again && CountReports() == 1;
              }),
              ::testing::ExitedWithCode(0), "");
}

// Use switches between two separate counters and refills neither: the output still has its 1 unit
// after the nested allowance was spent, and the nested one is still empty when selected again.
// Only Reset restores them.
TEST(WriteLimit, KeepsTheOutputsAndTheNestedAllowancesApart) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                TextFormat::Detail::WriteLimit limit;
                limit.Reset();
                const bool output = limit.Take(kMaxUnitsPerFormat - 1) == kMaxUnitsPerFormat - 1;
                limit.Use(Allowance::kNested);
                // Using an allowance up exactly leaves no room but does not count as reached; that
                // takes a request which could not be met in full.
                const bool nested = limit.Room() == kMaxNestedUnitsPerFormat &&
                                    limit.Take(kMaxNestedUnitsPerFormat) == kMaxNestedUnitsPerFormat &&
                                    limit.Room() == 0 && !limit.Reached();
                limit.Use(Allowance::kOutput);
                const bool output_left = limit.Room() == 1;
                limit.Use(Allowance::kNested);
                const bool nested_cut = limit.Take(1) == 0 && limit.Reached();
                limit.Reset();
                limit.Use(Allowance::kNested);
                const bool again = limit.Room() == kMaxNestedUnitsPerFormat && !limit.Reached();
                return output && nested && output_left && nested_cut && again && CountReports() == 1;
              }),
              ::testing::ExitedWithCode(0), "");
}

// Two reports are expected where two things go wrong: a bad index or an unclosed argument gives
// one, and cutting its text gives the other. With 2 units left, "{9}" is written as "{9". Where
// the text just fits, only the first report remains.
TEST_F(WriteLimitTest, OnlyTextThatReachesTheOutputCounts) {
  const Common::String x100 = Units(100, u'x');
  const auto zero = I(0);
  const auto x = T(u"x");
  // Each level writes "a" and the text of the level inside it.
  const Common::String deep = [] {
    Common::String pattern;
    // Each level adds one unit of its own, so the output is 2895 units. Counting a text again at
    // each level it passes would give 2895 * 2896 / 2 = 4,191,960 units instead.
    for (int level = 0; level < 2895; ++level) pattern += u"{0,choice,0#a";
    return pattern + Units(2895, u'}');
  }();
  ExpectLimitCases({
      {"literal text up to the limit", Units(kMaxUnitsPerFormat), {}, Units(kMaxUnitsPerFormat), 0},
      {"one unit more", Units(kMaxUnitsPerFormat + 1), {}, Units(kMaxUnitsPerFormat), 1},
      {"an argument's text meets the limit", Units(kMaxUnitsPerFormat - 100) + u"{0}", {TextFormat::Argument(x100)},
       Units(kMaxUnitsPerFormat - 100) + x100, 0},
      {"one unit after it", Units(kMaxUnitsPerFormat - 100) + u"{0}b", {TextFormat::Argument(x100)},
       Units(kMaxUnitsPerFormat - 100) + x100, 1},
      {"fields and nested texts do not count", Units(kMaxUnitsPerFormat - 1) + u"{0,choice,0#{1}}", {zero, x},
       Units(kMaxUnitsPerFormat - 1) + u"x", 0},
      {"the outermost argument's text is cut", Units(kMaxUnitsPerFormat - 1) + u"{0,choice,0#{1}y}", {zero, x},
       Units(kMaxUnitsPerFormat - 1) + u"x", 1},
      {"a bad index's text meets the limit", Units(kMaxUnitsPerFormat - 3) + u"{9}", {},
       Units(kMaxUnitsPerFormat - 3) + u"{9}", 1},
      {"a bad index's text is cut", Units(kMaxUnitsPerFormat - 2) + u"{9}", {}, Units(kMaxUnitsPerFormat - 2) + u"{9",
       2},
      {"an unclosed argument's text is cut", Units(kMaxUnitsPerFormat - 3) + u"{0,x", {x},
       Units(kMaxUnitsPerFormat - 3) + u"{0,", 2},
      {"deep nesting carries a text up", deep, {zero}, Units(2895), 0},
  });
}

// A nested ellipsis with a negative style pads its own text to that length, which makes the
// amounts exact: 8388608 twice fills the allowance, and 8388608 + 8388609 is one unit over.
// Passing it ends the whole call, so "cd" is missing. Splitting the paddings over two outermost
// arguments changes nothing, because the allowance is per call.
TEST_F(WriteLimitTest, NestedArgumentsWriteWithinTheirOwnAllowance) {
  // The paddings below are written as literal numbers and only meet the allowance while it has
  // this value; the assertion stops the build if the constant changes.
  static_assert(kMaxNestedUnitsPerFormat == 2 * 8388608);
  const auto zero = I(0);
  const auto x = T(u"x");
  // Case 9 does not match 0, so those nested texts never reach the output.
  ExpectLimitCases({
      {"up to the allowance", u"ab{0,choice,9#{1,ellipsis,-8388608}{1,ellipsis,-8388608}}cd", {zero, x}, u"abcd", 0},
      {"one unit more ends the call", u"ab{0,choice,9#{1,ellipsis,-8388608}{1,ellipsis,-8388609}}cd", {zero, x}, u"ab",
       1},
      {"one allowance for the whole call", u"ab{0,choice,9#{1,ellipsis,-8388608}}{0,choice,9#{1,ellipsis,-8388609}}cd",
       {zero, x}, u"ab", 1},
      {"padding far past it", u"ab{0,choice,9#{1,ellipsis,-2147483647}}cd", {zero, x}, u"ab", 1},
      {"a nested text longer than the output may be", u"{0,choice,0#{1,ellipsis,-8388608}}", {zero, x},
       u"x" + Units(kMaxUnitsPerFormat - 1, u' '), 1},
  });
}

// Counting at each level would take 6000 * 6001 / 2 = 18,003,000 units, more than the nested
// allowance of 16,777,216, so such a count would cut this call and add a report.
TEST_F(WriteLimitTest, ALinearNestingCostsItsOutputOnce) {
  // Level i writes the letter i mod 26, then the text of the level inside it: 6,000 units out,
  // which a nested text counted again at every level it passes would take 18 M units for.
  constexpr int kLevels = 6000;
  Common::String pattern;
  for (int level = 0; level < kLevels; ++level) {
    pattern += u"{0,choice,0#";
    pattern.push_back(static_cast<char16_t>(u'a' + level % 26));
  }
  pattern += Units(kLevels, u'}');
  // The last letter follows from 5999 = 230 * 26 + 19, which is 't'. Position 5980 is a multiple
  // of 26, so the last 20 units start again at 'a'.
  ExpectFormatted(pattern, {I(0)}, 0, [](const Common::String& text) {
    return text.size() == 6000 && text.compare(0, 4, u"abcd") == 0 && text[25] == u'z' && text[26] == u'a' &&
           text[5999] == u't' && text.compare(5980, 20, u"abcdefghijklmnopqrst") == 0;
  });
}

// The remembered text is kept apart from what reaches the output. In the third case only "01234"
// fits into the first call, yet the second call still writes all ten digits.
TEST_F(WriteLimitTest, ACutCallKeepsTheWholeRememberedText) {
  struct Case {
    size_t before;  // units of literal text before the concord
    size_t written;  // units of the remembered text that reach the first call's text
    int reports;
  };
  // The remembered text "0123456789" fits, or the call is cut in it.
  constexpr Case kCases[] = {{kMaxUnitsPerFormat - 26, 10, 0}, {kMaxUnitsPerFormat - 10, 10, 0},
                             {kMaxUnitsPerFormat - 5, 5, 1}};
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([&] {
                bool passed = true;
                const TextFormat::Argument two[] = {I(2)};
                for (const Case& c : kCases) {
                  // Both calls of a case need the same formatter, since the second reads what the
                  // first remembered. A new one for each case keeps an earlier case's text from
                  // hiding a loss.
                  const auto formatter = TextFormat::CreateMessageFormat();
                  const int before = CountReports();
                  // Form 1: case 9 does not match and is remembered, then written.
                  const Common::String first = formatter->Format(Units(c.before) + u"{0,concord,9#0123456789}", two, 1);
                  const bool first_right = first == Units(c.before) + Common::String(u"0123456789", c.written) &&
                                           CountReports() - before == c.reports;
                  // This also shows that a limit reached in one call does not carry over: the next
                  // call writes its full text.
                  const Common::String later = formatter->Format(u"<{0,concord,1#}>", two, 1);
                  std::fprintf(stderr, "%zu units before: first %zu units, later \"%s\"\n", c.before, first.size(),
                               Common::MakeUtf8String(later.c_str()).c_str());
                  passed = passed && first_right && later == u"<0123456789>";
                }
                return passed;
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(WriteLimitTest, DoublingRememberedTextStopsAtTheLimit) {
  // Each level remembers and writes twice the remembered text of the level before: 30 levels
  // would write 2^31 units.
  Common::String pattern = u"{0,concord,9#x}";
  // The two inner concords match form 1 with no text, so each writes the remembered text. The
  // outer case 9 does not match, so the doubled text is remembered in its place: "x", "xx", "xxxx"
  // and so on.
  for (int level = 0; level < 30; ++level) pattern += u"{0,concord,9#{0,concord,1#}{0,concord,1#}}";
  // The exact length depends on where the doubling is cut, so only bounds are checked. The lower
  // one rejects a result that drops the text instead of cutting it.
  ExpectFormatted(pattern, {I(2)}, 1, [](const Common::String& text) {
    return text.size() <= kMaxUnitsPerFormat && text.size() > kMaxUnitsPerFormat / 8 &&
           std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit == u'x'; });
  });
}

// Padding is cut like other text: "abxyz" stays at the front and blanks fill the rest up to the
// limit, not up to the requested 2147483647.
TEST_F(WriteLimitTest, PaddingStopsAtTheLimit) {
  ExpectFormatted(u"ab{0,ellipsis,-2147483647}", {T(u"xyz")}, 1, [](const Common::String& text) {
    return text.size() <= kMaxUnitsPerFormat && text.size() > kMaxUnitsPerFormat - 100 &&
           text.compare(0, 5, u"abxyz") == 0 &&
           std::all_of(text.begin() + 5, text.end(), [](char16_t unit) { return unit == u' '; });
  });
  // The first padding already ends the call, so the second argument and "tail" must neither
  // lengthen the text nor add a report.
  ExpectFormatted(u"{0,ellipsis,-2147483647}{0,ellipsis,-2147483647}tail", {T(u"xyz")}, 1,
                  [](const Common::String& text) { return text.size() <= kMaxUnitsPerFormat; });
}

}  // namespace
}  // namespace TextFormatTest
