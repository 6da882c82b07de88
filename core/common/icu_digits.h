// Whether an ICU number format writes the ASCII digits, for the code that writes ICU's plain
// formats itself.
#pragma once
#include <unicode/dcfmtsym.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace Common::Detail {

// True when `symbols` names the ASCII digits 0 to 9; false for null.
inline bool HasAsciiDigits(const icu::DecimalFormatSymbols* symbols) {
  if (symbols == nullptr) return false;
  for (int32_t digit = 0; digit <= 9; ++digit) {
    // The digit symbols from one up follow each other.
    const auto key = digit == 0 ? icu::DecimalFormatSymbols::kZeroDigitSymbol
                                : static_cast<icu::DecimalFormatSymbols::ENumberFormatSymbol>(
                                      icu::DecimalFormatSymbols::kOneDigitSymbol + digit - 1);
    const icu::UnicodeString symbol = symbols->getSymbol(key);
    if (symbol.length() != 1 || symbol[0] != u'0' + digit) return false;
  }
  return true;
}

}  // namespace Common::Detail
