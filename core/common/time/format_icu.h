// The time formatter over one ICU date format.
#pragma once
#include <unicode/uversion.h>

#include <memory>
#include <vector>

#include "core/common/time/time_format.h"

U_NAMESPACE_BEGIN
class Calendar;
class DateFormat;
U_NAMESPACE_END

namespace Common {

// Fields go into a Gregorian calendar of one process-wide locale (ICU's default at the first
// use, or the localized calendar locale when ICU has no data for the default) before ICU
// formats them; a UTC value's calendar is in the zone UTC, a local one's in ICU's default zone
// when the formatter first formats a local value. Each formatter keeps its two calendars. A
// Gregorian pattern of numeric fields, AM/PM markers and literal text in ASCII digits is written
// here, with ICU's text, when the fields are the calendar's own: always for UTC, for local
// time where the calendar's zone has the C library's offset at that instant.
class TimeFormatIcu final : public TimeFormat {
 public:
  // Takes over `format`; a null one formats nothing and parses nothing.
  explicit TimeFormatIcu(std::unique_ptr<icu::DateFormat> format);
  ~TimeFormatIcu() override;

  uint32_t Format(const DateTime& value, String& text) override;
  int32_t Parse(const String& text, DateTime& value) override;

 private:
  // A field (`letter` and `count`, the AM/PM texts in `text` and `other`) or literal text
  // (`letter` 0).
  struct Piece {
    char16_t letter;
    int32_t count;
    String text;
    String other;
  };

  // Writes `value` through `pieces_`; false when ICU must write it.
  bool FormatDirectly(const DateTime& value, String& text) const;

  std::unique_ptr<icu::DateFormat> format_;
  // Empty when ICU writes every value.
  std::vector<Piece> pieces_;
  std::unique_ptr<icu::Calendar> local_calendar_;
  std::unique_ptr<icu::Calendar> utc_calendar_;
};

}  // namespace Common
