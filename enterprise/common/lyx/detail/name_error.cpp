// Object-model errors that name a trait or property.
#include "enterprise/common/lyx/detail/name_error.h"

#include <new>

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Detail {

// With the pattern "No {0}" and the name "Added" the text is "No Added".
Common::Error MakeNameError(uint32_t code, uint32_t text_key, const StaticName& name,
                            const Common::ErrorLocation& location) noexcept {
  try {
    const char16_t* pattern = Common::LookupLocalizedText(text_key);
    // A key without a pattern gives an empty text, and the error still carries its code and
    // location.
    const Common::String text = Common::SubstitutePlaceholders(pattern != nullptr ? Common::String(pattern) : Common::String(),
                                                               {Common::MakeU16String(name.GetText())});
    return MakeObjectModelError(code, text.c_str(), location);
  } catch (const std::bad_alloc&) {
    // Only bad_alloc becomes an error here; any other exception would end the program through
    // noexcept.
    return Common::Error(Common::Error::GetOutOfMemoryRecord());
  }
}

}  // namespace Lyx::Detail
