// The message formatter on one pattern with a number, a short date and a text (en_US), beside
// ICU's own message format of the same pattern (bench/message_format_icu_bench.cpp).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/message_format_bench_data.h"
#include "text_format/argument.h"
#include "text_format/message_format.h"

namespace {

void OursFormats(benchmark::State& state) {
  MessageFormatBench::SetDefaults();
  const TextFormat::Argument arguments[] = {
      TextFormat::Argument(MessageFormatBench::kNumber),
      TextFormat::Argument(Common::DateTime(Common::DateTime::kLocal, MessageFormatBench::kSeconds, 0)),
      TextFormat::Argument(MessageFormatBench::kText)};
  const Common::String pattern = MessageFormatBench::kPattern;
  const auto formatter = TextFormat::CreateMessageFormat();
  // Both sides must write the same text; checked once, outside the timing.
  const Common::String text = formatter->Format(pattern, arguments, 3);
  if (text != MessageFormatBench::PeerText()) {
    state.SkipWithError("the formatter's text differs from ICU's");
    return;
  }
  for (auto _ : state) {
    Common::String formatted = formatter->Format(pattern, arguments, 3);
    benchmark::DoNotOptimize(formatted.data());
  }
  state.counters["units"] = static_cast<double>(text.size());
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("MessageFormat/en_US/lyx", OursFormats)->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
