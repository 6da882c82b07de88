// Time formatting and parsing through ICU date formats and Gregorian calendars.
#include "core/common/time/format_icu.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/fieldpos.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "core/common/icu_digits.h"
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

// Whether `numbers` writes a non-negative integer as its ASCII digits and nothing else, once
// the date format has set its digit counts.
bool WritesPlainDigits(const icu::NumberFormat* numbers) {
  const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(numbers);
  if (decimal == nullptr || decimal->isGroupingUsed() || decimal->getMultiplier() != 1 ||
      decimal->getMultiplierScale() != 0 || decimal->areSignificantDigitsUsed()) {
    return false;
  }
  icu::UnicodeString affix;
  if (!decimal->getPositivePrefix(affix).isEmpty() || !decimal->getPositiveSuffix(affix).isEmpty()) return false;
  return Detail::HasAsciiDigits(decimal->getDecimalFormatSymbols());
}

// Whether ICU writes `letter` repeated `count` times as a number this file can write.
bool IsNumericField(char16_t letter, int32_t count) {
  switch (letter) {
    case u'y':
      return count <= 4;
    case u'M':
    case u'd':
    case u'H':
    case u'h':
    case u'K':
    case u'k':
    case u'm':
    case u's':
      return count <= 2;
    default:
      return false;
  }
}

// Days from 1970-01-01 to the Gregorian date.
int64_t DaysFromCivil(int64_t year, int32_t month, int32_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// Appends `value`'s last `most` digits, padded with zeros to `least`.
void AppendDigits(String& text, int32_t value, int32_t least, int32_t most) {
  char16_t digits[10];
  int32_t length = 0;
  do {
    digits[length++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0 && length < most);
  for (int32_t pad = length; pad < least; ++pad) text.push_back(u'0');
  while (length > 0) text.push_back(digits[--length]);
}

// The number ICU writes for the field `letter`; -1 for a letter this file does not write.
int32_t FieldNumber(char16_t letter, const std::tm& fields, int32_t year) {
  switch (letter) {
    case u'y':
      return year;
    case u'M':
      return fields.tm_mon + 1;
    case u'd':
      return fields.tm_mday;
    case u'H':
      return fields.tm_hour;
    case u'k':
      return fields.tm_hour == 0 ? 24 : fields.tm_hour;
    case u'h':
      return fields.tm_hour % 12 == 0 ? 12 : fields.tm_hour % 12;
    case u'K':
      return fields.tm_hour % 12;
    case u'm':
      return fields.tm_min;
    case u's':
      return fields.tm_sec;
    default:
      return -1;
  }
}

}  // namespace

TimeFormatIcu::TimeFormatIcu(std::unique_ptr<icu::DateFormat> format) : format_(std::move(format)) {
  const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format_.get());
  if (simple == nullptr || simple->getCalendar() == nullptr ||
      std::strcmp(simple->getCalendar()->getType(), "gregorian") != 0) {
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  if (simple->getContext(UDISPCTX_TYPE_CAPITALIZATION, status) != UDISPCTX_CAPITALIZATION_NONE || U_FAILURE(status)) {
    return;
  }
  const icu::NumberFormat* numbers = simple->getNumberFormat();
  if (!WritesPlainDigits(numbers)) return;
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  // As ICU reads a pattern: ASCII letters outside quotes are fields, a run of one letter one
  // field; "''" is a quote, inside quotes or not.
  std::vector<Piece> pieces;
  const auto literal = [&pieces](char16_t unit) {
    if (pieces.empty() || pieces.back().letter != 0) pieces.push_back({0, 0, {}, {}});
    pieces.back().text.push_back(unit);
  };
  bool quoting = false;
  for (int32_t at = 0; at < pattern.length(); ++at) {
    const char16_t unit = pattern[at];
    if (unit == u'\'') {
      if (at + 1 < pattern.length() && pattern[at + 1] == u'\'') {
        literal(unit);
        ++at;
      } else {
        quoting = !quoting;
      }
      continue;
    }
    const bool is_letter = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
    if (quoting || !is_letter) {
      literal(unit);
      continue;
    }
    int32_t count = 1;
    while (at + 1 < pattern.length() && pattern[at + 1] == unit) {
      ++count;
      ++at;
    }
    if (unit == u'a' && count == 1) {
      int32_t markers = 0;
      const icu::DateFormatSymbols* symbols = simple->getDateFormatSymbols();
      const icu::UnicodeString* texts = symbols == nullptr ? nullptr : symbols->getAmPmStrings(markers);
      if (texts == nullptr || markers < 2) return;
      pieces.push_back({unit, count, String(texts[0].getBuffer(), static_cast<size_t>(texts[0].length())),
                        String(texts[1].getBuffer(), static_cast<size_t>(texts[1].length()))});
      continue;
    }
    if (!IsNumericField(unit, count) || simple->getNumberFormatForField(unit) != numbers) return;
    pieces.push_back({unit, count, {}, {}});
  }
  pieces_ = std::move(pieces);
}

bool TimeFormatIcu::FormatDirectly(const DateTime& value, String& text) const {
  if (pieces_.empty()) return false;
  const std::tm& fields = value.GetFields();
  const int64_t year = int64_t{fields.tm_year} + 1900;
  // Fields ICU would carry into others are left to it.
  if (year < 1601 || year > 9999 || fields.tm_mon < 0 || fields.tm_mon > 11 || fields.tm_mday < 1 ||
      fields.tm_mday > 31 || fields.tm_hour < 0 || fields.tm_hour > 23 || fields.tm_min < 0 || fields.tm_min > 59 ||
      fields.tm_sec < 0 || fields.tm_sec > 59) {
    return false;
  }
  if (value.GetKind() == DateTime::kLocal) {
    // The fields are the calendar's own when its zone has the C library's offset then: a local
    // time in a gap of that zone would be moved.
    if (!local_calendar_) return false;
    const int64_t local_seconds =
        DaysFromCivil(year, fields.tm_mon + 1, fields.tm_mday) * 86400 + fields.tm_hour * 3600 + fields.tm_min * 60 +
        fields.tm_sec;
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0;
    int32_t daylight = 0;
    local_calendar_->getTimeZone().getOffset(static_cast<UDate>(value.GetSeconds()) * 1000.0, false, raw, daylight,
                                             status);
    if (U_FAILURE(status) || int64_t{raw} + daylight != (local_seconds - value.GetSeconds()) * 1000) return false;
  }
  for (const Piece& piece : pieces_) {
    if (piece.letter == 0) {
      text.append(piece.text);
      continue;
    }
    if (piece.letter == u'a') {
      text.append(fields.tm_hour < 12 ? piece.text : piece.other);
      continue;
    }
    const int32_t number = FieldNumber(piece.letter, fields, static_cast<int32_t>(year));
    if (number < 0) return false;
    // Two letters of the year are its last two digits.
    AppendDigits(text, number, piece.count, piece.letter == u'y' && piece.count == 2 ? 2 : 10);
  }
  return true;
}

TimeFormatIcu::~TimeFormatIcu() = default;

uint32_t TimeFormatIcu::Format(const DateTime& value, String& text) {
  text.clear();
  if (!value.IsValid() || !format_) return 0;
  if (FormatDirectly(value, text)) return static_cast<uint32_t>(text.size());
  text.clear();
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
