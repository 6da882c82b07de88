// The "date", "time" and "date_time" subformats: points in time in a chosen style.
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/time/time_format.h"
#include "text_format/subformat.h"

namespace TextFormat {

// Styles (field 3, blanks trimmed): "full", "long" and "short"; any other, also none, is
// reported and taken as "full". Only date-and-time arguments are written; others are
// reported. The time formatter is kept until a pattern asks for another style.
class TimeSubformat final : public Subformat {
 public:
  // `mode`: 0 date, 1 time, 2 date and time (the kinds of Common::CreateTimeFormat).
  explicit TimeSubformat(uint32_t mode) : mode_(mode) {}

  void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) override;

 private:
  uint32_t mode_;
  uint32_t style_ = 0;  // the style `times_` was made for
  std::unique_ptr<Common::TimeFormat> times_;
};

}  // namespace TextFormat
