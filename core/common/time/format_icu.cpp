// Time formatting and parsing through ICU date formats and Gregorian calendars.
#include "core/common/time/format_icu.h"

#include <unicode/datefmt.h>
#include <unicode/fieldpos.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <mutex>
#include <string>

#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

// The locale of every calendar, chosen once by the first use.
struct CalendarLocale {
  std::once_flag chosen;
  icu::Locale locale;
};

CalendarLocale& GetCalendarLocale() {
  static CalendarLocale calendar_locale;  // destroyed at exit
  return calendar_locale;
}

std::unique_ptr<icu::Calendar> NewCalendar(const icu::Locale& locale, UErrorCode& status) {
  // ICU's allocation gives null instead of throwing.
  std::unique_ptr<icu::Calendar> calendar(new icu::GregorianCalendar(locale, status));
  if (!calendar && U_SUCCESS(status)) status = U_MEMORY_ALLOCATION_ERROR;
  return calendar;
}

// Chooses the calendar locale: ICU's default, unless ICU had to fall back to its default data
// for it and the localized calendar locale works better. Returns the calendar made for the
// chosen locale, or null when none could be made.
std::unique_ptr<icu::Calendar> ChooseCalendarLocale(icu::Locale& chosen) {
  const icu::Locale default_locale = icu::Locale::getDefault();
  UErrorCode default_status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar = NewCalendar(default_locale, default_status);
  if (U_FAILURE(default_status) || default_status == U_USING_DEFAULT_WARNING) {
    const std::string name = MakeUtf8String(LookupLocalizedText(Texts::kCalendarLocale));
    const icu::Locale fallback(name.c_str());
    if (fallback != default_locale) {
      UErrorCode status = U_ZERO_ERROR;
      std::unique_ptr<icu::Calendar> other = NewCalendar(fallback, status);
      if (status == U_ZERO_ERROR || (U_FAILURE(default_status) && U_SUCCESS(status))) {
        chosen = fallback;
        return other;
      }
    }
  }
  chosen = default_locale;
  if (U_FAILURE(default_status)) {
    SafeAssert("U_SUCCESS(dErr)", __FILE__, 68);
    return nullptr;
  }
  return calendar;
}

// Puts `value`'s fields into `calendar`; the other fields are cleared.
void SetFields(icu::Calendar& calendar, const DateTime& value) {
  calendar.clear();
  calendar.set(UCAL_YEAR, value.GetYear());
  calendar.set(UCAL_MONTH, value.GetMonth() - 1);
  calendar.set(UCAL_DATE, value.GetDay());
  calendar.set(UCAL_HOUR_OF_DAY, value.GetHour());
  calendar.set(UCAL_MINUTE, value.GetMinute());
  calendar.set(UCAL_SECOND, value.GetSecond());
}

// A calendar holding `value`'s fields, or null when ICU cannot make one. `in_utc` puts the
// calendar in the zone UTC, so that UTC fields are never moved by a local daylight-saving gap.
std::unique_ptr<icu::Calendar> MakeCalendar(const DateTime& value, bool in_utc) {
  CalendarLocale& calendar_locale = GetCalendarLocale();
  std::unique_ptr<icu::Calendar> calendar;
  bool first_use = false;
  std::call_once(calendar_locale.chosen, [&] {
    calendar = ChooseCalendarLocale(calendar_locale.locale);
    first_use = true;
  });
  if (!first_use) {
    UErrorCode status = U_ZERO_ERROR;
    calendar = NewCalendar(calendar_locale.locale, status);
    if (U_FAILURE(status)) {
      SafeAssert("U_SUCCESS(dErr)", __FILE__, 41);
      return nullptr;
    }
  }
  if (!calendar) return nullptr;
  if (in_utc) calendar->adoptTimeZone(icu::TimeZone::createTimeZone(u"UTC"));
  SetFields(*calendar, value);
  return calendar;
}

// The field, or `fallback` when ICU cannot give it.
int32_t ReadField(const icu::Calendar& calendar, UCalendarDateFields field, int32_t fallback) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t read = calendar.get(field, status);
  return status == U_ZERO_ERROR ? read : fallback;
}

}  // namespace

TimeFormatIcu::TimeFormatIcu(std::unique_ptr<icu::DateFormat> format) : format_(std::move(format)) {}

TimeFormatIcu::~TimeFormatIcu() = default;

uint32_t TimeFormatIcu::Format(const DateTime& value, String& text) {
  text.clear();
  if (!value.IsValid() || !format_) return 0;
  // Making a calendar costs more than formatting, so each zone's is kept for later values.
  const bool in_utc = value.GetKind() != DateTime::kLocal;
  std::unique_ptr<icu::Calendar>& calendar = in_utc ? utc_calendar_ : local_calendar_;
  if (calendar) {
    SetFields(*calendar, value);
  } else {
    calendar = MakeCalendar(value, in_utc);
    if (!calendar) return 0;
  }
  icu::UnicodeString formatted;
  icu::FieldPosition no_field(icu::FieldPosition::DONT_CARE);
  format_->format(*calendar, formatted, no_field);
  text.assign(formatted.getBuffer(), static_cast<size_t>(formatted.length()));
  return static_cast<uint32_t>(text.size());
}

int32_t TimeFormatIcu::Parse(const String& text, DateTime& value) {
  value = DateTime(DateTime::kLocal, DateTime::kInvalidSeconds, 0);
  if (!format_) return -1;
  static const DateTime epoch(DateTime::kUtc, 0, 0);
  // Parsed text without a zone is read in ICU's default zone, as the local time it is taken for.
  const std::unique_ptr<icu::Calendar> calendar = MakeCalendar(epoch, false);
  if (!calendar) return -1;
  const icu::UnicodeString source(text.c_str());
  icu::ParsePosition position(0);
  format_->parse(source, *calendar, position);
  if (position.getIndex() == 0) return -1;

  DateTimeParts parts;
  parts.second = ReadField(*calendar, UCAL_SECOND, 0);
  parts.minute = ReadField(*calendar, UCAL_MINUTE, 0);
  parts.hour = ReadField(*calendar, UCAL_HOUR_OF_DAY, 0);
  parts.day = ReadField(*calendar, UCAL_DATE, 0);
  parts.month = ReadField(*calendar, UCAL_MONTH, 0) + 1;
  parts.year = ReadField(*calendar, UCAL_YEAR, 0);
  parts.nanoseconds = 0;
  parts.daylight_saving = -1;
  value = DateTime(DateTime::kLocal, parts);
  return value.IsValid() ? 0 : -1;
}

std::unique_ptr<TimeFormat> CreateTimeFormat(int32_t style, int32_t kind) {
  const icu::DateFormat::EStyle icu_style =
      (style >= 1 && style <= 3) ? static_cast<icu::DateFormat::EStyle>(3 - style) : icu::DateFormat::kShort;
  icu::DateFormat* format = nullptr;
  switch (kind) {
    case 0:
      format = icu::DateFormat::createDateInstance(icu_style, icu::Locale::getDefault());
      break;
    case 1:
      format = icu::DateFormat::createTimeInstance(icu_style, icu::Locale::getDefault());
      break;
    default:
      format = icu::DateFormat::createDateTimeInstance(icu_style, icu::DateFormat::kMedium, icu::Locale::getDefault());
      break;
  }
  return std::make_unique<TimeFormatIcu>(std::unique_ptr<icu::DateFormat>(format));
}

}  // namespace Common
