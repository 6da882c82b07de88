// Time spans as unpadded hours, minutes, seconds and milliseconds.
#include "text_format/time_span_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace TextFormat {
namespace {

// Formats each count of milliseconds twice through one formatter object, without and with the
// milliseconds part, and compares both texts.
TEST(TimeSpanFormat, WritesUnpaddedPartsWithOrWithoutMilliseconds) {
  struct Case {
    uint32_t milliseconds;
    const char16_t* plain;
    const char16_t* with_milliseconds;
  };
  // 3723004 is 1 * 3600000 + 2 * 60000 + 3 * 1000 + 4. Hours are not wrapped at 24, so the largest
  // input gives 1193.
  const Case kCases[] = {
      {3723004, u"1:2:3", u"1:2:3.4"},
      {0, u"0:0:0", u"0:0:0.0"},
      {59999, u"0:0:59", u"0:0:59.999"},
      {UINT32_MAX, u"1193:2:47", u"1193:2:47.295"},
  };
  const std::unique_ptr<TimeSpanFormat> spans = CreateTimeSpanFormat();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.milliseconds);
    EXPECT_EQ(spans->Format(c.milliseconds, false), c.plain);
    EXPECT_EQ(spans->Format(c.milliseconds, true), c.with_milliseconds);
  }
}

}  // namespace
}  // namespace TextFormat
