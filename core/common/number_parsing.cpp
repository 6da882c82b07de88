/*
 * Turns UTF-16 text into unsigned numbers in two ways. For base 10 the 64-bit reader first looks
 * for a closing 'h' that settles the radix, then checks and gathers digits in one loop whose flags
 * record what has passed. The 16-bit reader narrows its text and leaves the parsing to the C
 * library, so it has no failure result.
 */
#include "core/common/number_parsing.h"

#include <cstdlib>
#include <limits>
#include <memory>

#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

constexpr char16_t kBlank = u' ';

// The value of a digit unit (0-35), or -1 for any other unit.
int DigitValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'A' && unit <= u'Z') return unit - u'A' + 10;
  if (unit >= u'a' && unit <= u'z') return unit - u'a' + 10;
  return -1;
}

bool IsHexSuffix(char16_t unit) { return unit == u'h' || unit == u'H'; }
bool IsHexPrefixLetter(char16_t unit) { return unit == u'x' || unit == u'X'; }

}  // namespace

bool StringToUInt64(uint64_t& value, const char16_t* text, uint8_t base) {
  value = 0;
  if (text == nullptr || *text == 0) return false;
  const bool special_forms = base == 10;
  uint64_t radix = base;
  if (special_forms) {
    // The suffix must be known before the first digit is weighed: with radix 10 the F of "1Fh"
    // would be refused.
    const char16_t* last_non_blank = nullptr;
    for (const char16_t* unit = text; *unit != 0; ++unit) {
      if (*unit != kBlank) last_non_blank = unit;
    }
    if (last_non_blank != nullptr && IsHexSuffix(*last_non_blank)) radix = 16;
  }
  const char16_t* unit = text;
  while (*unit == kBlank) ++unit;
  if (*unit == 0) return false;

  bool blank_seen = false;
  bool suffix_seen = false;
  bool prefix_seen = false;
  size_t digit_count = 0;  // since the prefix, when there is one
  for (; *unit != 0; ++unit) {
    const char16_t current = *unit;
    if (current == kBlank) {
      blank_seen = true;
      continue;
    }
    if (blank_seen || suffix_seen) return false;
    if (current <= u'/') return false;
    if (special_forms && IsHexSuffix(current)) {
      if (prefix_seen) return false;
      suffix_seen = true;
      continue;
    }
    // Only zeros may precede the letter: "00x1F" gives 31, "1x2" fails at the digit check.
    // Restarting the count makes a bare "0x" fail.
    if (special_forms && IsHexPrefixLetter(current) && digit_count > 0 && value == 0 && !prefix_seen) {
      prefix_seen = true;
      radix = 16;
      digit_count = 0;
      continue;
    }
    const int digit = DigitValue(current);
    if (digit < 0 || static_cast<uint64_t>(digit) >= radix) return false;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // Tests before multiplying, since the product could wrap. In base 10, 1844674407370955161 may
    // still take a 5 but not a 6. Base 0 never divides here, as the line above refuses every
    // digit.
    if (value > (kMax - static_cast<uint64_t>(digit)) / radix) return false;
    value = value * radix + static_cast<uint64_t>(digit);
    ++digit_count;
  }
  return digit_count > 0;
}

uint16_t StringToUInt16(const String& text) {
  const std::unique_ptr<char[]> narrow = NarrowCopy(text.data(), text.size());
  return static_cast<uint16_t>(std::strtoull(narrow.get(), nullptr, 10));
}

}  // namespace Common
