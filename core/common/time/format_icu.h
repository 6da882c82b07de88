// The time formatter over one ICU date format.
#pragma once
#include <unicode/uversion.h>

#include <memory>

#include "core/common/time/time_format.h"

U_NAMESPACE_BEGIN
class Calendar;
class DateFormat;
U_NAMESPACE_END

namespace Common {

// Fields go into a Gregorian calendar of one process-wide locale (ICU's default at the first
// use, or the localized calendar locale when ICU has no data for the default) before ICU
// formats them; a UTC value's calendar is in the zone UTC, a local one's in ICU's default zone
// when the formatter first formats a local value. Each formatter keeps its two calendars.
class TimeFormatIcu final : public TimeFormat {
 public:
  // Takes over `format`; a null one formats nothing and parses nothing.
  explicit TimeFormatIcu(std::unique_ptr<icu::DateFormat> format);
  ~TimeFormatIcu() override;

  uint32_t Format(const DateTime& value, String& text) override;
  int32_t Parse(const String& text, DateTime& value) override;

 private:
  std::unique_ptr<icu::DateFormat> format_;
  std::unique_ptr<icu::Calendar> local_calendar_;
  std::unique_ptr<icu::Calendar> utc_calendar_;
};

}  // namespace Common
