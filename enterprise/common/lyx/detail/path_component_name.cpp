// The name of one path component as UTF-8.
#include "enterprise/common/lyx/detail/path_component_name.h"

#include <algorithm>

#include "core/common/number_parsing.h"
#include "enterprise/common/lyx/unit_path_text.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Detail {
namespace {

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
  const size_t count = static_cast<size_t>(end - begin);
  const bool escaped = std::find(begin, end, u'&') != end;
  if (!escaped && count <= kInlineUnits) {
    text_ = std::string_view(inline_, ConvertShort(begin, end, inline_));
    return;
  }
  Common::String units(begin, end);
  if (escaped) Util::UnescapePathName(units);
  Common::Utf16ToUtf8(heap_, units.data(), units.size());
  text_ = heap_;
}

bool PathComponentName::ToIndex(uint64_t& index) const {
  index = 0;
  // Only ASCII can form a number, and no number needs more units than this.
  constexpr size_t kMaxUnits = 64;
  if (text_.size() >= kMaxUnits) {
    const Common::String units = Common::MakeU16String(std::string(text_).c_str());
    return Common::StringToUInt64(index, units.c_str(), 10);
  }
  char16_t units[kMaxUnits];
  size_t i = 0;
  for (const char c : text_) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    units[i++] = static_cast<char16_t>(c);
  }
  units[i] = 0;
  return Common::StringToUInt64(index, units, 10);
}

int CompareNameText(const char* text, std::string_view name) noexcept {
  for (const char c : name) {
    const auto a = static_cast<unsigned char>(*text);
    const auto b = static_cast<unsigned char>(c);
    // The NUL that ends `text` sorts before every byte of `name`.
    if (a != b) return a < b ? -1 : 1;
    ++text;
  }
  return *text == 0 ? 0 : 1;
}

}  // namespace Lyx::Detail
