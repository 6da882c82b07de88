// Byte sizes in five units through an own number format and the localized unit names.
#include "text_format/size_format.h"

#include <unicode/unistr.h>

#include <array>

#include "core/common/icu_text_services.h"
#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "text_format/number_format.h"

namespace TextFormat {
namespace {

// Turns a byte count into text by picking a unit, dividing by its size, choosing the fraction
// digits and joining the number with the unit's name; parsing goes the other way and multiplies.
// The constructor fills tables of divisors, thresholds and upper-case names that the other methods
// only read. What changes between calls is the number format's fraction digits, so they are set
// anew before each number is written.
constexpr double kUnitStep = 1024.0;
constexpr double kLargestShown = 999.0;

// The names are looked up once; later language changes do not reach them.
const std::array<const char16_t*, SU_SIZE>& UnitNames() {
  // Initialized at the first call, so the language in use at that moment decides the names.
  static const std::array<const char16_t*, SU_SIZE> names = {
      Common::LookupLocalizedText(Common::Texts::kTextFormatSizeBytes),
      Common::LookupLocalizedText(Common::Texts::kTextFormatSizeKilobytes),
      Common::LookupLocalizedText(Common::Texts::kTextFormatSizeMegabytes),
      Common::LookupLocalizedText(Common::Texts::kTextFormatSizeGigabytes),
      Common::LookupLocalizedText(Common::Texts::kTextFormatSizeTerabytes),
  };
  return names;
}

class SizeFormatImpl final : public SizeFormat {
 public:
  SizeFormatImpl() : numbers_(CreateNumberFormat()) {
    double divisor = 1.0;
    for (uint32_t unit = 0; unit < SU_SIZE; ++unit) {
      divisors_[unit] = divisor;
      // The threshold is in bytes, so PickUnit compares without dividing: for kilobytes it is 999
      // * 1024 = 1022976.
      thresholds_[unit] = kLargestShown * divisor;
      divisor *= kUnitStep;
      icu::UnicodeString name(GetUnitName(unit).c_str());
      // The displayed name starts with a blank. Parse skips blanks itself and compares in upper
      // case, so the name is stored trimmed and upper-cased.
      name.trim();
      Common::String parsing_name(name.getBuffer(), static_cast<size_t>(name.length()));
      Common::ToUpper(parsing_name);
      parsing_names_[unit] = std::move(parsing_name);
    }
  }

  double GetDivisor(uint32_t unit) override {
    if (!CheckUnit(unit)) return 1.0;
    return divisors_[unit];
  }

  Common::String GetUnitName(uint32_t unit) override {
    if (!CheckUnit(unit)) return {};
    const char16_t* name = UnitNames()[unit];
    return name != nullptr ? Common::String(name) : Common::String();
  }

  uint32_t PickUnit(double size) override {
    // Stops before the last unit, which takes whatever is left. NaN fails every comparison and
    // ends there too.
    for (uint32_t unit = 0; unit + 1 < SU_SIZE; ++unit) {
      if (thresholds_[unit] >= size) return unit;
    }
    return SU_SIZE - 1;
  }

  int32_t PickFractionDigits(double value) override {
    // A picked unit below terabytes shows at most 999, so this case is reached with terabytes or
    // with a unit fixed by the caller.
    if (value >= 1000) return 0;
    if (value >= 100) return 1;
    if (value >= 10) return 2;
    return 3;
  }

  Common::String Format(double size) override { return FormatInUnit(PickUnit(size), size); }

  Common::String FormatInUnit(uint32_t unit, double size) override {
    const double value = size / GetDivisor(unit);
    return FormatValue(unit, PickFractionDigits(value), value);
  }

  Common::String Format(int32_t digits, double size) override { return FormatInUnit(PickUnit(size), digits, size); }

  Common::String FormatInUnit(uint32_t unit, int32_t digits, double size) override {
    return FormatValue(unit, digits, size / GetDivisor(unit));
  }

  uint32_t Parse(const Common::String& text, double& size) override {
    // Writes the bare number into `size`; it stays so when no unit name follows.
    const uint32_t read = numbers_->Parse(text, size);
    if (read == 0) return 0;
    // Copied up to the first NUL, where the number format stops reading too.
    Common::String upper(text.c_str());
    Common::ToUpper(upper);
    size_t position = read;
    while (position < upper.size() && upper[position] == u' ') ++position;
    // Upper-casing may change the length; a number that reaches past the end has no name.
    if (position > upper.size()) return read;
    // The first name that matches wins. For "1.5 KB" the number ends at 3 and the name starts at
    // 4; kilobytes match, `size` becomes 1536 and the result is 6.
    for (uint32_t unit = 0; unit < SU_SIZE; ++unit) {
      const Common::String& name = parsing_names_[unit];
      if (upper.compare(position, name.size(), name) == 0) {
        size *= divisors_[unit];
        return static_cast<uint32_t>(position + name.size());
      }
    }
    // Blanks skipped in search of a name are not counted.
    return read;
  }

  uint32_t ParseInUnit(const Common::String& text, double& size, uint32_t unit) override {
    const uint32_t read = numbers_->Parse(text, size);
    // Without a number `size` keeps the caller's value.
    if (read != 0) size *= GetDivisor(unit);
    return read;
  }

 private:
  // True for a unit below SU_SIZE; reports any other.
  static bool CheckUnit(uint32_t unit) {
    if (unit < SU_SIZE) return true;
    Common::SafeAssert("unit < SU_SIZE", __FILE__, __LINE__);
    return false;
  }

  // The number in `value`'s text, then the unit's name (none for a unit out of range, which
  // has been reported already).
  Common::String FormatValue(uint32_t unit, int32_t digits, double value) {
    // The digits of the previous call would otherwise still apply, as the number format keeps
    // them.
    numbers_->SetMaximumFractionDigits(digits);
    Common::String text = numbers_->Format(value);
    if (unit < SU_SIZE) text.append(GetUnitName(unit));
    return text;
  }

  std::unique_ptr<NumberFormat> numbers_;
  std::array<double, SU_SIZE> divisors_{};
  std::array<double, SU_SIZE> thresholds_{};
  std::array<Common::String, SU_SIZE> parsing_names_;
};

}  // namespace

std::unique_ptr<SizeFormat> CreateSizeFormat() { return std::make_unique<SizeFormatImpl>(); }

}  // namespace TextFormat
