// Time formats over ICU: every style and kind as text, parsing back, unreadable text, UTC
// values in a local daylight-saving gap, and concurrent first uses.
#include "core/common/time/format_icu.h"

#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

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
  // The threadsafe style runs the binary again for a death test, which is what gives the
  // concurrency test a process where nothing has been formatted yet.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  // ICU and the C library keep separate default zones. A local DateTime gets its fields from the C
  // library while the text is made by ICU, so both are set to the same zone here.
  static void SetDefaults(const char* locale, const char* zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(locale), status);
    ASSERT_TRUE(U_SUCCESS(status));
    // ICU takes ownership of the new zone object, so it is not deleted here.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString(zone, -1, US_INV)));
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  // Constructed before each test body and destroyed after it, so a test may call SetDefaults
  // freely without affecting the next one.
  TestSupport::ScopedIcuDefaults defaults_{"en_US", "Europe/Berlin"};
};

String FormatWith(int32_t style, int32_t kind, const DateTime& value) {
  // Format must replace the old content: if it appended, or left the string alone for an invalid
  // value, this text would show up in the result.
  String text = u"left over";
  const uint32_t length = CreateTimeFormat(style, kind)->Format(value, text);
  EXPECT_EQ(length, text.size());
  return text;
}

// 2020-01-15 15:04:05 as UTC fields, and as local fields once the test has set the zone
// (Berlin, CET).
const DateTime kUtcValue(DateTime::kUtc, 1579100645, 0);
// 3600 seconds less than kUtcValue, because 15:04:05 in Berlin is 14:04:05 UTC. A function and not
// a constant, since a constant would be built before any test has set the zone.
DateTime LocalValue() { return DateTime(DateTime::kLocal, 1579097045, 0); }

// Both values carry the same clock fields, so the two texts differ only where the style prints a
// zone name.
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
  // Checked for both kinds: FormatWith also requires the returned length to be 0 here.
  EXPECT_EQ(FormatWith(0, 2, DateTime()), u"");
  EXPECT_EQ(FormatWith(0, 2, DateTime(DateTime::kLocal, DateTime::kInvalidSeconds, 0)), u"");
}

TEST_F(TimeFormatIcuTest, UtcValueInALocalGapKeepsItsHour) {
  // 02:30 does not exist in Berlin on 2024-03-31; as UTC it does.
  const DateTime in_gap(DateTime::kUtc, 1711852200, 0);
  // Berlin's clocks skip from 02:00 to 03:00 that day. If the UTC fields went through a calendar
  // in the local zone, the hour would come out as 3.
  EXPECT_EQ(FormatWith(1, 1, in_gap), u"2:30:00\u202FAM");
  EXPECT_EQ(FormatWith(0, 2, in_gap), u"3/31/24, 2:30:00\u202FAM");
}

TEST_F(TimeFormatIcuTest, HourAndYearDigitsAtTheirEdges) {
  // 2005-01-02 00:05:09 and 12:00:00 UTC.
  const DateTime after_midnight(DateTime::kUtc, 1104624309, 0);
  const DateTime noon(DateTime::kUtc, 1104667200, 0);
  struct Case {
    const char* locale;
    int32_t style;
    int32_t kind;
    const DateTime* value;
    const char16_t* text;
  };
  // Hour 0 prints as 12 AM and hour 12 as 12 PM on a 12-hour clock, while German prints 00 and 12.
  // The short year of 2005 must keep its leading zero, 05.
  const Case kCases[] = {
      {"en_US", 0, 2, &after_midnight, u"1/2/05, 12:05:09\u202FAM"},
      {"en_US", 0, 1, &noon, u"12:00\u202FPM"},
      {"en_US", 1, 0, &after_midnight, u"Jan 2, 2005"},
      {"de_DE", 0, 2, &after_midnight, u"02.01.05, 00:05:09"},
      {"de_DE", 0, 1, &noon, u"12:00"},
      {"de_DE", 1, 2, &after_midnight, u"02.01.2005, 00:05:09"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.locale << " style " << c.style << ", kind " << c.kind);
    // Comes before CreateTimeFormat, which is given no locale and so depends on the default.
    SetDefaults(c.locale, "Europe/Berlin");
    const auto format = CreateTimeFormat(c.style, c.kind);
    // The second call finds the calendar made.
    for (int round = 0; round < 2; ++round) {
      String text;
      format->Format(*c.value, text);
      EXPECT_EQ(text, c.text);
    }
  }
}

