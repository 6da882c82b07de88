// The name of one path component.
#include "enterprise/common/lyx/detail/path_component_name.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/common/number_parsing.h"
#include "enterprise/common/lyx/unit_path_text.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Detail {
namespace {

// How the one-pass scan treats an ASCII unit: kept as it is, a separator, or a unit that needs
// the general conversion (the NUL, which ends the text, and '&', which may begin an escape).
enum class UnitClass : uint8_t { kPlain, kSeparator, kOther };

constexpr std::array<UnitClass, 0x80> kUnitClasses = [] {
  std::array<UnitClass, 0x80> classes{};
  classes[0] = UnitClass::kOther;
  classes[u'&'] = UnitClass::kOther;
  classes[u'.'] = UnitClass::kSeparator;
  classes[u'^'] = UnitClass::kSeparator;
  return classes;
}();

constexpr UnitClass ClassOf(char16_t unit) { return unit < 0x80 ? kUnitClasses[unit] : UnitClass::kOther; }

constexpr uint64_t kLanes = 0x0001000100010001ull;
constexpr uint64_t kLaneHighBits = 0x8000800080008000ull;
constexpr uint64_t kLaneLowBits = 0x7fff7fff7fff7fffull;

// The high bit of each 16-bit lane of `units` that is not 0; lanes do not carry into each other.
constexpr uint64_t NonZeroLanes(uint64_t units) { return (((units & kLaneLowBits) + kLaneLowBits) | units) & kLaneHighBits; }
constexpr uint64_t ZeroLanes(uint64_t units) { return ~NonZeroLanes(units) & kLaneHighBits; }

// The high bit of each lane of the four units at `p` that is not plain ASCII: above 0x7f, the
// NUL, '&' or a separator.
uint64_t SpecialLanes(const char16_t* p) {
  uint64_t units;
  std::memcpy(&units, p, sizeof(units));
  return NonZeroLanes(units & 0xff80ff80ff80ff80ull) | ZeroLanes(units) | ZeroLanes(units ^ (u'&' * kLanes)) |
         ZeroLanes(units ^ (u'.' * kLanes)) | ZeroLanes(units ^ (u'^' * kLanes));
}

// The end of the first component of [begin, end) when it is plain ASCII without escapes, or
// null.
const char16_t* ScanAscii(const char16_t* begin, const char16_t* end) {
  const char16_t* p = begin;
  // A leading separator belongs to the component.
  if (p != end && Util::IsPathSeparator(*p)) ++p;
  while (p != end) {
    // Four units at a time jump to the first one that is not plain; the lanes of a word hold
    // the units in order on a little-endian machine only.
    if (std::endian::native == std::endian::little && end - p >= 4) {
      const uint64_t special = SpecialLanes(p);
      if (special == 0) {
        p += 4;
        continue;
      }
      p += std::countr_zero(special) / 16;
    }
    const UnitClass unit_class = ClassOf(*p);
    if (unit_class == UnitClass::kPlain) {
      ++p;
      continue;
    }
    if (unit_class == UnitClass::kOther) return nullptr;
    if (p + 1 == end || p[1] != *p) break;
    // A doubled separator belongs to the name.
    p += 2;
  }
  return p;
}

// Writes the UTF-8 form of [begin, end) to `out`, which holds at least 3 bytes a unit; stops
// at a 0 unit. Returns the number of bytes written.
size_t ConvertShort(const char16_t* begin, const char16_t* end, char* out) {
  char* const start = out;
  for (const char16_t* p = begin; p != end; ++p) {
    const char32_t unit = *p;
    if (unit == 0) break;
    if (unit < 0x80) {
      *out++ = static_cast<char>(unit);
      continue;
    }
    if (unit < 0x800) {
      *out++ = static_cast<char>(0xc0 | (unit >> 6));
      *out++ = static_cast<char>(0x80 | (unit & 0x3f));
      continue;
    }
    const bool high = unit >= 0xd800 && unit < 0xdc00;
    if (high && p + 1 != end && p[1] >= 0xdc00 && p[1] < 0xe000) {
      const char32_t code = 0x10000 + ((unit - 0xd800) << 10) + (static_cast<char32_t>(p[1]) - 0xdc00);
      ++p;
      *out++ = static_cast<char>(0xf0 | (code >> 18));
      *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
      *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      *out++ = static_cast<char>(0x80 | (code & 0x3f));
      continue;
    }
    // Other units of three bytes, lone surrogates included.
    *out++ = static_cast<char>(0xe0 | (unit >> 12));
    *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
    *out++ = static_cast<char>(0x80 | (unit & 0x3f));
  }
  return static_cast<size_t>(out - start);
}

}  // namespace

PathComponentName::PathComponentName(const char16_t* begin, const char16_t* end) {
  const char16_t* p = begin;
  while (p != end && ClassOf(*p) != UnitClass::kOther) ++p;
  if (p != end) {
    Convert(begin, end);
    return;
  }
  ascii_ = std::u16string_view(begin, static_cast<size_t>(end - begin));
  is_ascii_ = true;
}

PathComponentName::PathComponentName(const char16_t* begin, const char16_t* end, const char16_t*& component_end) {
  const char16_t* ascii_end = ScanAscii(begin, end);
  if (ascii_end == nullptr) {
    component_end = Util::FindComponentEnd(begin, end);
    Convert(begin, component_end);
    return;
  }
  component_end = ascii_end;
  ascii_ = std::u16string_view(begin, static_cast<size_t>(ascii_end - begin));
  is_ascii_ = true;
}

void PathComponentName::Convert(const char16_t* begin, const char16_t* end) {
  if (static_cast<size_t>(end - begin) <= kInlineUnits && std::find(begin, end, u'&') == end) {
    converted_ = std::string_view(inline_, ConvertShort(begin, end, inline_));
    return;
  }
  Common::String units(begin, end);
  Util::UnescapePathName(units);
  heap_.emplace();
  Common::Utf16ToUtf8(*heap_, units.data(), units.size());
  converted_ = *heap_;
}

int PathComponentName::CompareTo(const char* text) const noexcept {
  if (!is_ascii_) return CompareNameText(text, converted_);
  for (const char16_t unit : ascii_) {
    // An ASCII unit is its own UTF-8 byte.
    const auto byte = static_cast<unsigned char>(*text);
    if (byte != unit) return byte < unit ? -1 : 1;
    ++text;
  }
  return *text == 0 ? 0 : 1;
}

std::string PathComponentName::Utf8() const {
  if (!is_ascii_) return std::string(converted_);
  return std::string(ascii_.begin(), ascii_.end());
}

StaticName PathComponentName::ToStaticName() const {
  if (!is_ascii_) return StaticName::Owning(converted_);
  return StaticName::Owning(Utf8());
}

bool PathComponentName::ToIndex(uint64_t& index) const {
  index = 0;
  if (is_ascii_) {
    // Up to 19 decimal digits and nothing else read the same without the general reader.
    if (!ascii_.empty() && ascii_.size() <= 19 &&
        std::all_of(ascii_.begin(), ascii_.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      for (const char16_t c : ascii_) index = index * 10 + static_cast<uint64_t>(c - u'0');
      return true;
    }
    return Common::StringToUInt64(index, Common::String(ascii_).c_str(), 10);
  }
  // Only ASCII forms a number; a converted text holding other bytes is none.
  for (const char c : converted_) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return Common::StringToUInt64(index, Common::MakeU16String(std::string(converted_).c_str()).c_str(), 10);
}

}  // namespace Lyx::Detail
