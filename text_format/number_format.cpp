// Numbers as text through one ICU number format of the default locale.
#include "text_format/number_format.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "core/common/icu_digits.h"
#include "core/common/safe_assert.h"
#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

// Writes a number by one of two paths that give the same text. One goes through an ICU format for
// the default locale, the other assembles ASCII digits and the locale's separators directly. The
// constructor makes the ICU format and then turns the direct path on only if the format's settings
// are plain and a set of probe values come out identical on both paths. The double and signed
// Format try the direct path first and fall back to ICU when it declines a value. A change of the
// fraction digits has to reach both paths, so the limit is kept in the ICU format and in a member.
Common::String ToString(const icu::UnicodeString& text) {
  return Common::String(text.getBuffer(), static_cast<size_t>(text.length()));
}

// Whether `format` is the plain decimal format "#,##0.###" in ASCII digits, with groups of
// three and no other setting that changes a non-negative number's text.
bool IsPlainDecimal(const icu::NumberFormat& format) {
  // The pattern text does not show every setting, so the checks below go on after it matches.
  // Every check must pass, because the direct path knows nothing but groups of three, a point and
  // at most a given number of fraction digits.
  const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(&format);
  if (decimal == nullptr) return false;
  icu::UnicodeString pattern;
  // A locale with other group sizes fails here: "#,##,##0.###" would write 12,34,567 where the
  // direct path writes 1,234,567.
  if (decimal->toPattern(pattern) != icu::UnicodeString(u"#,##0.###")) return false;
  icu::UnicodeString affix;
  if (!decimal->getPositivePrefix(affix).isEmpty() || !decimal->getPositiveSuffix(affix).isEmpty()) return false;
  // A minimum of two grouping digits would leave 1234 ungrouped. The largest int64_t has 19
  // digits, so a limit of 20 integer digits or more cuts nothing off. With no minimum of fraction
  // digits, the direct path never has to pad with zeros.
  if (!decimal->isGroupingUsed() || decimal->getGroupingSize() != 3 ||
      (decimal->getSecondaryGroupingSize() > 0 && decimal->getSecondaryGroupingSize() != 3) ||
      decimal->getMinimumGroupingDigits() > 1 || decimal->getMinimumIntegerDigits() != 1 ||
      decimal->getMaximumIntegerDigits() < 20 || decimal->getMinimumFractionDigits() != 0 ||
      decimal->getMultiplier() != 1 || decimal->getMultiplierScale() != 0 || decimal->areSignificantDigitsUsed() ||
      decimal->isDecimalSeparatorAlwaysShown() || decimal->isScientificNotation() || decimal->isSignAlwaysShown() ||
      decimal->getRoundingMode() != icu::NumberFormat::kRoundHalfEven || decimal->getRoundingIncrement() != 0 ||
      decimal->getFormatWidth() > 0) {
    return false;
  }
  return Common::Detail::HasAsciiDigits(decimal->getDecimalFormatSymbols());
}

class NumberFormatIcu final : public NumberFormat {
 public:
  NumberFormatIcu() {
    UErrorCode status = U_ZERO_ERROR;
    icu_format_.reset(icu::NumberFormat::createInstance(status));
    // After a failure the pointer stays null, and the methods that use the format test it first.
    if (U_FAILURE(status)) {
      Common::SafeAssert("U_SUCCESS(status)", __FILE__, __LINE__);
      icu_format_.reset();
      return;
    }
    if (!icu_format_) {
      Common::SafeAssert("IcuNumberFormat.get()", __FILE__, __LINE__);
      return;
    }
    MakeDirect();
  }

  Common::String Format(double value) override {
    if (!icu_format_) return {};
    // FormatDirectly leaves this string empty when it returns false, so falling through to ICU
    // loses nothing.
    Common::String direct;
    if (FormatDirectly(value, direct)) return direct;
    icu::UnicodeString text;
    return ToString(icu_format_->format(value, text));
  }

  Common::String Format(int64_t value) override {
    if (!icu_format_) return {};
    Common::String direct;
    if (FormatDirectly(value, direct)) return direct;
    icu::UnicodeString text;
    return ToString(icu_format_->format(value, text));
  }

