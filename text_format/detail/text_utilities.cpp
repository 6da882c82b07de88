// Text helpers shared by the formatters and subformats.
#include "text_format/detail/text_utilities.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/common/number_parsing.h"
#include "core/common/number_writers.h"

namespace TextFormat::Detail {
namespace {

// Converts between numbers and UTF-16 text and trims, pads and widens text for the subformats.
// Numbers are rendered into fixed stack buffers and copied out. Signed values are split into a
// sign and an unsigned magnitude, so the signed writers reuse the unsigned ones. Both integer
// parsers go through ParseSigned and differ only in the largest magnitude they pass.
constexpr size_t kFixedTextBuffer = 100;  // 99 characters and the NUL

uint64_t Magnitude(int64_t value) {
  // Negating in unsigned arithmetic also covers the smallest value.
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// Drops leading '0' digits of `digits[0, count)`, keeping at least one.
Common::String WithoutLeadingZeros(const char16_t* digits, size_t count) {
  // The loop stops before the last digit, so "0000001F" becomes "1F" and a zero keeps one "0".
  size_t first = 0;
  while (first + 1 < count && digits[first] == u'0') ++first;
  return Common::String(digits + first, count - first);
}

// Reads "-"? and an unsigned number; the magnitude must not exceed `limit`.
bool ParseSigned(const Common::String& text, uint64_t limit, int64_t& value) {
  const char16_t* units = text.c_str();
  // c_str() ends in a NUL, so the first unit can be read even when the text is empty.
  const bool negative = units[0] == u'-';
  if (negative) ++units;
  uint64_t magnitude = 0;
  // The limit is checked before the cast, so neither the cast nor the negation can overflow. The
  // range is symmetric: "-2147483648" is refused by ParseInt32, as its magnitude exceeds
  // 2147483647.
  if (!Common::StringToUInt64(magnitude, units, 10) || magnitude > limit) return false;
  const int64_t positive = static_cast<int64_t>(magnitude);
  value = negative ? -positive : positive;
  return true;
}

}  // namespace

void TrimBlanks(Common::String& text) {
  // The end is searched first, which also finds a text of blanks only. Past that test a non-blank
  // unit exists, so the second search cannot return npos.
  const size_t last = text.find_last_not_of(u' ');
  if (last == Common::String::npos) {
    text.clear();
    return;
  }
  text.erase(last + 1);
  text.erase(0, text.find_first_not_of(u' '));
}

void PadWithBlanks(Common::String& text, size_t length) {
  if (text.size() < length) text.append(length - text.size(), u' ');
}

bool IsNumberArgument(const Argument& argument) {
  const ArgumentKind kind = argument.Kind();
  return kind == ArgumentKind::kDouble || kind == ArgumentKind::kSigned || kind == ArgumentKind::kUnsigned;
}

bool IsTextArgument(const Argument& argument) { return argument.Kind() == ArgumentKind::kText; }

Common::String UInt64ToDecimal(uint64_t value) {
  // The largest value, 18446744073709551615, has 20 digits; the last unit is for the NUL.
  char16_t buffer[21];
  const size_t count = Common::FormatDecimal64(buffer, value, Common::kFormatTerminate);
  return Common::String(buffer, count);
}

Common::String Int64ToDecimal(int64_t value) {
  Common::String text = value < 0 ? u"-" : u"";
  return text.append(UInt64ToDecimal(Magnitude(value)));
}

Common::String UInt32ToHex(uint32_t value) {
  char16_t buffer[12];
  const size_t count = Common::FormatHex(buffer, value, Common::kFormatTerminate);
  return WithoutLeadingZeros(buffer, count);
}

Common::String UInt64ToHex(uint64_t value) {
  char16_t buffer[20];
  const size_t count = Common::FormatHex64(buffer, value, Common::kFormatTerminate);
  return WithoutLeadingZeros(buffer, count);
}

// The magnitude is written, not the two's complement bits: -255 gives "-FF".
Common::String Int64ToHex(int64_t value) {
  Common::String text = value < 0 ? u"-" : u"";
  return text.append(UInt64ToHex(Magnitude(value)));
}

Common::String DoubleToFixedText(double value) {
  char buffer[kFixedTextBuffer];
  const int written = std::snprintf(buffer, sizeof buffer, "%.9f", value);
  if (written < 0) return {};
  // snprintf returns the full length even when it cuts the text. For 1e300 that is 311, and using
  // it unchecked would read past the buffer.
  const size_t count = std::min(static_cast<size_t>(written), kFixedTextBuffer - 1);
  return Common::String(buffer, buffer + count);
}

bool ParseInt32(const Common::String& text, int32_t& value) {
  int64_t read = 0;
  if (!ParseSigned(text, std::numeric_limits<int32_t>::max(), read)) return false;
  // The limit passed above keeps the value within 32 bits, so this cast loses nothing.
  value = static_cast<int32_t>(read);
  return true;
}

bool ParseInt64(const Common::String& text, int64_t& value) {
  return ParseSigned(text, std::numeric_limits<int64_t>::max(), value);
}

Common::String WidenBytes(const char* text) {
  Common::String wide;
  if (text == nullptr) return wide;
  // Going through unsigned char keeps bytes from 0x80 up from being sign-extended where char is
  // signed: 0xE9 becomes U+00E9, not U+FFE9.
  for (; *text != 0; ++text) wide.push_back(static_cast<unsigned char>(*text));
  return wide;
}

}  // namespace TextFormat::Detail
