// Filling the placeholders "{0}" and "{1}" of a message pattern.
#include "enterprise/common/lyx/format_message.h"

#include "core/common/placeholders.h"

namespace Lyx {

Common::String FormatMessage(const char16_t* pattern, const Common::String& argument0, const Common::String& argument1) {
  return Common::SubstitutePlaceholders(pattern != nullptr ? Common::String(pattern) : Common::String(),
                                        {argument0, argument1});
}

}  // namespace Lyx
