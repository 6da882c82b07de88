// Filling the placeholders "{0}" and "{1}" of a message pattern.
#pragma once
#include "core/common/string.h"

namespace Lyx {

// `pattern` (NUL-terminated; null reads as the empty text) with "{0}" replaced by `argument0`
// and "{1}" by `argument1` (Common::SubstitutePlaceholders: inserted text is not searched
// again).
Common::String FormatMessage(const char16_t* pattern, const Common::String& argument0, const Common::String& argument1);

}  // namespace Lyx