TEST_F(TimeFormatIcuTest, LocalFieldsInAGapOfIcusZoneAreMovedAsIcuMovesThem) {
  // The C library's zone is UTC, ICU's Berlin, where 02:30 on 2024-03-31 does not exist: ICU
  // takes the fields as 03:30.
  SetDefaults("en_US", "Europe/Berlin");
  // Overrides only the C library's half of what SetDefaults just did, so the two zones now
  // disagree.
  setenv("TZ", "UTC", 1);
  tzset();
  const auto format = CreateTimeFormat(0, 2);
  String text;
  format->Format(DateTime(DateTime::kLocal, 1579097045, 0), text);
  // 1579097045 is 14:04:05 in UTC, and that hour is printed. Converting the instant to ICU's zone
  // would have given 3:04:05 PM, so the text follows the value's fields and not its instant.
  EXPECT_EQ(text, u"1/15/20, 2:04:05\u202FPM");
  format->Format(DateTime(DateTime::kLocal, 1711852200, 0), text);
  EXPECT_EQ(text, u"3/31/24, 3:30:00\u202FAM");
}

TEST_F(TimeFormatIcuTest, AgreesWithIcusOwnFormatOfTheInstant) {
  // Instants over a year in steps that move the hour, minute and second, away from the
  // hours around a change of Berlin's offset (there a local time names two instants).
  std::vector<int64_t> instants;
  // Covers 2020 in steps of 25997 seconds, 1217 instants in all. The step is no whole number of
  // hours or minutes, so the clock fields keep changing.
  for (int64_t seconds = 1577836800; seconds < 1609459200; seconds += 7 * 3600 + 13 * 60 + 17) {
    std::tm before{};
    std::tm after{};
    const time_t early = static_cast<time_t>(seconds - 7200);
    const time_t late = static_cast<time_t>(seconds + 7200);
    SetDefaults("en_US", "Europe/Berlin");
    localtime_r(&early, &before);
    localtime_r(&late, &after);
    // Keeps an instant only if Berlin's offset is the same two hours before and two hours after
    // it, which drops those near either clock change.
    if (before.tm_gmtoff == after.tm_gmtoff) instants.push_back(seconds);
  }
  // Makes sure the filter has not emptied the list, since the comparison below would then pass
  // without checking anything.
  ASSERT_GT(instants.size(), 1000u);
  for (const char* locale : {"en_US", "de_DE", "en_GB", "fr_FR", "ja_JP", "zh_CN", "ko_KR", "ar_EG", "hi_IN"}) {
    SetDefaults(locale, "Europe/Berlin");
    for (int32_t style = 0; style <= 3; ++style) {
      for (int32_t kind = 0; kind <= 2; ++kind) {
        SCOPED_TRACE(::testing::Message() << locale << " style " << style << ", kind " << kind);
        // ICU numbers its styles the other way round, from kFull = 0 to kShort = 3, so style 0
        // maps to short and 3 to full.
        const auto icu_style = static_cast<icu::DateFormat::EStyle>(3 - style);
        // Makes ICU's own format for the current default locale; the caller owns it. The combined
        // form uses a medium time whatever the date style.
        const auto make = [&]() -> icu::DateFormat* {
          switch (kind) {
            case 0:
              return icu::DateFormat::createDateInstance(icu_style, icu::Locale::getDefault());
            case 1:
              return icu::DateFormat::createTimeInstance(icu_style, icu::Locale::getDefault());
            default:
              return icu::DateFormat::createDateTimeInstance(icu_style, icu::DateFormat::kMedium,
                                                             icu::Locale::getDefault());
          }
        };
        const std::unique_ptr<icu::DateFormat> local_peer(make());
        // A second object is needed because the next step changes its zone for good, while
        // local_peer stays on the default, Berlin.
        const std::unique_ptr<icu::DateFormat> utc_peer(make());
        ASSERT_TRUE(local_peer && utc_peer);
        utc_peer->adoptTimeZone(icu::TimeZone::createTimeZone(u"UTC"));
        const auto format = CreateTimeFormat(style, kind);
        int differences = 0;
        for (const int64_t seconds : instants) {
          for (const int32_t value_kind : {DateTime::kLocal, DateTime::kUtc}) {
            icu::UnicodeString expected;
            const icu::DateFormat& peer = value_kind == DateTime::kLocal ? *local_peer : *utc_peer;
            // UDate counts milliseconds as a double, hence the factor of 1000.
            peer.format(static_cast<UDate>(seconds) * 1000.0, expected);
            String text;
            format->Format(DateTime(value_kind, seconds, 0), text);
            // The expected string is built with its length because getBuffer() need not end in a
            // NUL. `differences` goes up only on a mismatch; the first three are reported in full
            // and the rest just counted, which keeps a broad failure readable.
            if (text != String(expected.getBuffer(), static_cast<size_t>(expected.length())) && ++differences <= 3) {
              ADD_FAILURE() << seconds << " kind " << value_kind << ": " << MakeUtf8String(text.c_str());
            }
          }
        }
        EXPECT_EQ(differences, 0);
      }
    }
  }
}

