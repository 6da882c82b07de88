// ICU's default locale and zone and the C library's TZ set for a while, then put back.
#pragma once
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>
#include <optional>
#include <string>

namespace TestSupport {

// Sets ICU's default locale and zone and TZ (then tzset) at construction and restores the
// previous ones at destruction, so other tests of the process see what they saw before.
class ScopedIcuDefaults {
 public:
  ScopedIcuDefaults(const char* locale, const char* zone);
  ~ScopedIcuDefaults();
  ScopedIcuDefaults(const ScopedIcuDefaults&) = delete;
  ScopedIcuDefaults& operator=(const ScopedIcuDefaults&) = delete;

  // Changes the locale only; the destructor still restores the first saved one.
  static void SetLocale(const char* locale);

 private:
  icu::Locale saved_locale_;
  std::unique_ptr<icu::TimeZone> saved_zone_;
  std::optional<std::string> saved_tz_;
};

}  // namespace TestSupport
