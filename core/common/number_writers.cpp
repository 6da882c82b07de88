/*
 * Writes numbers as UTF-16 digits into a buffer the caller provides, without allocating or
 * checking its size. The public functions only choose a digit count or widen the value;
 * WriteDecimal and WriteHex do the work. Both finish in Terminate, so the returned length leaves
 * out the terminator in either format.
 */
#include "core/common/number_writers.h"

namespace Common {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

size_t Terminate(char16_t* buffer, size_t length, uint32_t flags) {
  if ((flags & kFormatTerminate) != 0) buffer[length] = 0;
  return length;
}

size_t WriteDecimal(char16_t* buffer, uint64_t value, uint32_t flags) {
  // 20 units suffice: the largest 64-bit value, 18446744073709551615, has 20 digits.
  char16_t reversed[20];
  size_t count = 0;
  // The body runs once even for 0, which yields "0". Digits come out lowest first, hence the
  // reversal below.
  do {
    reversed[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (size_t i = 0; i < count; ++i) buffer[i] = reversed[count - 1 - i];
  return Terminate(buffer, count, flags);
}

size_t WriteHex(char16_t* buffer, uint64_t value, int digit_count, uint32_t flags) {
  const bool upper = (flags & kFormatUpperCase) != 0;
  size_t length = 0;
  if ((flags & kFormatHexPrefix) != 0) {
    buffer[length++] = u'0';
    buffer[length++] = upper ? u'X' : u'x';
  } else if ((flags & kFormatHexSuffix) != 0) {
    // With both flags set the prefix already supplies the leading zero, so 0x1A2B in four digits
    // becomes "0x1A2Bh", and "01A2Bh" with the suffix alone.
    buffer[length++] = u'0';
  }
  // Starts at the highest digit: four digits use shifts 12, 8, 4 and 0.
  for (int shift = (digit_count - 1) * 4; shift >= 0; shift -= 4) {
    buffer[length++] = kHexDigits[(value >> shift) & 0xF];
  }
  if ((flags & kFormatHexSuffix) != 0) buffer[length++] = upper ? u'H' : u'h';
  return Terminate(buffer, length, flags);
}

}  // namespace

size_t FormatDecimal(char16_t* buffer, uint32_t value, uint32_t flags) { return WriteDecimal(buffer, value, flags); }

size_t FormatDecimal64(char16_t* buffer, uint64_t value, uint32_t flags) { return WriteDecimal(buffer, value, flags); }

size_t FormatHex16(char16_t* buffer, uint16_t value, uint32_t flags) { return WriteHex(buffer, value, 4, flags); }

size_t FormatHex(char16_t* buffer, uint32_t value, uint32_t flags) { return WriteHex(buffer, value, 8, flags); }

size_t FormatHex64(char16_t* buffer, uint64_t value, uint32_t flags) { return WriteHex(buffer, value, 16, flags); }

}  // namespace Common
