// Time spans as hours, minutes and seconds.
//
//   TextFormat::CreateTimeSpanFormat()->Format(3723004, true);  // u"1:2:3.4"
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/string.h"

namespace TextFormat {

// No state; any thread.
class TimeSpanFormat {
 public:
  virtual ~TimeSpanFormat() = default;

  // Hours, ":", minutes, ":", seconds, and with `with_milliseconds` "." and the milliseconds,
  // each in decimal digits without padding.
  virtual Common::String Format(uint32_t milliseconds, bool with_milliseconds) = 0;
};

// Never null.
std::unique_ptr<TimeSpanFormat> CreateTimeSpanFormat();

}  // namespace TextFormat