  Common::String Format(uint64_t value) override {
    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      // The cast selects the int64_t overload; without it this function would call itself. 2^63 -
      // 1 still goes this way, 2^63 is the first value that does not.
      return Format(static_cast<int64_t>(value));
    }
    Common::SafeAssert("false", __FILE__, __LINE__);
    return Detail::UInt64ToDecimal(value);
  }

  uint32_t Parse(const Common::String& text, double& value) override {
    if (!icu_format_) return 0;
    // Built from the C string, so the text ends at its first NUL.
    const icu::UnicodeString source(text.c_str());
    icu::Formattable result;
    icu::ParsePosition position(0);
    icu_format_->parse(source, result, position);
    // ICU leaves the index at 0 when no number starts the text, and `value` has not been touched
    // by then.
    if (position.getIndex() <= 0) return 0;
    // ICU chooses the type by the number it read, so a whole number can arrive as an integer. One
    // beyond 2^53 may be rounded on its way to double.
    switch (result.getType()) {
      case icu::Formattable::kLong:
        value = result.getLong();
        break;
      case icu::Formattable::kInt64:
        value = static_cast<double>(result.getInt64());
        break;
      case icu::Formattable::kDouble:
        value = result.getDouble();
        break;
      default:
        Common::SafeAssert("false", __FILE__, __LINE__);
        break;
    }
    return static_cast<uint32_t>(position.getIndex());
  }

  void SetMaximumFractionDigits(int32_t digits) override {
    if (!icu_format_) return;
    icu_format_->setMaximumFractionDigits(digits);
    // Read back instead of copied from `digits`, so that FormatDirectly compares against the limit
    // the ICU format really holds.
    fraction_digits_ = icu_format_->getMaximumFractionDigits();
  }

 private:
  // Values below this have at most 15 significant digits before the point.
  static constexpr double kDirectLimit = 1e15;

  // Non-negative numbers of the plain decimal format are written here, as ICU writes them: its
  // digits of a double are the shortest that read back as it, rounded to the fraction digits;
  // here only values that need no rounding are. The format's own text of a few values is
  // checked first.
  void MakeDirect() {
    // The dynamic_cast inside this check is what makes the static_cast on the next line valid.
    if (!IsPlainDecimal(*icu_format_)) return;
    const auto* decimal = static_cast<const icu::DecimalFormat*>(icu_format_.get());
    const icu::DecimalFormatSymbols* symbols = decimal->getDecimalFormatSymbols();
    const icu::UnicodeString point = symbols->getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
    const icu::UnicodeString group = symbols->getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
    point_ = ToString(point);
    group_ = ToString(group);
    fraction_digits_ = decimal->getMaximumFractionDigits();
    // Must be set before the probes: FormatDirectly declines everything while it is false. One
    // differing probe clears it again, and every number then goes through ICU.
    direct_ = true;
    // The probes cover zero, both sides of the first group separator, fractions, and the largest
    // whole number below kDirectLimit.
    for (const double probe : {0.0, 7.0, 999.0, 1000.0, 1234.5, 0.125, 1234567.25, 999999999999999.0}) {
      Common::String direct;
      icu::UnicodeString text;
      if (!FormatDirectly(probe, direct) || direct != ToString(icu_format_->format(probe, text))) {
        direct_ = false;
        return;
      }
    }
    for (const int64_t probe : {int64_t{0}, int64_t{1000}, int64_t{123456789}, std::numeric_limits<int64_t>::max()}) {
      Common::String direct;
      icu::UnicodeString text;
      if (!FormatDirectly(probe, direct) || direct != ToString(icu_format_->format(probe, text))) {
        direct_ = false;
        return;
      }
    }
  }

  // Appends the ASCII digits `digits[0, length)` of an integer part, grouped by three.
  void AppendGrouped(Common::String& text, const char* digits, size_t length) const {
    for (size_t at = 0; at < length; ++at) {
      // A separator goes before a digit when the digits left, this one included, are a multiple of
      // three. For "1234567" that is at 1 (6 left) and at 4 (3 left), giving 1,234,567. The test
      // for 0 keeps "123" from starting with one.
      if (at != 0 && (length - at) % 3 == 0) text.append(group_);
      text.push_back(static_cast<char16_t>(digits[at]));
    }
  }

  bool FormatDirectly(double value, Common::String& text) const {
    // `!(value >= 0)` also catches NaN, and the limit catches infinity. Negative zero passes
    // `value >= 0`, so only its sign bit sends it to ICU.
    if (!direct_ || !(value >= 0) || value >= kDirectLimit || std::signbit(value)) return false;
    char digits[32];
    // Without a precision this writes the shortest digits that read back as `value`. A tiny value
    // such as 1e-300 needs more than 32 characters in fixed form; the call then fails and ICU
    // formats it.
    const std::to_chars_result made = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (made.ec != std::errc()) return false;
    const size_t length = static_cast<size_t>(made.ptr - digits);
    size_t point = 0;
    while (point < length && digits[point] != '.') ++point;
    const size_t fraction = point < length ? length - point - 1 : 0;
    // More fraction digits than allowed would need rounding, which is left to ICU: with a limit of
    // 3, 0.125 is written here and 0.0625 is not. Nothing has been appended yet, so the caller's
    // text is still empty.
    if (fraction > static_cast<size_t>(std::max(fraction_digits_, 0))) return false;
    AppendGrouped(text, digits, point);
    if (fraction == 0) return true;
    text.append(point_);
    for (size_t at = point + 1; at < length; ++at) text.push_back(static_cast<char16_t>(digits[at]));
    return true;
  }

  bool FormatDirectly(int64_t value, Common::String& text) const {
    if (!direct_ || value < 0) return false;
    char digits[24];
    const std::to_chars_result made = std::to_chars(digits, digits + sizeof digits, value);
    if (made.ec != std::errc()) return false;
    AppendGrouped(text, digits, static_cast<size_t>(made.ptr - digits));
    return true;
  }

  std::unique_ptr<icu::NumberFormat> icu_format_;
  // Decided once in the constructor; later calls only read it.
  bool direct_ = false;
  int32_t fraction_digits_ = 0;
  // Strings, not single units, since ICU gives its separators as strings.
  Common::String point_;
  Common::String group_;
};

}  // namespace

std::unique_ptr<NumberFormat> CreateNumberFormat() { return std::make_unique<NumberFormatIcu>(); }

}  // namespace TextFormat
