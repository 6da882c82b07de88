// Numbers as text in ICU's default locale, and back.
//
//   auto numbers = TextFormat::CreateNumberFormat();
//   numbers->Format(1234.5);  // u"1,234.5" in en_US
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/string.h"

namespace TextFormat {

// One formatter belongs to one thread at a time. A formatter whose ICU format could not be
// made formats every number as the empty text and parses nothing.
class NumberFormat {
 public:
  virtual ~NumberFormat() = default;

  virtual Common::String Format(double value) = 0;
  virtual Common::String Format(int64_t value) = 0;
  // Values of 2^63 or more are reported and written as plain digits, without grouping.
  virtual Common::String Format(uint64_t value) = 0;
  // Reads a number from the start of `text` (up to its first NUL) into `value` and returns the
  // number of units read; 0, and `value` unchanged, when there is none.
  virtual uint32_t Parse(const Common::String& text, double& value) = 0;
  // Kept for every later Format.
  virtual void SetMaximumFractionDigits(int32_t digits) = 0;
};

// A formatter for ICU's default locale as it is now. Never null.
std::unique_ptr<NumberFormat> CreateNumberFormat();

}  // namespace TextFormat
