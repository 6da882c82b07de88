// Localized text of a point in time, and back.
//
//   auto format = Common::CreateTimeFormat(0, 2);  // short date, medium time
//   Common::String text;
//   format->Format(Common::DateTime::NowLocal(), text);
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/string.h"
#include "core/common/time/datetime.h"

namespace Common {

// One formatter belongs to one thread at a time.
class TimeFormat {
 public:
  // Replaces `text` with the text of `value` and returns its length in UTF-16 units; an
  // invalid value, or one the formatter cannot handle, gives the empty text and 0.
  virtual uint32_t Format(const DateTime& value, String& text) = 0;
  // Reads `text` (up to its first NUL) into `value` as local time, nanoseconds 0. Returns 0,
  // or -1 when the text cannot be read or gives an invalid value; `value` is then invalid
  // and of kind local.
  virtual int32_t Parse(const String& text, DateTime& value) = 0;
  virtual ~TimeFormat() = default;
};

// A formatter in ICU's default locale. `style`: 0 short, 1 medium, 2 long, 3 full, any other
// value short. `kind`: 0 date only, 1 time only, any other value date in `style` and time in
// the medium style. Never null.
std::unique_ptr<TimeFormat> CreateTimeFormat(int32_t style, int32_t kind);

}  // namespace Common
