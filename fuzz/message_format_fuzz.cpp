// Fuzzes the message formatter with the input as a UTF-8 pattern and one argument of each
// kind: nothing is thrown or faults, two fresh formatters agree in text and reports, and the
// text stays within its bound.
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/common/safe_assert.h"
#include "fuzz/message_format_property.h"

namespace {

std::string g_reports;

void CollectReport(uint32_t, uint32_t, uint32_t, const char* text) { g_reports.append(text).push_back('\n'); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Reports go to the collector only: no log lines, no stack traces.
  setenv("BRIMTEL_SAFE_ASSERT", "event", 1);
  Common::SetSafeAssertEventSink(&CollectReport);
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("en_US"), status);
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(u"Europe/Berlin"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_reports.clear();
  std::string why;
  try {
    if (MessageFormatFuzz::FormattersAgree(data, size, [] { return g_reports; }, why)) return 0;
  } catch (...) {
    why = "an exception came out of Format";
  }
  std::fprintf(stderr, "message format: %s\n", why.c_str());
  std::abort();
}
