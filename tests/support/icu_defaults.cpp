// ICU defaults and TZ for a scope.
#include "tests/support/icu_defaults.h"

#include <cstdlib>
#include <ctime>

namespace TestSupport {

ScopedIcuDefaults::ScopedIcuDefaults(const char* locale, const char* zone)
    : saved_locale_(icu::Locale::getDefault()), saved_zone_(icu::TimeZone::createDefault()) {
  // Copied before setenv below can invalidate the pointer. An unset TZ leaves saved_tz_ without a
  // value, which the destructor needs to tell it from an empty TZ.
  if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
  SetLocale(locale);
  // ICU takes ownership of the new zone here, as it does of the released saved zone in the
  // destructor.
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString(zone, -1, US_INV)));
  setenv("TZ", zone, 1);
  // The C library takes up the changed variable here.
  tzset();
}

ScopedIcuDefaults::~ScopedIcuDefaults() {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(saved_locale_, status);
  icu::TimeZone::adoptDefault(saved_zone_.release());
  if (saved_tz_) {
    setenv("TZ", saved_tz_->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

void ScopedIcuDefaults::SetLocale(const char* locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale(locale), status);
}

}  // namespace TestSupport
