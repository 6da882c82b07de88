// Byte sizes as text in bytes, kilobytes, megabytes, gigabytes or terabytes, and back.
//
//   auto sizes = TextFormat::CreateSizeFormat();
//   sizes->Format(1536);  // u"1.5 KB" in en_US
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/string.h"

namespace TextFormat {

// The number of size units: 0 bytes, 1 kilobytes, 2 megabytes, 3 gigabytes, 4 terabytes, each
// 1024 times the one before.
inline constexpr uint32_t SU_SIZE = 5;

// Numbers go through the formatter's own number format (ICU's default locale when it was
// made); unit names are the module's localized texts. One formatter belongs to one thread at
// a time: every format call changes its number format's fraction digits.
//
// A unit of SU_SIZE or more is reported; it then has the divisor 1 and the empty name.
class SizeFormat {
 public:
  virtual ~SizeFormat() = default;

  virtual double GetDivisor(uint32_t unit) = 0;
  // The localized name, with its leading blank; empty when no text bundle is loaded.
  virtual Common::String GetUnitName(uint32_t unit) = 0;
  // The first of units 0 to 3 that shows `size` as at most 999; 4 otherwise.
  virtual uint32_t PickUnit(double size) = 0;
  // Fraction digits for a shown value: 0 from 1000 on, 1 from 100, 2 from 10, else 3.
  virtual int32_t PickFractionDigits(double value) = 0;

  // The number in the unit picked for `size`, immediately followed by the unit's name.
  virtual Common::String Format(double size) = 0;
  virtual Common::String FormatInUnit(uint32_t unit, double size) = 0;
  // The same with at most `digits` fraction digits.
  virtual Common::String Format(int32_t digits, double size) = 0;
  virtual Common::String FormatInUnit(uint32_t unit, int32_t digits, double size) = 0;

  // Reads a number and an optional unit name after blanks (any case) from the start of `text`
  // into `size` in bytes; returns the units read: 0 without a number, the end of the number
  // when no name follows it.
  virtual uint32_t Parse(const Common::String& text, double& size) = 0;
  // Reads a number from the start of `text` as a count of `unit`; returns the units read.
  virtual uint32_t ParseInUnit(const Common::String& text, double& size, uint32_t unit) = 0;
};

// A formatter with its own number format. Never null.
std::unique_ptr<SizeFormat> CreateSizeFormat();

}  // namespace TextFormat
