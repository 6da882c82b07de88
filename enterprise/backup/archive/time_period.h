// A period as a kind and an amount, for ages, retry intervals and time frames.
#pragma once
#include <cstdint>

namespace Common {

struct TimePeriod {
  uint32_t PeriodType = 0;
  uint32_t Value = 0;
  bool operator==(const TimePeriod&) const = default;
};

}  // namespace Common
