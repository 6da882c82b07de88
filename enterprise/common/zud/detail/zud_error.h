// The record kind of the data-management client's errors: "TraceLevel" 1 and "$module".
#pragma once
#include <cstdint>

#include "core/common/error.h"

namespace Zud::Detail {

// An error of `code` with `text` (may be null), "TraceLevel" 1 and "$module".
Common::Error MakeError(uint32_t code, const char16_t* text, const Common::ErrorLocation& location);

}  // namespace Zud::Detail
