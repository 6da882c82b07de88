// Tables of message-format cases: pattern, arguments, expected text and number of reports,
// run in a death-test child whose safe assertions are counted.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/guid.h"
#include "core/common/time/datetime.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/icu_defaults.h"
#include "text_format/argument.h"
#include "text_format/message_format.h"

namespace TextFormatTest {

struct FormatCase {
  const char* name;
  std::u16string_view pattern;
  std::vector<TextFormat::Argument> arguments;
  std::u16string_view expected;
  int reports;
};

inline TextFormat::Argument D(double value) { return TextFormat::Argument(value); }
inline TextFormat::Argument I(int64_t value) { return TextFormat::Argument(value); }
inline TextFormat::Argument U(uint64_t value) { return TextFormat::Argument(value); }
inline TextFormat::Argument T(const char16_t* value) { return TextFormat::Argument(value); }
// 2020-01-15 15:04:05 in local time; TZ must be set first.
inline TextFormat::Argument LocalDate() {
  return TextFormat::Argument(
      Common::DateTime(Common::DateTime::kLocal, {.year = 2020, .month = 1, .day = 15, .hour = 15, .minute = 4, .second = 5}));
}
inline TextFormat::Argument G() {
  constexpr uint8_t kBytes[16] = {0x13, 0xAC, 0x01, 0x8F, 0x9E, 0xF5, 0x51, 0x48,
                                  0x92, 0x04, 0xDE, 0x1F, 0xD7, 0x7E, 0x36, 0xB4};
  return TextFormat::Argument(Common::Guid::FromBytes(kBytes));
}

inline int CountReports() {
  const std::string& messages = TestSupport::CapturedAssertions();
  int count = 0;
  for (size_t at = messages.find("Assertion failed"); at != std::string::npos;
       at = messages.find("Assertion failed", at + 1)) {
    ++count;
  }
  return count;
}

// Formats each case with a fresh formatter in `locale`; writes every disagreement to standard
// error. True when all cases agree.
inline bool RunFormatCases(const char* locale, const std::vector<FormatCase>& cases) {
  TestSupport::ScopedIcuDefaults::SetLocale(locale);
  bool passed = true;
  for (const FormatCase& c : cases) {
    const int before = CountReports();
    const Common::String text = TextFormat::CreateMessageFormat()->Format(
        Common::String(c.pattern), c.arguments.data(), static_cast<uint32_t>(c.arguments.size()));
    const int reports = CountReports() - before;
    if (text == c.expected && reports == c.reports) continue;
    passed = false;
    std::fprintf(stderr, "[%s] %s: got \"%s\" with %d reports, expected \"%s\" with %d\n", locale, c.name,
                 Common::MakeUtf8String(text.c_str()).c_str(), reports,
                 Common::MakeUtf8String(Common::String(c.expected).c_str()).c_str(), c.reports);
  }
  return passed;
}

// ICU's default locale en_US and zone Europe/Berlin (TZ too) for each test, restored after it;
// death tests re-run the test in a fresh child.
class FormatCaseTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

 private:
  TestSupport::ScopedIcuDefaults defaults_{"en_US", "Europe/Berlin"};
};

}  // namespace TextFormatTest

// Runs the tables in a child; its standard error shows the cases that disagree.
#define EXPECT_FORMAT_CASES(body)                                                                       \
  EXPECT_EXIT(::TestSupport::ExitAfterCapturingAssertions([&]() -> bool { return (body); }), \
              ::testing::ExitedWithCode(0), "")
