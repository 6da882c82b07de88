// Time formats over ICU: every style and kind as text, parsing back, unreadable text, UTC
// values in a local daylight-saving gap, and concurrent first uses.
#include "core/common/time/format_icu.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/common/time/time_format.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/support/icu_defaults.h"

namespace Common {
namespace {

// ICU's default locale and zone and the C library's TZ for one test; the previous ones are put
// back afterwards.
class TimeFormatIcuTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  static void SetDefaults(const char* locale, const char* zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(locale), status);
    ASSERT_TRUE(U_SUCCESS(status));
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString(zone, -1, US_INV)));
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  TestSupport::ScopedIcuDefaults defaults_{"en_US", "Europe/Berlin"};
};

String FormatWith(int32_t style, int32_t kind, const DateTime& value) {
  String text = u"left over";
  const uint32_t length = CreateTimeFormat(style, kind)->Format(value, text);
  EXPECT_EQ(length, text.size());
  return text;
}

// 2020-01-15 15:04:05 as UTC fields, and as local fields once the test has set the zone
// (Berlin, CET).
const DateTime kUtcValue(DateTime::kUtc, 1579100645, 0);
DateTime LocalValue() { return DateTime(DateTime::kLocal, 1579097045, 0); }

struct FormatCase {
  int32_t style;
  int32_t kind;
  const char16_t* local_text;
  const char16_t* utc_text;
};

const FormatCase kFormatCases[] = {
    {0, 0, u"1/15/20", u"1/15/20"},
    {1, 0, u"Jan 15, 2020", u"Jan 15, 2020"},
    {2, 0, u"January 15, 2020", u"January 15, 2020"},
    {3, 0, u"Wednesday, January 15, 2020", u"Wednesday, January 15, 2020"},
    {0, 1, u"3:04\u202FPM", u"3:04\u202FPM"},
    {1, 1, u"3:04:05\u202FPM", u"3:04:05\u202FPM"},
    {2, 1, u"3:04:05\u202FPM GMT+1", u"3:04:05\u202FPM UTC"},
    {3, 1, u"3:04:05\u202FPM Central European Standard Time", u"3:04:05\u202FPM Coordinated Universal Time"},
    {0, 2, u"1/15/20, 3:04:05\u202FPM", u"1/15/20, 3:04:05\u202FPM"},
    {1, 2, u"Jan 15, 2020, 3:04:05\u202FPM", u"Jan 15, 2020, 3:04:05\u202FPM"},
    {2, 2, u"January 15, 2020 at 3:04:05\u202FPM", u"January 15, 2020 at 3:04:05\u202FPM"},
    {3, 2, u"Wednesday, January 15, 2020 at 3:04:05\u202FPM", u"Wednesday, January 15, 2020 at 3:04:05\u202FPM"},
    // Other styles are short, other kinds date and time.
    {7, 2, u"1/15/20, 3:04:05\u202FPM", u"1/15/20, 3:04:05\u202FPM"},
    {-1, 0, u"1/15/20", u"1/15/20"},
    {0, 5, u"1/15/20, 3:04:05\u202FPM", u"1/15/20, 3:04:05\u202FPM"},
    {1, -1, u"Jan 15, 2020, 3:04:05\u202FPM", u"Jan 15, 2020, 3:04:05\u202FPM"},
};

TEST_F(TimeFormatIcuTest, FormatsEveryStyleAndKind) {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << ", kind " << c.kind);
    EXPECT_EQ(FormatWith(c.style, c.kind, LocalValue()), c.local_text);
    EXPECT_EQ(FormatWith(c.style, c.kind, kUtcValue), c.utc_text);
  }
}

TEST_F(TimeFormatIcuTest, InvalidValueGivesNoText) {
  EXPECT_EQ(FormatWith(0, 2, DateTime()), u"");
  EXPECT_EQ(FormatWith(0, 2, DateTime(DateTime::kLocal, DateTime::kInvalidSeconds, 0)), u"");
}

