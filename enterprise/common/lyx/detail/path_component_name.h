// The name of one path component as UTF-8, made without heap memory for a short component
// without escapes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "enterprise/common/lyx/static_name.h"

namespace Lyx::Detail {

// The unescaped text of [begin, end) converted to UTF-8 as Common::Utf16ToUtf8 does (surrogate
// pairs give 4 bytes, lone surrogates 3, a 0 unit ends the text). The range is read once, at
// construction; the object is not copied, and views of it are valid while it lives.
class PathComponentName {
 public:
  PathComponentName(const char16_t* begin, const char16_t* end);
  PathComponentName(const PathComponentName&) = delete;
  PathComponentName& operator=(const PathComponentName&) = delete;

  std::string_view Text() const { return text_; }
  // A name owning a copy of the text, hash 0.
  StaticName ToStaticName() const { return StaticName::Owning(text_); }
  // The text read as an unsigned decimal number (Common::StringToUInt64, base 10: blanks
  // around the digits, a "0x" prefix or an 'h' suffix for hexadecimal); false when it is none.
  bool ToIndex(uint64_t& index) const;

 private:
  // Components of up to this many units without escapes are converted here.
  static constexpr size_t kInlineUnits = 64;

  char inline_[kInlineUnits * 3];
  std::string heap_;
  std::string_view text_;
};

// Byte order of a NUL-terminated `text` against `name`: negative, 0 or positive, as the names
// of properties are ordered.
int CompareNameText(const char* text, std::string_view name) noexcept;

}  // namespace Lyx::Detail
