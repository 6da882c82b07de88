// Time spans as unpadded hours, minutes, seconds and milliseconds.
#include "text_format/time_span_format.h"

#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

// Splits a 32-bit millisecond count into units by division and remainder and joins them in one
// string; hours are the top unit and run past 24, so the largest input, 4294967295, gives
// 1193:2:47.295.
constexpr uint32_t kHour = 3600000;
constexpr uint32_t kMinute = 60000;
constexpr uint32_t kSecond = 1000;

class TimeSpanFormatImpl final : public TimeSpanFormat {
 public:
  Common::String Format(uint32_t milliseconds, bool with_milliseconds) override {
    Common::String text = Detail::UInt64ToDecimal(milliseconds / kHour);
    text.push_back(u':');
    text.append(Detail::UInt64ToDecimal(milliseconds % kHour / kMinute));
    text.push_back(u':');
    // Taking the remainder by a minute drops hours too, as an hour is 60 whole minutes: 3723004
    // leaves 3004, so 3 seconds.
    text.append(Detail::UInt64ToDecimal(milliseconds % kMinute / kSecond));
    if (with_milliseconds) {
      text.push_back(u'.');
      text.append(Detail::UInt64ToDecimal(milliseconds % kSecond));
    }
    return text;
  }
};

}  // namespace

std::unique_ptr<TimeSpanFormat> CreateTimeSpanFormat() { return std::make_unique<TimeSpanFormatImpl>(); }

}  // namespace TextFormat
