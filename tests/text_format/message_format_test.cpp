// The pattern parser: literal text and quoting, indexes, keywords, nested and unclosed
// arguments, deep nesting, and the number of reports one call makes.
#include "text_format/message_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using MessageFormatTest = FormatCaseTest;

// Checks the pattern parser by comparing the formatted text and the number of reports. A closed
// argument is replaced by its text, and a nested one is formatted first, so that its text becomes
// part of the argument around it. A bad index or an unclosed argument leaves its text in the
// result and makes a report, whereas a bad keyword leaves nothing. Cases that expect reports run
// in a child process, where the reports are captured and counted.
TEST_F(MessageFormatTest, ParsesLiteralTextQuotingAndIndexes) {
  // U+F800 switches quoting on and off and is itself left out, so a quoted brace or comma is plain
  // text. A bad index is written back with its blanks but without the keyword: "{ 5
  // ,number,simple}" becomes "{ 5 }". Unquoted commas in the last field vanish, so "#,##0" acts as
  // "###0" and gives 1234567, while the quoted form gives 1,234,567.
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"text argument", u"Found {0} files", {T(u"3")}, u"Found 3 files", 0},
          {"GUID without braces", u"{0}", {G()}, u"8F01AC13-F59E-4851-9204-DE1FD77E36B4", 0},
          {"quotes leave literal text", u"plain \uF800text\uF800 \uF800", {}, u"plain text ", 0},
          {"quoted argument", u"\uF800{0}\uF800", {T(u"x")}, u"{0}", 0},
          {"quoted braces around one", u"\uF800{\uF800{0}\uF800}\uF800", {T(u"a")}, u"{a}", 0},
          {"lone braces and commas", u"a}b,c", {}, u"a}b,c", 0},
          {"index past the count", u"{5}", {T(u"a"), T(u"b")}, u"{5}", 1},
          {"index as written", u"{ 5 ,number,simple}", {T(u"a")}, u"{ 5 }", 1},
          {"index not a number", u"<{x,number,simple}>", {T(u"a")}, u"<{x}>", 1},
          {"blanks around the index", u"{ 1 }", {T(u"a"), T(u"b")}, u"b", 0},
          {"hexadecimal index", u"{0x1}{1h}", {T(u"a"), T(u"b")}, u"bb", 0},
          {"no arguments", u"{0}", {}, u"{0}", 1},
          {"keyword in the wrong case", u"[{0,Number}]", {D(1)}, u"[]", 1},
          {"empty keyword", u"[{0,}]", {D(1)}, u"[]", 1},
          {"keyword trimmed", u"{0, number }", {D(1234.5)}, u"1,234.5", 0},
          {"unknown keyword", u"{0,choices,1#one}", {D(1)}, u"", 1},
          {"commas in the pattern field dropped", u"{0,number,integer,#,##0}", {I(1234567)}, u"1234567", 0},
          {"quoted commas kept", u"{0,number,integer,\uF800#,##0\uF800}", {I(1234567)}, u"1,234,567", 0},
          {"two arguments", u"{1} of {0}", {T(u"a"), T(u"b")}, u"b of a", 0},
      }));
}

TEST_F(MessageFormatTest, NestedArgumentsAreFormattedInPlace) {
  // In "<{{1}}>" the inner {1} gives "0", so the outer argument reads as {0} and gives "a". In
  // "{{}}" both levels have a bad index, hence two reports. In the last case the inner text
  // "1,234" is no known style, so 2.5 is written in the default one.
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"nested style", u"{0,number,{1}}", {D(2.5), T(u"simple")}, u"2.500000000", 0},
          {"nested index", u"<{{1}}>", {T(u"a"), T(u"0")}, u"<a>", 0},
          {"nested keyword", u"{0,{1}}", {D(1234.5), T(u" number")}, u"1,234.5", 0},
          {"nested bad indexes", u"{{}}", {}, u"{{}}", 2},
          {"nested argument with quotes", u"{0,number,{1,number,integer,\uF800#,##0\uF800}}", {D(2.5), I(1234)},
           u"2.5", 0},
      }));
}

TEST_F(MessageFormatTest, PatternEndingInsideAnArgumentKeepsItsText) {
  // Two arguments left open still make a single report. The text from the open brace on comes back
  // as written, apart from the quoting marks: the closed {1} inside an open argument returns as
  // "{1}", not as "b". Quoting that is never closed makes no report.
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"unclosed", u"abc{0,number", {D(1)}, u"abc{0,number", 1},
          {"unclosed after an argument", u"}{0}{", {T(u"a")}, u"}a{", 1},
          {"unclosed nested, quotes dropped", u"x{0}y{0,number,\uF800{\uF800,{1", {T(u"a"), T(u"b")},
           u"xay{0,number,{,{1", 1},
          {"unclosed quoting", u"a\uF800{0}", {T(u"a")}, u"a{0}", 0},
          {"closed nested, open outer", u"<{0,{1}", {T(u"a"), T(u"b")}, u"<{0,{1}", 1},
      }));
}

