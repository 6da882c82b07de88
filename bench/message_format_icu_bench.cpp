// ICU's own message format on the message-format benchmark's data: the peer, in a translation
// unit of its own.
#include <benchmark/benchmark.h>
#include <unicode/fieldpos.h>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <ctime>

#include "bench/message_format_bench_data.h"

namespace MessageFormatBench {

// Run before a Peer is built: its constructor reads the default locale, and the date is formatted
// in the default zone.
void SetDefaults() {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("en_US"), status);
  // adoptDefault takes ownership of the new zone, so nothing here deletes it.
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(u"Europe/Berlin"));
  // The 1 overwrites a TZ already set; tzset then makes the C library take up the new value.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
}

namespace {

struct Peer {
  Peer() : format(icu::UnicodeString(kPattern), icu::Locale::getDefault(), status) {}
  // Declared before `format`, whose constructor writes its result here: members are initialized in
  // declaration order, so a later `status` would be reset after that.
  UErrorCode status = U_ZERO_ERROR;
  icu::MessageFormat format;
  // ICU dates count milliseconds, hence the factor: 1579097045 s becomes 1579097045000.
  const icu::Formattable arguments[3] = {icu::Formattable(kNumber),
                                         icu::Formattable(static_cast<UDate>(kSeconds) * 1000.0, icu::Formattable::kIsDate),
                                         icu::Formattable(icu::UnicodeString(kText))};

  // Appends to `text`, so callers pass an empty string to get one message alone.
  icu::UnicodeString& Format(icu::UnicodeString& text) {
    UErrorCode format_status = U_ZERO_ERROR;
    icu::FieldPosition no_field(icu::FieldPosition::DONT_CARE);
    return format.format(arguments, 3, text, no_field, format_status);
  }
};

void PeerFormats(benchmark::State& state) {
  SetDefaults();
  Peer peer;
  if (U_FAILURE(peer.status)) {
    state.SkipWithError("ICU cannot make the message format");
    return;
  }
  for (auto _ : state) {
    icu::UnicodeString text;
    peer.Format(text);
    benchmark::DoNotOptimize(text.getBuffer());
  }
  // Formatted once more outside the timing; the length counts UTF-16 units, 34 for "1,234.5 files
  // at 1/15/20 in backup".
  icu::UnicodeString text;
  state.counters["units"] = static_cast<double>(peer.Format(text).length());
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("MessageFormat/en_US/icu", PeerFormats)->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace

Common::String PeerText() {
  SetDefaults();
  Peer peer;
  icu::UnicodeString text;
  peer.Format(text);
  return Common::String(text.getBuffer(), static_cast<size_t>(text.length()));
}

}  // namespace MessageFormatBench