TEST_F(TimeFormatIcuTest, UtcValueInALocalGapKeepsItsHour) {
  // 02:30 does not exist in Berlin on 2024-03-31; as UTC it does.
  const DateTime in_gap(DateTime::kUtc, 1711852200, 0);
  EXPECT_EQ(FormatWith(1, 1, in_gap), u"2:30:00\u202FAM");
  EXPECT_EQ(FormatWith(0, 2, in_gap), u"3/31/24, 2:30:00\u202FAM");
}

struct ParseCase {
  int32_t style;
  int32_t kind;
  const char16_t* text;
  int64_t seconds;
};

TEST_F(TimeFormatIcuTest, ParsesTextBackAsLocalTime) {
  const ParseCase cases[] = {
      {7, 2, u"1/15/20, 3:04:05\u202FPM", 1579097045},
      {1, 2, u"Jan 15, 2020, 3:04:05\u202FPM", 1579097045},
      // A date alone is midnight, a time alone is on 1970-01-01 (CET, one hour before UTC).
      {1, 0, u"Jan 15, 2020", 1579042800},
      {1, 1, u"3:04:05\u202FPM", 50645},
      {3, 2, u"Wednesday, January 15, 2020 at 3:04:05\u202FPM Central European Standard Time", 1579097045},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(MakeUtf8String(c.text));
    DateTime value(DateTime::kUtc, 0, 9);
    ASSERT_EQ(CreateTimeFormat(c.style, c.kind)->Parse(c.text, value), 0);
    EXPECT_EQ(value.GetKind(), DateTime::kLocal);
    EXPECT_EQ(value.GetSeconds(), c.seconds);
    EXPECT_EQ(value.GetNanoseconds(), 0u);
  }
}

TEST_F(TimeFormatIcuTest, ParseReadsUpToTheFirstNul) {
  const String text(u"Jan 15, 2020\0garbage", 20);
  DateTime value;
  ASSERT_EQ(CreateTimeFormat(1, 0)->Parse(text, value), 0);
  EXPECT_EQ(value.GetSeconds(), 1579042800);
}

TEST_F(TimeFormatIcuTest, UnreadableTextGivesAnInvalidLocalValue) {
  for (const char16_t* text : {u"not a date", u"", u"\u00A0"}) {
    SCOPED_TRACE(MakeUtf8String(text));
    DateTime value(DateTime::kUtc, 1579100645, 5);
    EXPECT_EQ(CreateTimeFormat(0, 2)->Parse(text, value), -1);
    EXPECT_FALSE(value.IsValid());
    EXPECT_EQ(value.GetKind(), DateTime::kLocal);
    EXPECT_EQ(value.GetNanoseconds(), 0u);
  }
}

TEST_F(TimeFormatIcuTest, RoundTripOfLocalValues) {
  // The medium style has four-digit years and seconds.
  const auto format = CreateTimeFormat(1, 2);
  for (int64_t seconds : {int64_t{0}, int64_t{951782400}, int64_t{1593597600}, int64_t{4102444799}}) {
    SCOPED_TRACE(seconds);
    const DateTime value(DateTime::kLocal, seconds, 0);
    String text;
    ASSERT_GT(format->Format(value, text), 0u);
    DateTime back;
    ASSERT_EQ(format->Parse(text, back), 0);
    EXPECT_EQ(back.GetSeconds(), seconds);
  }
}

using TimeFormatIcuConcurrency = TimeFormatIcuTest;

TEST_F(TimeFormatIcuConcurrency, FirstUsesAgree) {
  // A fresh process, so these are the first uses of the calendar locale.
  EXPECT_EXIT(
      {
        constexpr int kThreads = 8;
        std::vector<String> texts(kThreads);
        std::vector<int32_t> parsed(kThreads, 1);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
          threads.emplace_back([&texts, &parsed, i] {
            const auto format = CreateTimeFormat(0, 2);
            format->Format(kUtcValue, texts[i]);
            DateTime value;
            parsed[i] = format->Parse(u"1/15/20, 3:04:05\u202FPM", value);
          });
        }
        for (std::thread& thread : threads) thread.join();
        for (int i = 0; i < kThreads; ++i) {
          if (texts[i] != u"1/15/20, 3:04:05\u202FPM" || parsed[i] != 0) std::exit(1);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Common
