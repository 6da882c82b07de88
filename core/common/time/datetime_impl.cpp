// The point-in-time value: conversions to and from broken-down fields, and the day
// normalisation that keeps extreme field values within 64-bit day counts.
#include "core/common/time/datetime.h"

#include <sys/time.h>

#include <cstring>

#include "core/common/safe_assert.h"

namespace Common {
namespace {

// Seconds of 1601-01-01 00:00:00 UTC and of 29229671-12-31 23:59:59 UTC.
constexpr int64_t kMinSeconds = -11644473600;
constexpr int64_t kMaxSeconds = 922337189107199;
constexpr uint32_t kMaxNanoseconds = 999999999;
constexpr int64_t kNanosecondsPerSecond = 1000000000;

// Day counts since 1970-01-01 that the normalisation accepts, shifted by one day past the
// valid range on either side: count + kDayCountShift must lie in [0, kDayCountSpan].
constexpr uint64_t kDayCountShift = 134775;
constexpr uint64_t kDayCountSpan = 10675333723;

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr int64_t kDaysFromYearOneTo1970 = 719162;
constexpr int64_t kDaysPer400Years = 146097;
constexpr int64_t kDaysPer100Years = 36524;
constexpr int64_t kDaysPer4Years = 1461;

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The range check in unsigned arithmetic, so no sum can overflow.
bool InValidRange(int64_t seconds) {
  return static_cast<uint64_t>(seconds) - static_cast<uint64_t>(kMinSeconds) <=
         static_cast<uint64_t>(kMaxSeconds) - static_cast<uint64_t>(kMinSeconds);
}

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// Never overflows, not even for the smallest 64-bit value.
int64_t FloorMod(int64_t a, int64_t b) {
  int64_t r = a % b;
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1970-01-01 to January 1st of `year`.
int64_t DaysTo(int64_t year) {
  const int64_t y = year - 1;
  return 365 * y + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400) - kDaysFromYearOneTo1970;
}

// Year and day of the year of a day count since 1970-01-01 within the accepted span.
void YearAndDayOf(int64_t count, int64_t& year, int64_t& day_of_year) {
  int64_t days = count + kDaysFromYearOneTo1970;  // not negative within the span
  const int64_t cycles400 = days / kDaysPer400Years;
  days %= kDaysPer400Years;
  int64_t cycles100 = days / kDaysPer100Years;
  if (cycles100 == 4) cycles100 = 3;  // the last day of a leap 400th year
  days -= cycles100 * kDaysPer100Years;
  const int64_t cycles4 = days / kDaysPer4Years;
  days %= kDaysPer4Years;
  int64_t years = days / 365;
  if (years == 4) years = 3;  // the last day of a leap year
  days -= years * 365;
  year = 1 + 400 * cycles400 + 100 * cycles100 + 4 * cycles4 + years;
  day_of_year = days;
}

// Carries `amount` of a field into `field` (kept in [0, base)) and returns what goes on.
int64_t Carry(int& field, int64_t amount, int64_t base) {
  const int64_t total = field + amount;
  field = static_cast<int>(FloorMod(total, base));
  return FloorDiv(total, base);
}

// Moves the fields `offset` days on and carries seconds, minutes and hours into days, leaving
// January-relative fields (month 0, day of the month = day of the year + 1) that the C library
// completes. False when a count overflows or leaves the accepted span.
bool NormalizeDays(std::tm& fields, int64_t offset) {
  if (fields.tm_mon < 0 || fields.tm_mon >= 12) {
    SafeAssert("tm.tm_mon >= 0 && tm.tm_mon < 12", __FILE__, 297);
    return false;
  }
  int64_t year = static_cast<int64_t>(fields.tm_year) + 1900;
  int64_t day = static_cast<int64_t>(fields.tm_mday) - 1 + kDaysBeforeMonth[fields.tm_mon] +
                ((fields.tm_mon > 1 && IsLeapYear(year)) ? 1 : 0);
  if (__builtin_add_overflow(day, offset, &day)) return false;

  int64_t carried = Carry(fields.tm_sec, 0, 60);
  carried = Carry(fields.tm_min, carried, 60);
  carried = Carry(fields.tm_hour, carried, 24);
  if (__builtin_add_overflow(day, carried, &day)) return false;

  if (day >= 0 && day < (IsLeapYear(year) ? 366 : 365)) {
    fields.tm_yday = static_cast<int>(day);
    fields.tm_mday = static_cast<int>(day) + 1;
    fields.tm_mon = 0;
    return true;
  }
  int64_t count = 0;
  if (__builtin_add_overflow(DaysTo(year), day, &count)) return false;
  if (static_cast<uint64_t>(count) + kDayCountShift > kDayCountSpan) return false;
  YearAndDayOf(count, year, day);
  fields.tm_year = static_cast<int>(year - 1900);
  fields.tm_yday = static_cast<int>(day);
  fields.tm_mday = static_cast<int>(day) + 1;
  fields.tm_mon = 0;
  return true;
}

DateTime Now(int32_t kind) {
  timeval now{};
  if (gettimeofday(&now, nullptr) == 0) {
    return DateTime(kind, now.tv_sec, static_cast<uint32_t>(now.tv_usec / 1000) * 1000000u);
  }
  const time_t seconds = time(nullptr);
  if (seconds == static_cast<time_t>(-1)) return DateTime(kind, DateTime::kInvalidSeconds, 0);
  return DateTime(kind, seconds, 0);
}

void CheckValid(const DateTime& value, int line) {
  if (!value.IsValid()) SafeAssert("IsValid()", __FILE__, line);
}

}  // namespace

DateTime::DateTime() noexcept : fields_{}, seconds_(kInvalidSeconds), nanoseconds_(0), kind_(kUtc) {}

DateTime::DateTime(int32_t kind, int64_t seconds, uint32_t nanoseconds) noexcept
    : fields_{}, seconds_(seconds), nanoseconds_(nanoseconds), kind_(kind) {
  if (seconds == kInvalidSeconds || !InValidRange(seconds)) {
    Invalidate();
    return;
  }
  FillFields();
}

DateTime::DateTime(int32_t kind, const DateTimeParts& parts) noexcept
    : fields_{}, seconds_(kInvalidSeconds), nanoseconds_(0), kind_(kind) {
  fields_.tm_sec = parts.second;
  fields_.tm_min = parts.minute;
  fields_.tm_hour = parts.hour;
  fields_.tm_mday = parts.day;
  fields_.tm_isdst = parts.daylight_saving;

  const int64_t month = static_cast<int64_t>(parts.month) - 1;
  fields_.tm_mon = static_cast<int>(FloorMod(month, 12));
  int64_t year_field = 0;
  if (__builtin_sub_overflow(parts.year, int64_t{1900}, &year_field) ||
      __builtin_add_overflow(year_field, FloorDiv(month, 12), &year_field) ||
      year_field < std::numeric_limits<int>::min() || year_field > std::numeric_limits<int>::max()) {
    Invalidate();
    return;
  }
  fields_.tm_year = static_cast<int>(year_field);

  nanoseconds_ = static_cast<uint32_t>(FloorMod(parts.nanoseconds, kNanosecondsPerSecond));
  const int64_t whole_seconds = FloorDiv(parts.nanoseconds, kNanosecondsPerSecond);
  if (whole_seconds != 0) {
    int64_t carried = Carry(fields_.tm_sec, whole_seconds, 60);
    carried = Carry(fields_.tm_min, carried, 60);
    carried = Carry(fields_.tm_hour, carried, 24);
    const int64_t day_sum = fields_.tm_mday + carried;
    if (day_sum >= std::numeric_limits<int>::min() && day_sum <= std::numeric_limits<int>::max()) {
      fields_.tm_mday = static_cast<int>(day_sum);
    } else if (!NormalizeDays(fields_, carried)) {
      Invalidate();
      return;
    }
  }
  ComputeFromFields(parts.daylight_saving);
}

DateTime DateTime::NowLocal() noexcept { return Now(kLocal); }

DateTime DateTime::NowUtc() noexcept { return Now(kUtc); }

DateTime DateTime::MinValue() noexcept {
  static const DateTime min_value(kUtc, kMinSeconds, 0);
  return min_value;
}

DateTime DateTime::MaxValue() noexcept {
  static const DateTime max_value(kUtc, kMaxSeconds, kMaxNanoseconds);
  return max_value;
}

int DateTime::GetSecond() const noexcept {
  CheckValid(*this, 697);
  return fields_.tm_sec;
}

int DateTime::GetMinute() const noexcept {
  CheckValid(*this, 703);
  return fields_.tm_min;
}

int DateTime::GetHour() const noexcept {
  CheckValid(*this, 709);
  return fields_.tm_hour;
}

int DateTime::GetDay() const noexcept {
  CheckValid(*this, 715);
  return fields_.tm_mday;
}

int DateTime::GetDayOfWeek() const noexcept {
  CheckValid(*this, 721);
  return fields_.tm_wday;
}

int DateTime::GetMonth() const noexcept {
  CheckValid(*this, 733);
  return fields_.tm_mon + 1;
}

int DateTime::GetYear() const noexcept {
  CheckValid(*this, 739);
  return fields_.tm_year + 1900;
}

void DateTime::Invalidate() noexcept {
  std::memset(&fields_, 0, sizeof fields_);
  seconds_ = kInvalidSeconds;
  nanoseconds_ = 0;
}

void DateTime::FillFields() noexcept {
  const time_t seconds = static_cast<time_t>(seconds_);
  const std::tm* filled = kind_ == kLocal ? localtime_r(&seconds, &fields_) : gmtime_r(&seconds, &fields_);
  if (filled == nullptr) Invalidate();
}

void DateTime::ComputeFromFields(int32_t daylight_saving) noexcept {
  for (int attempt = 0; attempt < 2; ++attempt) {
    fields_.tm_wday = -1;
    fields_.tm_yday = -1;
    fields_.tm_isdst = daylight_saving;
    const time_t result = kind_ == kLocal ? mktime(&fields_) : timegm(&fields_);
    // -1 is also one second before 1970; the library then has set the day of the week.
    if (result != static_cast<time_t>(-1) || fields_.tm_wday != -1) {
      if (!InValidRange(result)) break;
      seconds_ = result;
      return;
    }
    // The library could not convert: bring the day count into range and try once more when
    // that moved the year.
    const int year_before = fields_.tm_year;
    if (attempt == 1 || !NormalizeDays(fields_, 0) || fields_.tm_year == year_before) break;
  }
  Invalidate();
}

}  // namespace Common
