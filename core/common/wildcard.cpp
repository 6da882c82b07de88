#include "core/common/wildcard.h"

#include <cstddef>

namespace Common {

bool MatchWildcard(std::u16string_view text, std::u16string_view pattern, char16_t many, char16_t one) {
  if (pattern.empty()) return true;
  constexpr size_t kNone = std::u16string_view::npos;
  size_t p = 0;
  size_t t = 0;
  // The latest `many` seen in the pattern and the text position from which it absorbs.
  size_t star = kNone;
  size_t star_text = kNone;
  for (;;) {
    if (p < pattern.size()) {
      if (pattern[p] == many) {
        star = p;
        star_text = t;
        ++p;
        continue;
      }
      if (t < text.size() && (pattern[p] == one || pattern[p] == text[t])) {
        ++p;
        ++t;
        continue;
      }
    } else if (t == text.size() || pattern.back() == many) {
      return true;
    }
    // A mismatch, or a pattern used up before the text: the latest `many` takes one more unit.
    if (star == kNone || star_text >= text.size()) return false;
    ++star_text;
    p = star + 1;
    t = star_text;
  }
}

}  // namespace Common
