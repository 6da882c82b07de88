// Localized texts: keys of the module's localizable literals, looked up in its text bundle.
#pragma once
#include <cstdint>

#include "module_texts/text_keys.h"

namespace Common {

// The NUL-terminated UTF-16 text of `key` (a Common::Texts constant) in the current bundle, or
// null when no bundle is loaded. The pointer stays valid while the module is loaded; it is the
// same for every lookup until the language changes. Any thread may call it; errno is kept.
const char16_t* LookupLocalizedText(uint32_t key) noexcept;

namespace Detail {

// True when a bundle is loaded and `address` lies inside it (from its start up to its start
// plus its size word).
bool IsInsideLoadedBundle(const void* address) noexcept;

}  // namespace Detail
}  // namespace Common