struct ParseCase {
  int32_t style;
  int32_t kind;
  const char16_t* text;
  int64_t seconds;
};

TEST_F(TimeFormatIcuTest, ParsesTextBackAsLocalTime) {
  // All readings are in Berlin time. Midnight on 2020-01-15 is 23:00 UTC the day before,
  // 1579046400 - 3600 = 1579042800. A time alone gives 54245 - 3600 = 50645. The last row has a
  // zone name after the pattern's own text and must still parse.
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
    // Starts as a valid UTC value with 9 nanoseconds, so the checks below show that Parse sets the
    // kind and clears the nanoseconds.
    DateTime value(DateTime::kUtc, 0, 9);
    ASSERT_EQ(CreateTimeFormat(c.style, c.kind)->Parse(c.text, value), 0);
    EXPECT_EQ(value.GetKind(), DateTime::kLocal);
    EXPECT_EQ(value.GetSeconds(), c.seconds);
    EXPECT_EQ(value.GetNanoseconds(), 0u);
  }
}

TEST_F(TimeFormatIcuTest, ParseReadsUpToTheFirstNul) {
  // The length is given because a literal alone would be cut at the NUL: 12 characters, the NUL
  // and 7 more make 20.
  const String text(u"Jan 15, 2020\0garbage", 20);
  DateTime value;
  ASSERT_EQ(CreateTimeFormat(1, 0)->Parse(text, value), 0);
  EXPECT_EQ(value.GetSeconds(), 1579042800);
}

TEST_F(TimeFormatIcuTest, UnreadableTextGivesAnInvalidLocalValue) {
  for (const char16_t* text : {u"not a date", u"", u"\u00A0"}) {
    SCOPED_TRACE(MakeUtf8String(text));
    // Starts out valid, so a Parse that failed but left its output untouched would be caught.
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
  // The epoch, a leap day (2000-02-29), a summer instant and the last second of 2099 in UTC. In
  // Berlin that last one already falls in 2100, which a two-digit year could not tell from 2000.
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
          // `i` is captured by value because the loop goes on changing it. Each thread writes only
          // its own elements of vectors sized beforehand, so no lock is needed.
          threads.emplace_back([&texts, &parsed, i] {
            // Each thread makes its own format, so whatever the threads share lies behind
            // CreateTimeFormat and the calls on it.
            const auto format = CreateTimeFormat(0, 2);
            format->Format(kUtcValue, texts[i]);
            DateTime value;
            parsed[i] = format->Parse(u"1/15/20, 3:04:05\u202FPM", value);
          });
        }
        for (std::thread& thread : threads) thread.join();
        for (int i = 0; i < kThreads; ++i) {
          // Runs after all joins. `parsed` was filled with 1, so a slot that was never written
          // fails as well, and exit code 1 reports it to the parent process.
          if (texts[i] != u"1/15/20, 3:04:05\u202FPM" || parsed[i] != 0) std::exit(1);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Common
