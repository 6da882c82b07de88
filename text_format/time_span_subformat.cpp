// Milliseconds of a number argument as hours:minutes:seconds.
#include "text_format/time_span_subformat.h"

#include <cstdint>

#include "core/common/safe_assert.h"

namespace TextFormat {
namespace {

constexpr double kSignedLimit = 9223372036854775808.0;  // 2^63

// Truncated toward zero; NaN and values outside the signed 64-bit range give 0 (whose low 32
// bits the processor's own conversion also gives), where a plain conversion is undefined.
int64_t Truncate(double value) {
  if (!(value >= -kSignedLimit && value < kSignedLimit)) return 0;
  return static_cast<int64_t>(value);
}

}  // namespace

void TimeSpanSubformat::Format(Common::String& output, const Argument& argument, const ArgumentFields&) {
  uint64_t bits = 0;
  switch (argument.Kind()) {
    case ArgumentKind::kDouble:
      bits = static_cast<uint64_t>(Truncate(argument.GetDouble()));
      break;
    case ArgumentKind::kSigned:
      bits = static_cast<uint64_t>(argument.GetSigned());
      break;
    case ArgumentKind::kUnsigned:
      bits = argument.GetUnsigned();
      break;
    case ArgumentKind::kText:
    case ArgumentKind::kDateTime:
    case ArgumentKind::kError:
    case ArgumentKind::kGuid:
      Common::SafeAssert("false", __FILE__, __LINE__);
      return;
  }
  if (!spans_) spans_ = CreateTimeSpanFormat();
  output.append(spans_->Format(static_cast<uint32_t>(bits), false));
}

}  // namespace TextFormat
