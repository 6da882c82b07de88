// Points in time: the valid range, construction from parts with carries and normalisation,
// local time under a fixed zone, the clock and the field getters.
#include "core/common/time/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace Common {
namespace {

// The extremes feed the carry cases below, where a sum made in too narrow a type would overflow.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// Sets TZ for the test and puts the previous value back.
class ScopedTimeZone {
 public:
  // The old value is copied into a string because the pointer from getenv may no longer be valid
  // after setenv. tzset() then makes the C library take up the new zone.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty means TZ was not set at all. The destructor then unsets it, because a TZ set to an empty
  // string is a different setting from none.
  std::optional<std::string> old_;
};

// Expected values as the getters give them: the full year, the month from 1, and the weekday from
// 0 for Sunday. 1970-01-01, a Thursday, has day_of_week 4.
struct Fields {
  int year, month, day, hour, minute, second, day_of_week;
};

void ExpectFields(const DateTime& value, const Fields& f) {
  EXPECT_EQ(value.GetYear(), f.year);
  EXPECT_EQ(value.GetMonth(), f.month);
  EXPECT_EQ(value.GetDay(), f.day);
  EXPECT_EQ(value.GetHour(), f.hour);
  EXPECT_EQ(value.GetMinute(), f.minute);
  EXPECT_EQ(value.GetSecond(), f.second);
  EXPECT_EQ(value.GetDayOfWeek(), f.day_of_week);
}

// An invalid value has one form whatever it was built from: the marker seconds, zero nanoseconds
// and cleared calendar fields. Only the kind survives.
void ExpectInvalid(const DateTime& value, int32_t kind) {
  EXPECT_FALSE(value.IsValid());
  EXPECT_EQ(value.GetSeconds(), DateTime::kInvalidSeconds);
  EXPECT_EQ(value.GetNanoseconds(), 0u);
  EXPECT_EQ(value.GetKind(), kind);
  const std::tm& tm = value.GetFields();
  // The OR is zero only if each field is zero, and a negative field cannot cancel another one out.
  EXPECT_EQ(tm.tm_sec | tm.tm_min | tm.tm_hour | tm.tm_mday | tm.tm_mon | tm.tm_year | tm.tm_wday | tm.tm_yday |
                tm.tm_isdst,
            0);
  EXPECT_EQ(tm.tm_gmtoff, 0);
  EXPECT_EQ(tm.tm_zone, nullptr);
}

TEST(DateTime, ValidRangeEndsAreValidAndOneSecondBeyondIsNot) {
  const DateTime first(DateTime::kUtc, -11644473600, 0);
  ASSERT_TRUE(first.IsValid());
  ExpectFields(first, {1601, 1, 1, 0, 0, 0, 1});
  const DateTime last(DateTime::kUtc, 922337189107199, 999999999);
  ASSERT_TRUE(last.IsValid());
  ExpectFields(last, {29229671, 12, 31, 23, 59, 59, 4});
  EXPECT_EQ(last.GetNanoseconds(), 999999999u);

  // The first two are the range ends moved out by one second; the other two are the 64-bit
  // extremes, which a range check done by arithmetic could wrap. The 5 nanoseconds passed in must
  // come back as 0.
  for (int64_t seconds : {int64_t{-11644473601}, int64_t{922337189107200}, kInt64Max, kInt64Min}) {
    SCOPED_TRACE(seconds);
    ExpectInvalid(DateTime(DateTime::kUtc, seconds, 5), DateTime::kUtc);
  }
  // An invalid value keeps whatever kind it was given.
  ExpectInvalid(DateTime(7, -11644473601, 0), 7);
  ExpectInvalid(DateTime(), DateTime::kUtc);
}

TEST(DateTime, LimitsAreTheRangeEndsInUtc) {
  const DateTime min = DateTime::MinValue();
  EXPECT_EQ(min.GetSeconds(), -11644473600);
  EXPECT_EQ(min.GetNanoseconds(), 0u);
  EXPECT_EQ(min.GetKind(), DateTime::kUtc);
  ExpectFields(min, {1601, 1, 1, 0, 0, 0, 1});
  const DateTime max = DateTime::MaxValue();
  EXPECT_EQ(max.GetSeconds(), 922337189107199);
  EXPECT_EQ(max.GetNanoseconds(), 999999999u);
  EXPECT_EQ(max.GetKind(), DateTime::kUtc);
  ExpectFields(max, {29229671, 12, 31, 23, 59, 59, 4});
}

TEST(DateTime, FieldsOfKnownSecondsInUtc) {
  const DateTime epoch(DateTime::kUtc, 0, 0);
  ExpectFields(epoch, {1970, 1, 1, 0, 0, 0, 4});
  // 1579100645 is 18276 whole days plus 54245 seconds, and 54245 is 15 h 4 min 5 s. Those days are
  // 6 past a whole number of weeks, which moves Thursday (4) to Wednesday (3).
  const DateTime value(DateTime::kUtc, 1579100645, 7);
  ExpectFields(value, {2020, 1, 15, 15, 4, 5, 3});
  EXPECT_EQ(value.GetNanoseconds(), 7u);
  // Any kind other than local is read as UTC.
  ExpectFields(DateTime(0, 1579100645, 0), {2020, 1, 15, 15, 4, 5, 3});
  ExpectFields(DateTime(-3, 1579100645, 0), {2020, 1, 15, 15, 4, 5, 3});
}

struct PartsCase {
  const char* name;
  // The order is year, month, day, hour, minute, second, nanoseconds, then a daylight-saving flag.
  // The rows leave off trailing parts they do not need.
  DateTimeParts parts;
  std::optional<int64_t> seconds;  // nullopt: invalid
  // What remains after whole seconds are carried, so it lies in 0 to 999999999. It is not read for
  // rows that expect an invalid value.
  uint32_t nanoseconds;
};

// Nanoseconds carry by rounding down, so -1 takes a second away and leaves 999999999. The smallest
// 64-bit value becomes -9223372037 s and 145224192 ns; added to 946684800, the start of 2000, that
// gives -8276687237. In the day sum rows, 86400000000000 ns is one more day on top of a day
// already at the 32-bit limit. The year rows turn on std::tm holding the year minus 1900 in an
// int: INT32_MAX + 1900 just fits, but a month of 13 pushes it one further.
const PartsCase kUtcPartsCases[] = {
    {"plain", {2020, 1, 15, 15, 4, 5}, 1579100645, 0},
    {"month 13 is January of the next year", {2020, 13, 1}, 1609459200, 0},
    {"month 0 is December of the previous year", {2020, 0, 15}, 1576368000, 0},
    {"month -11 is January of the previous year", {2020, -11, 1}, 1546300800, 0},
    {"February 30th is March 1st", {2004, 2, 30}, 1078099200, 0},
    {"two and a half seconds of nanoseconds", {2020, 1, 15, 15, 4, 5, 2500000000}, 1579100647, 500000000},
    {"minus one nanosecond", {2020, 1, 15, 15, 4, 5, -1}, 1579100644, 999999999},
    {"one second before 1970", {1969, 12, 31, 23, 59, 59}, -1, 0},
    {"seconds carried by the library", {2020, 1, 1, 0, 0, kInt32Max}, 3725320447, 0},
    {"largest nanoseconds", {2000, 1, 1, 0, 0, 0, kInt64Max}, 10170056836, 854775807},
    {"smallest nanoseconds", {2000, 1, 1, 0, 0, 0, kInt64Min}, -8276687237, 145224192},
    {"smallest nanoseconds before the range", {1601, 1, 1, 0, 0, 0, kInt64Min}, std::nullopt, 0},
    {"day sum past 32 bits", {2000, 1, kInt32Max, 0, 0, 0, 86400000000000}, 185543533785600, 0},
    {"day sum below 32 bits", {2000, 1, kInt32Min, 0, 0, 0, -86400000000000}, std::nullopt, 0},
    {"first valid second", {1601, 1, 1}, -11644473600, 0},
    {"one second before the range", {1600, 12, 31, 23, 59, 59}, std::nullopt, 0},
    {"last valid second", {29229671, 12, 31, 23, 59, 59, 999999999}, 922337189107199, 999999999},
    {"one second after the range", {29229672, 1, 1}, std::nullopt, 0},
    {"year field below 32 bits", {int64_t{kInt32Min}, 1, 1}, std::nullopt, 0},
    {"year field above 32 bits", {int64_t{kInt32Max} + 1901, 1, 1}, std::nullopt, 0},
    {"month carry past the year field", {int64_t{kInt32Max} + 1900, 13, 1}, std::nullopt, 0},
    {"smallest year", {kInt64Min, 1, 1}, std::nullopt, 0},
};

TEST(DateTime, ConstructionFromPartsInUtc) {
  for (const PartsCase& c : kUtcPartsCases) {
    SCOPED_TRACE(c.name);
    const DateTime value(DateTime::kUtc, c.parts);
    EXPECT_EQ(value.GetKind(), DateTime::kUtc);
    if (!c.seconds) {
      ExpectInvalid(value, DateTime::kUtc);
      // An invalid value has no calendar fields to compare, and its getters would assert.
      continue;
    }
    // Fatal on purpose, since the getters below may only be called on a valid value.
    ASSERT_TRUE(value.IsValid());
    EXPECT_EQ(value.GetSeconds(), *c.seconds);
    EXPECT_EQ(value.GetNanoseconds(), c.nanoseconds);
    // The fields are those of the seconds.
    const DateTime again(DateTime::kUtc, *c.seconds, 0);
    EXPECT_EQ(value.GetYear(), again.GetYear());
    EXPECT_EQ(value.GetMonth(), again.GetMonth());
    EXPECT_EQ(value.GetDay(), again.GetDay());
    EXPECT_EQ(value.GetHour(), again.GetHour());
    EXPECT_EQ(value.GetSecond(), again.GetSecond());
    EXPECT_EQ(value.GetDayOfWeek(), again.GetDayOfWeek());
  }
}

// The parts hold no weekday, so a right one shows that it was worked out from the normalised date:
// month 13 of 2020 becomes Friday 2021-01-01.
TEST(DateTime, NormalisedFieldsOfParts) {
  ExpectFields(DateTime(DateTime::kUtc, {2020, 13, 1}), {2021, 1, 1, 0, 0, 0, 5});
  ExpectFields(DateTime(DateTime::kUtc, {2020, 0, 15}), {2019, 12, 15, 0, 0, 0, 0});
  ExpectFields(DateTime(DateTime::kUtc, {2004, 2, 30}), {2004, 3, 1, 0, 0, 0, 1});
  // This instant is -1 seconds, the same number mktime and timegm return on failure, so that
  // return value alone cannot decide validity.
  ExpectFields(DateTime(DateTime::kUtc, {1969, 12, 31, 23, 59, 59}), {1969, 12, 31, 23, 59, 59, 3});
}

TEST(DateTime, LocalTimeUsesTheZone) {
  // Must come before the first local value is built, because the fields are worked out under the
  // zone in force at that moment.
  ScopedTimeZone zone("Europe/Berlin");
  struct LocalCase {
    const char* name;
    DateTimeParts parts;
    int64_t seconds;
    int hour;
  };
  // In winter 12:00 CET is 11:00 UTC, in summer 12:00 CEST is 10:00 UTC. The last row's eighth
  // part, 0, demands standard time, so its instant is 11:00 UTC, 3600 seconds later than the row
  // above, and it reads back as 13:00.
  const LocalCase cases[] = {
      {"winter", {2020, 1, 15, 12, 0, 0}, 1579086000, 12},
      {"summer", {2020, 7, 1, 12, 0, 0}, 1593597600, 12},
      // Standard time asked for in summer: 12:00 CET is 13:00 CEST.
      {"summer read as standard time", {2020, 7, 1, 12, 0, 0, 0, 0}, 1593601200, 13},
  };
  for (const LocalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DateTime value(DateTime::kLocal, c.parts);
    ASSERT_TRUE(value.IsValid());
    EXPECT_EQ(value.GetKind(), DateTime::kLocal);
    EXPECT_EQ(value.GetSeconds(), c.seconds);
    EXPECT_EQ(value.GetHour(), c.hour);
  }
  // From seconds: 2024-03-31 01:30 UTC is 03:30 CEST, the hour after the gap.
  const DateTime after_gap(DateTime::kLocal, 1711848600, 0);
  // Berlin's clocks jump from 02:00 to 03:00 at 01:00 UTC that day, so half an hour later they
  // show 03:30, with an offset of 2 × 3600 seconds.
  ExpectFields(after_gap, {2024, 3, 31, 3, 30, 0, 0});
  EXPECT_EQ(after_gap.GetFields().tm_isdst, 1);
  EXPECT_EQ(after_gap.GetFields().tm_gmtoff, 7200);
}

TEST(DateTime, NowIsTheClockToTheMillisecond) {
  ScopedTimeZone zone("Europe/Berlin");
  const time_t before = time(nullptr);
  const DateTime utc = DateTime::NowUtc();
  const DateTime local = DateTime::NowLocal();
  const time_t after = time(nullptr);
  for (const DateTime* value : {&utc, &local}) {
    ASSERT_TRUE(value->IsValid());
    // `before` and `after` enclose both readings in whole seconds, so the test also holds when a
    // second ticks over between the calls.
    EXPECT_GE(value->GetSeconds(), before);
    EXPECT_LE(value->GetSeconds(), after);
    // Only whole milliseconds are kept: 123000000 passes, 123456789 does not.
    EXPECT_EQ(value->GetNanoseconds() % 1000000u, 0u);
    EXPECT_LT(value->GetNanoseconds(), 1000000000u);
  }
  EXPECT_EQ(utc.GetKind(), DateTime::kUtc);
  EXPECT_EQ(local.GetKind(), DateTime::kLocal);
  EXPECT_EQ(utc.GetFields().tm_gmtoff, 0);
  // Both of Berlin's offsets are accepted, since the result depends on the time of year the test
  // runs.
  EXPECT_TRUE(local.GetFields().tm_gmtoff == 3600 || local.GetFields().tm_gmtoff == 7200);
}

TEST(DateTime, CopiesKeepEveryField) {
  const DateTime value(DateTime::kLocal, 1579100645, 123);
  // Starts as an invalid UTC value, so seconds, nanoseconds and kind all differ from the source
  // and a member missed by the assignment would show. The hour depends on the machine's zone and
  // is compared with the source instead of a literal.
  DateTime copy;
  copy = value;
  EXPECT_EQ(copy.GetSeconds(), 1579100645);
  EXPECT_EQ(copy.GetNanoseconds(), 123u);
  EXPECT_EQ(copy.GetKind(), DateTime::kLocal);
  EXPECT_EQ(copy.GetHour(), value.GetHour());
}

TEST(DateTime, GettersOfAnInvalidValueGiveTheZeroedFields) {
  // In this test the failed assertions must let the getters return. The zeroed std::tm then reads
  // as month 0 + 1 and year 0 + 1900.
  const DateTime invalid(DateTime::kUtc, DateTime::kInvalidSeconds, 0);
  EXPECT_EQ(invalid.GetSecond(), 0);
  EXPECT_EQ(invalid.GetMinute(), 0);
  EXPECT_EQ(invalid.GetHour(), 0);
  EXPECT_EQ(invalid.GetDay(), 0);
  EXPECT_EQ(invalid.GetDayOfWeek(), 0);
  EXPECT_EQ(invalid.GetMonth(), 1);
  EXPECT_EQ(invalid.GetYear(), 1900);
}

TEST(DateTimeDeathTest, GettersOfAnInvalidValueAssert) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct GetterCase {
    int (DateTime::*getter)() const noexcept;
    // Kept as text because it is appended to the expected message. The numbers are source lines of
    // the getters' assertions, so moving those lines means updating this table.
    const char* line;
  };
  const GetterCase cases[] = {
      {&DateTime::GetSecond, "697"}, {&DateTime::GetMinute, "703"},    {&DateTime::GetHour, "709"},
      {&DateTime::GetDay, "715"},    {&DateTime::GetDayOfWeek, "721"}, {&DateTime::GetMonth, "733"},
      {&DateTime::GetYear, "739"},
  };
  for (const GetterCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The variable is set inside the statement, so only the child process sees it and the parent's
    // assertion policy stays as it was. The parentheses are escaped because the message is matched
    // as a regular expression.
    EXPECT_DEATH(
        {
          setenv("BRIMTEL_SAFE_ASSERT", "log abort", 1);
          const DateTime invalid;
          (invalid.*c.getter)();
        },
        std::string("Assertion failed: IsValid\\(\\), file core/common/time/datetime_impl.cpp, line ") + c.line);
  }
}

}  // namespace
}  // namespace Common
