// Numbers by style: the default format, an ICU decimal pattern, hexadecimal or plain digits.
#include "text_format/number_subformat.h"

#include <unicode/decimfmt.h>
#include <unicode/fieldpos.h>
#include <unicode/fmtable.h>
#include <unicode/unistr.h>

#include <limits>
#include <string>

#include "core/common/safe_assert.h"
#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

constexpr char16_t kQuote = u'\uF800';
// The longest pattern handed to ICU: its decimal format reads a pattern's literal text in time
// that grows with the square of its length, and no real number pattern comes near this.
constexpr size_t kMaxPatternLength = 256;

void Report(int line) { Common::SafeAssert("false", __FILE__, line); }

// The value as ICU takes it: the number itself, and an unsigned value beyond the signed range
// as its exact decimal digits.
bool ToFormattable(const Argument& argument, icu::Formattable& value) {
  switch (argument.Kind()) {
    case ArgumentKind::kDouble:
      value.setDouble(argument.GetDouble());
      return true;
    case ArgumentKind::kSigned:
      value.setInt64(argument.GetSigned());
      return true;
    case ArgumentKind::kUnsigned: {
      const uint64_t number = argument.GetUnsigned();
      if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        value.setInt64(static_cast<int64_t>(number));
        return true;
      }
      UErrorCode status = U_ZERO_ERROR;
      const std::string digits = std::to_string(number);
      value.setDecimalNumber(icu::StringPiece(digits.data(), static_cast<int32_t>(digits.size())), status);
      return U_SUCCESS(status);
    }
    case ArgumentKind::kText:
    case ArgumentKind::kDateTime:
    case ArgumentKind::kError:
    case ArgumentKind::kGuid:
      return false;
  }
  return false;
}

// Plain digits of a number argument.
Common::String PlainText(const Argument& argument) {
  switch (argument.Kind()) {
    case ArgumentKind::kDouble:
      return Detail::DoubleToFixedText(argument.GetDouble());
    case ArgumentKind::kSigned:
      return Detail::Int64ToDecimal(argument.GetSigned());
    case ArgumentKind::kUnsigned:
      return Detail::UInt64ToDecimal(argument.GetUnsigned());
    case ArgumentKind::kText:
    case ArgumentKind::kDateTime:
    case ArgumentKind::kError:
    case ArgumentKind::kGuid:
      break;
  }
  return {};
}

// The text through an ICU decimal format of `pattern`; the plain digits after a report when
// ICU cannot make the format.
Common::String FormatWithPattern(const Argument& argument, const Common::String& pattern) {
  // Quote characters keep commas in the field; ICU must not see them.
  icu::UnicodeString icu_pattern;
  for (const char16_t unit : pattern) {
    if (unit != kQuote) icu_pattern.append(unit);
  }
  if (static_cast<size_t>(icu_pattern.length()) > kMaxPatternLength) {
    Report(__LINE__);
    return PlainText(argument);
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormat format(icu_pattern, status);
  icu::Formattable value;
  if (U_FAILURE(status) || !ToFormattable(argument, value)) {
    Report(__LINE__);
    return PlainText(argument);
  }
  icu::UnicodeString text;
  icu::FieldPosition no_field(icu::FieldPosition::DONT_CARE);
  format.format(value, text, no_field, status);
  if (U_FAILURE(status)) {
    Report(__LINE__);
    return PlainText(argument);
  }
  return Common::String(text.getBuffer(), static_cast<size_t>(text.length()));
}

}  // namespace

void NumberSubformat::Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) {
  if (!Detail::IsNumberArgument(argument)) {
    Report(__LINE__);
    return;
  }
  Common::String style = fields[3];
  Detail::TrimBlanks(style);
  if (style == u"integer") {
    output.append(FormatWithPattern(argument, fields[4]));
    return;
  }
  if (style == u"hex") {
    switch (argument.Kind()) {
      case ArgumentKind::kSigned:
        output.append(Detail::Int64ToHex(argument.GetSigned()));
        return;
      case ArgumentKind::kUnsigned:
        output.append(Detail::UInt64ToHex(argument.GetUnsigned()));
        return;
      case ArgumentKind::kDouble:
      case ArgumentKind::kText:
      case ArgumentKind::kDateTime:
      case ArgumentKind::kError:
      case ArgumentKind::kGuid:
        Report(__LINE__);
        return;
    }
  }
  if (style == u"simple") {
    output.append(PlainText(argument));
    return;
  }
  if (!numbers_) numbers_ = CreateNumberFormat();
  switch (argument.Kind()) {
    case ArgumentKind::kDouble:
      output.append(numbers_->Format(argument.GetDouble()));
      return;
    case ArgumentKind::kSigned:
      output.append(numbers_->Format(argument.GetSigned()));
      return;
    case ArgumentKind::kUnsigned:
      output.append(numbers_->Format(argument.GetUnsigned()));
      return;
    case ArgumentKind::kText:
    case ArgumentKind::kDateTime:
    case ArgumentKind::kError:
    case ArgumentKind::kGuid:
      return;
  }
}

}  // namespace TextFormat
