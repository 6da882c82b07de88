// A point in time: broken-down fields, seconds since 1970-01-01 00:00:00 UTC, nanoseconds and
// whether the fields are local time or UTC.
//
//   Common::DateTime noon(Common::DateTime::kUtc, {.year = 2020, .month = 1, .day = 15, .hour = 12});
//   if (noon.IsValid()) hour = noon.GetHour();
#pragma once
#include <cstdint>
#include <ctime>
#include <limits>

namespace Common {

// Calendar parts of a value. The month counts from 1; every field may lie outside its usual
// range and is carried into the next larger one.
struct DateTimeParts {
  int64_t year = 1970;
  int32_t month = 1;
  int32_t day = 1;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int64_t nanoseconds = 0;
  // The C library's convention: 1 daylight-saving time, 0 standard time, -1 let it decide.
  int32_t daylight_saving = -1;
};

// Plain data, copied field by field; no operation throws. Valid values lie between
// 1601-01-01 00:00:00 UTC and 29229671-12-31 23:59:59.999999999 UTC.
class DateTime {
 public:
  // Kinds: the broken-down fields are local time (1) or UTC (2); any other kind acts like UTC.
  static constexpr int32_t kLocal = 1;
  static constexpr int32_t kUtc = 2;
  // The seconds of an invalid value.
  static constexpr int64_t kInvalidSeconds = std::numeric_limits<int64_t>::min();

  // The invalid value of kind UTC.
  DateTime() noexcept;
  // The value `seconds` after 1970-01-01 00:00:00 UTC, its fields from localtime_r (kind 1) or
  // gmtime_r (other kinds); invalid when `seconds` is out of range or the C library fails.
  DateTime(int32_t kind, int64_t seconds, uint32_t nanoseconds) noexcept;
  // The value whose fields, in `kind`, are `parts` once normalised (month 13 is January of the
  // next year, 2004-02-30 is 2004-03-01, nanoseconds past a second are carried); invalid when
  // the result is out of range.
  DateTime(int32_t kind, const DateTimeParts& parts) noexcept;

  // The current time, to the millisecond; invalid when the clock cannot be read.
  static DateTime NowLocal() noexcept;
  static DateTime NowUtc() noexcept;
  // 1601-01-01 00:00:00 UTC and 29229671-12-31 23:59:59.999999999 UTC, of kind UTC.
  static DateTime MinValue() noexcept;
  static DateTime MaxValue() noexcept;

  bool IsValid() const noexcept { return seconds_ != kInvalidSeconds; }
  int32_t GetKind() const noexcept { return kind_; }
  int64_t GetSeconds() const noexcept { return seconds_; }
  uint32_t GetNanoseconds() const noexcept { return nanoseconds_; }

  // Broken-down fields. On an invalid value each raises the safe assertion "IsValid()" and
  // returns the (zeroed) field anyway.
  int GetSecond() const noexcept;     // 0-60
  int GetMinute() const noexcept;     // 0-59
  int GetHour() const noexcept;       // 0-23
  int GetDay() const noexcept;        // day of the month, 1-31
  int GetDayOfWeek() const noexcept;  // 0-6, Sunday 0
  int GetMonth() const noexcept;      // 1-12
  int GetYear() const noexcept;

  // All broken-down fields as the C library lays them out; zeroed for an invalid value.
  const std::tm& GetFields() const noexcept { return fields_; }

 private:
  // Makes the value invalid, keeping the kind.
  void Invalidate() noexcept;
  // Fills the fields from seconds_ by the kind, or invalidates.
  void FillFields() noexcept;
  // Computes seconds_ from the fields (which the C library normalises), or invalidates.
  void ComputeFromFields(int32_t daylight_saving) noexcept;

  std::tm fields_;
  int64_t seconds_;
  uint32_t nanoseconds_;
  int32_t kind_;
};

}  // namespace Common
