// The limit on what one Format call appends: both sides of it, and the patterns that would
// pass it by far (doubling remembered texts, padding to 2^31 - 1 units).
#include "text_format/detail/write_limit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using TextFormat::Detail::kMaxUnitsPerFormat;

using WriteLimitTest = FormatCaseTest;

// Formats `pattern` with a fresh formatter in a child and checks the text there.
template <typename Check>
void ExpectFormatted(const Common::String& pattern, std::vector<TextFormat::Argument> arguments, int reports,
                     Check check) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([&] {
                const Common::String text = TextFormat::CreateMessageFormat()->Format(
                    pattern, arguments.data(), static_cast<uint32_t>(arguments.size()));
                const int counted = CountReports();
                std::fprintf(stderr, "units %zu, reports %d\n", text.size(), counted);
                return counted == reports && check(text);
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST(WriteLimit, CutsTheFirstRequestPastTheLimitAndGivesNothingAfter) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                TextFormat::Detail::WriteLimit limit;
                limit.Reset();
                const bool whole = limit.Take(kMaxUnitsPerFormat - 2) == kMaxUnitsPerFormat - 2 && !limit.Reached();
                const bool cut = limit.Take(5) == 2 && limit.Reached() && limit.Room() == 0;
                const bool nothing = limit.Take(1) == 0 && limit.Take(0) == 0;
                Common::String text = u"abc";
                const bool growth_cut = !limit.TakeGrowth(text, 1) && text == u"a";
                limit.Reset();
                const bool again = limit.Room() == kMaxUnitsPerFormat && !limit.Reached();
                return whole && cut && nothing && growth_cut && again && CountReports() == 1;
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(WriteLimitTest, LiteralTextUpToTheLimitIsWholeOneMoreIsCut) {
  ExpectFormatted(Common::String(kMaxUnitsPerFormat, u'a'), {}, 0,
                  [](const Common::String& text) { return text.size() == kMaxUnitsPerFormat; });
  ExpectFormatted(Common::String(kMaxUnitsPerFormat + 1, u'a'), {}, 1,
                  [](const Common::String& text) { return text.size() == kMaxUnitsPerFormat; });
  // The literal text and a text argument meet the limit exactly, then one more unit is cut.
  const Common::String argument(100, u'x');
  const Common::String before(kMaxUnitsPerFormat - 100 - 2, u'a');  // "{0}" counts its "{" and "0"
  ExpectFormatted(before + u"{0}", {TextFormat::Argument(argument)}, 0,
                  [&](const Common::String& text) { return text == before + argument; });
  ExpectFormatted(before + u"{0}b", {TextFormat::Argument(argument)}, 1,
                  [&](const Common::String& text) { return text == before + argument; });
}

TEST_F(WriteLimitTest, DoublingRememberedTextStopsAtTheLimit) {
  // Each level remembers and writes twice the remembered text of the level before: 30 levels
  // would write 2^31 units.
  Common::String pattern = u"{0,concord,9#x}";
  for (int level = 0; level < 30; ++level) pattern += u"{0,concord,9#{0,concord,1#}{0,concord,1#}}";
  ExpectFormatted(pattern, {I(2)}, 1, [](const Common::String& text) {
    return text.size() <= kMaxUnitsPerFormat && text.size() > kMaxUnitsPerFormat / 8 &&
           std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit == u'x'; });
  });
}

TEST_F(WriteLimitTest, PaddingStopsAtTheLimit) {
  ExpectFormatted(u"ab{0,ellipsis,-2147483647}", {T(u"xyz")}, 1, [](const Common::String& text) {
    return text.size() <= kMaxUnitsPerFormat && text.size() > kMaxUnitsPerFormat - 100 &&
           text.compare(0, 5, u"abxyz") == 0 &&
           std::all_of(text.begin() + 5, text.end(), [](char16_t unit) { return unit == u' '; });
  });
  ExpectFormatted(u"{0,ellipsis,-2147483647}{0,ellipsis,-2147483647}tail", {T(u"xyz")}, 1,
                  [](const Common::String& text) { return text.size() <= kMaxUnitsPerFormat; });
}

}  // namespace
}  // namespace TextFormatTest