// With a null pointer the count of 3 is ignored: index 0 is then out of range, so {0} stays and a
// report is made.
TEST_F(MessageFormatTest, NullArgumentsCountAsNone) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions(
                  [] { return TextFormat::CreateMessageFormat()->Format(u"{0}", nullptr, 3) == u"{0}"; }),
              ::testing::ExitedWithCode(0), "Assertion failed: false, file text_format/message_format.cpp");
}

// A parser that called itself once for each level could run out of stack at this depth.
TEST_F(MessageFormatTest, DeepNestingNeedsNoCallFrames) {
  constexpr size_t kDepth = 200000;
  // Each level gives "0", the text of argument 0, and that is the index the next level out needs,
  // so the whole pattern shrinks to one "0".
  const Common::String good = Common::String(kDepth, u'{') + u"0" + Common::String(kDepth, u'}');
  const Common::String bad = Common::String(kDepth, u'{') + Common::String(kDepth, u'}');
  const Common::String open = u"a" + Common::String(kDepth, u'{') + u"0";
  const auto formatter = TextFormat::CreateMessageFormat();
  const TextFormat::Argument arguments[] = {T(u"0")};
  EXPECT_EQ(formatter->Format(good, arguments, 1), u"0");
  // The pattern "bad" has 200000 bad indexes, of which 16 are reported and 199984 counted in one
  // line. The pattern "open" adds one report, which makes 17. CountReports looks for "Assertion
  // failed", so the line "Failed assertions not reported" does not add to it.
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([&] {
                const auto formatter = TextFormat::CreateMessageFormat();
                const bool same = formatter->Format(bad, arguments, 1) == bad;
                const bool kept = formatter->Format(open, arguments, 1) == open;
                std::fprintf(stderr, "reports: %d\n", CountReports());
                return same && kept;
              }),
              ::testing::ExitedWithCode(0), "reports: 17.*Failed assertions not reported: 199984, ");
}

TEST_F(MessageFormatTest, ReportsAtMost16TimesACallThenCountsTheRestInOneLine) {
  struct Case {
    size_t bad_indexes;  // "{}" each
    const char* last_line;  // null: no line for reports left out
  };
  // 2^19 bad indexes are a pattern of 1 MiB.
  constexpr Case kCases[] = {
      {16, nullptr},
      {17, "Failed assertions not reported: 1, file text_format/message_format.cpp, line "},
      {524288, "Failed assertions not reported: 524272, file text_format/message_format.cpp, line "},
      {17, "Failed assertions not reported: 1, file text_format/message_format.cpp, line "},
  };
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([&] {
                bool passed = true;
                const auto formatter = TextFormat::CreateMessageFormat();
                for (const Case& c : kCases) {
                  Common::String pattern;
                  for (size_t index = 0; index < c.bad_indexes; ++index) pattern += u"{}";
                  // The captured text grows from case to case, so each case looks at what was
                  // added after this point.
                  const size_t before = TestSupport::CapturedAssertions().size();
                  const int reports_before = CountReports();
                  const bool same = formatter->Format(pattern, nullptr, 0) == pattern;
                  const int reports = CountReports() - reports_before;
                  const std::string added = TestSupport::CapturedAssertions().substr(before);
                  const size_t lines = static_cast<size_t>(std::count(added.begin(), added.end(), '\n'));
                  // The search starts before the final newline and so finds the end of the line
                  // before the last. If there is none, npos + 1 wraps to 0, the start of the text.
                  const size_t last_at = added.rfind('\n', added.size() - 2) + 1;
                  const std::string last = added.substr(last_at, added.size() - 1 - last_at);
                  const bool line_right =
                      c.last_line == nullptr
                          ? lines == 16
                          : lines == 17 && last.rfind(c.last_line, 0) == 0 && last.size() > std::strlen(c.last_line) &&
                                last.find_first_not_of("0123456789", std::strlen(c.last_line)) == std::string::npos;
                  std::fprintf(stderr, "%zu bad indexes: %d reports, %zu lines, the last \"%s\"\n", c.bad_indexes,
                               reports, lines, last.c_str());
                  passed = passed && same && reports == 16 && line_right;
                }
                return passed;
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace TextFormatTest
