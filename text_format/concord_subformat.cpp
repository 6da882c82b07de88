// Plural forms from the plural rule, and the concord's cases.
#include "text_format/concord_subformat.h"

#include <cmath>

#include "core/common/icu_text_services.h"
#include "core/common/number_parsing.h"
#include "core/common/safe_assert.h"

namespace TextFormat {
namespace {

// Picks the case of a style whose limit equals the plural form of a number. Format computes the
// form first and stores it in form_, because the inherited FormatCases then calls ApplyCase, which
// compares each limit with it. Cases that do not match leave their text in remembered_, the
// fallback when no case writes anything.
constexpr int kThreeFormRule = 0;

// The range 5 to 20 is tested before the last digit, otherwise 11 would take form 0 and 12 form 1.
// For -121 the magnitude is 121, the rest 21 and the form 0. Negating as unsigned also covers the
// smallest int32_t.
uint32_t ThreeFormsOf(int32_t number) {
  const uint32_t magnitude = number < 0 ? uint32_t{0} - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  const uint32_t hundreds_rest = magnitude % 100;
  if (hundreds_rest >= 5 && hundreds_rest <= 20) return 2;
  const uint32_t tens_rest = hundreds_rest % 10;
  if (tens_rest == 1) return 0;
  if (tens_rest >= 2 && tens_rest <= 4) return 1;
  return 2;
}

}  // namespace

namespace Detail {

uint32_t PluralForm(int rule, const Argument& argument) {
  switch (argument.Kind()) {
    case ArgumentKind::kDouble: {
      const double value = argument.GetDouble();
      if (rule != kThreeFormRule) return value == 1.0 ? 0 : 1;
      // Outside the 32-bit range a truncation would be undefined: such a number is not whole.
      if (std::isnan(value) || value < -2147483648.0 || value >= 2147483648.0) return 1;
      const auto whole = static_cast<int32_t>(value);
      // Converting back reveals a fraction: 2.5 becomes 2, which differs, so the form is 1.
      if (static_cast<double>(whole) != value) return 1;
      return ThreeFormsOf(whole);
    }
    case ArgumentKind::kSigned:
    case ArgumentKind::kUnsigned: {
      const uint64_t bits = argument.Kind() == ArgumentKind::kSigned ? static_cast<uint64_t>(argument.GetSigned())
                                                                      : argument.GetUnsigned();
      // Only the value 1 takes form 0 here; a signed -1 has other bits and takes form 1.
      if (rule != kThreeFormRule) return bits == 1 ? 0 : 1;
      return ThreeFormsOf(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    }
    case ArgumentKind::kText:
    case ArgumentKind::kDateTime:
    case ArgumentKind::kError:
    case ArgumentKind::kGuid:
      Common::SafeAssert("false", __FILE__, __LINE__);
      return 0;
  }
  return 0;
}

}  // namespace Detail

void ConcordSubformat::Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) {
  form_ = Detail::PluralForm(Common::GetPluralRule(), argument);
  Common::String text;
  FormatCases(text, argument, fields[3]);
  output.append(text.empty() ? remembered_ : text);
}

void ConcordSubformat::ApplyCase(Common::String& output, const Argument&, const ChoiceCase& choice) {
  uint64_t limit = 0;
  if (Common::StringToUInt64(limit, choice.limit.c_str(), 10) && limit == form_) {
    output.append(choice.text);
    return;
  }
  // Each further mismatch overwrites the text, so the last one wins. With "0#plik|1#pliki" and
  // form 2, "pliki" is written.
  remembered_ = choice.text;
}

}  // namespace TextFormat
