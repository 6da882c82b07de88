// Object-model errors whose text is a localized pattern filled with texts.
#include "enterprise/common/lyx/detail/pattern_error.h"

#include <new>

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/module_error.h"

namespace Lyx::Detail {

// Can throw std::bad_alloc, so a noexcept caller has to catch it as MakePatternError does.
Common::String FillLocalizedPattern(uint32_t text_key, const std::vector<Common::String>& arguments) {
  const char16_t* pattern = Common::LookupLocalizedText(text_key);
  // Placeholders go by position: "{1} of {0}" with the arguments "a" and "b" gives "b of a".
  return Common::SubstitutePlaceholders(pattern != nullptr ? Common::String(pattern) : Common::String(), arguments);
}

Common::Error MakePatternError(uint32_t code, uint32_t text_key, const std::vector<Common::String>& arguments,
                               const Common::ErrorLocation& location) noexcept {
  try {
    const Common::String text = FillLocalizedPattern(text_key, arguments);
    // The string owns the characters behind c_str(), so it has to stay alive until this call
    // returns.
    return MakeObjectModelError(code, text.c_str(), location);
  } catch (const std::bad_alloc&) {
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

}  // namespace Lyx::Detail
