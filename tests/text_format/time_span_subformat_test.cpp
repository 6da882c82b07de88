// The "time_span" type: milliseconds of each number kind as hours:minutes:seconds.
#include "text_format/time_span_subformat.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using TimeSpanSubformatTest = FormatCaseTest;

// Only the low 32 bits of the number count, read as unsigned: 2^32 + 1000 leaves 1000, or 0:0:1,
// and -1 becomes 4294967295, or 1193:2:47. Doubles lose their fraction first, so -1.5 acts as -1.
// NaN and doubles outside the 64-bit range have no defined integer conversion in C++, and the rows
// fix their result at zero.
TEST_F(TimeSpanSubformatTest, LowBitsOfTheNumber) {
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"double truncated", u"{0,time_span}", {D(61500.9)}, u"0:1:1", 0},
          {"negative double toward zero", u"{0,time_span}", {D(-1.5)}, u"1193:2:47", 0},
          {"signed", u"{0,time_span,any style}", {I(3723004)}, u"1:2:3", 0},
          {"signed -1", u"{0,time_span}", {I(-1)}, u"1193:2:47", 0},
          {"unsigned low bits", u"{0,time_span}", {U((uint64_t{1} << 32) + 1000)}, u"0:0:1", 0},
          {"double beyond 64 bits", u"{0,time_span}", {D(1e30)}, u"0:0:0", 0},
          {"double below 64 bits", u"{0,time_span}", {D(-1e30)}, u"0:0:0", 0},
          {"NaN", u"{0,time_span}", {D(std::numeric_limits<double>::quiet_NaN())}, u"0:0:0", 0},
          {"text", u"[{0,time_span}]", {T(u"1")}, u"[]", 1},
      }));
}

}  // namespace
}  // namespace TextFormatTest
