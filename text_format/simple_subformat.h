// The subformat of arguments written without a type: each kind in its default text.
#pragma once
#include <memory>

#include "core/common/time/time_format.h"
#include "text_format/error_format.h"
#include "text_format/guid_format.h"
#include "text_format/number_format.h"
#include "text_format/subformat.h"

namespace TextFormat {

// Numbers in the default locale's number format, texts as they are, dates in the short date
// and medium time style, errors as their chain text, GUIDs without braces. The fields are not
// read. Each formatter is made at its first use and kept.
class SimpleSubformat final : public Subformat {
 public:
  void Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) override;

 private:
  std::unique_ptr<NumberFormat> numbers_;
  std::unique_ptr<Common::TimeFormat> times_;
  std::unique_ptr<ErrorFormat> errors_;
  std::unique_ptr<GuidFormat> guids_;
};

}  // namespace TextFormat
