// The "number" subformat: numbers in the default format, an ICU pattern, hexadecimal or plain.
#pragma once
#include <memory>

#include "text_format/number_format.h"
#include "text_format/subformat.h"

namespace TextFormat {

// Styles (field 3, blanks trimmed): "integer" formats with the ICU decimal pattern of field 4
// (quote characters left out), "hex" in upper-case hexadecimal (not for a double), "simple" in
// plain digits (a double with nine fraction digits), anything else in the default locale's
// number format. Other kinds write nothing. What cannot be done is reported; an unusable
// pattern, or one longer than 256 units, then gives the plain digits.
class NumberSubformat final : public Subformat {
 public:
  void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) override;

 private:
  std::unique_ptr<NumberFormat> numbers_;
};

}  // namespace TextFormat
