// The "time_span" subformat: a number of milliseconds as hours, minutes and seconds.
#pragma once
#include <memory>

#include "text_format/subformat.h"
#include "text_format/time_span_format.h"

namespace TextFormat {

// The low 32 bits of the number (a double first truncated toward zero; a NaN or one beyond
// 64 bits counts as 0) as hours:minutes:seconds. The style is not read; other kinds are
// reported and write nothing.
class TimeSpanSubformat final : public Subformat {
 public:
  void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) override;

 private:
  std::unique_ptr<TimeSpanFormat> spans_;
};

}  // namespace TextFormat
