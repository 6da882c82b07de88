// The name of one path component, read from the path without heap memory or copies when it is
// plain ASCII without escapes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "enterprise/common/lyx/static_name.h"

namespace Lyx::Detail {

// The unescaped text of a component as UTF-8, as Common::Utf16ToUtf8 converts it (surrogate
// pairs give 4 bytes, lone surrogates 3, a 0 unit ends the text). A component of plain ASCII
// without escapes is kept as a view of the path, which must outlive this object; any other is
// converted at construction, into a buffer of the object when it has no escapes and up to 64
// units, so only longer or escaped components take heap memory. Not copied.
class PathComponentName {
 public:
  // The whole of [begin, end).
  PathComponentName(const char16_t* begin, const char16_t* end);
  // The first component of [begin, end), as Util::FindComponentEnd delimits it; its end is
  // written to `component_end`. One pass over a component of plain ASCII.
  PathComponentName(const char16_t* begin, const char16_t* end, const char16_t*& component_end);
  PathComponentName(const PathComponentName&) = delete;
  PathComponentName& operator=(const PathComponentName&) = delete;

  // Byte order of the NUL-terminated `text` against this name: negative, 0 or positive, as the
  // names of properties are ordered.
  int CompareTo(const char* text) const noexcept;
  // The UTF-8 text.
  std::string Utf8() const;
  // A name owning a copy of the text, hash 0.
  StaticName ToStaticName() const;
  // The text read as an unsigned decimal number (Common::StringToUInt64, base 10: blanks
  // around the digits, a "0x" prefix or an 'h' suffix for hexadecimal); false when it is none.
  bool ToIndex(uint64_t& index) const;

 private:
  // Components of up to this many units without escapes are converted into the object.
  static constexpr size_t kInlineUnits = 64;

  void Convert(const char16_t* begin, const char16_t* end);

  // Plain ASCII: the units as they stand in the path.
  std::u16string_view ascii_;
  bool is_ascii_ = false;
  // Otherwise the converted text, in `inline_` or in `heap_`.
  std::string_view converted_;
  char inline_[kInlineUnits * 3];
  // Made only for a long or escaped component.
  std::optional<std::string> heap_;
};

// Byte order of a NUL-terminated `text` against `name`: negative, 0 or positive, as the names
// of properties are ordered.
inline int CompareNameText(const char* text, std::string_view name) noexcept {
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
