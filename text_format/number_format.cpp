// Numbers as text through one ICU number format of the default locale.
#include "text_format/number_format.h"

#include <unicode/fmtable.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>
#include <unicode/unistr.h>

#include <limits>

#include "core/common/safe_assert.h"
#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

Common::String ToString(const icu::UnicodeString& text) {
  return Common::String(text.getBuffer(), static_cast<size_t>(text.length()));
}

class NumberFormatIcu final : public NumberFormat {
 public:
  NumberFormatIcu() {
    UErrorCode status = U_ZERO_ERROR;
    icu_format_.reset(icu::NumberFormat::createInstance(status));
    if (U_FAILURE(status)) {
      Common::SafeAssert("U_SUCCESS(status)", __FILE__, __LINE__);
      icu_format_.reset();
      return;
    }
    if (!icu_format_) Common::SafeAssert("IcuNumberFormat.get()", __FILE__, __LINE__);
  }

  Common::String Format(double value) override {
    if (!icu_format_) return {};
    icu::UnicodeString text;
    return ToString(icu_format_->format(value, text));
  }

  Common::String Format(int64_t value) override {
    if (!icu_format_) return {};
    icu::UnicodeString text;
    return ToString(icu_format_->format(value, text));
  }

  Common::String Format(uint64_t value) override {
    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return Format(static_cast<int64_t>(value));
    }
    Common::SafeAssert("false", __FILE__, __LINE__);
    return Detail::UInt64ToDecimal(value);
  }

  uint32_t Parse(const Common::String& text, double& value) override {
    if (!icu_format_) return 0;
    const icu::UnicodeString source(text.c_str());
    icu::Formattable result;
    icu::ParsePosition position(0);
    icu_format_->parse(source, result, position);
    if (position.getIndex() <= 0) return 0;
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
    if (icu_format_) icu_format_->setMaximumFractionDigits(digits);
  }

 private:
  std::unique_ptr<icu::NumberFormat> icu_format_;
};

}  // namespace

std::unique_ptr<NumberFormat> CreateNumberFormat() { return std::make_unique<NumberFormatIcu>(); }

}  // namespace TextFormat
