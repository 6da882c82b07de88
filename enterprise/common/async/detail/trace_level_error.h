// The record kind of the framework's errors that carry the parameter "TraceLevel".
#pragma once
#include <cstdint>

#include "core/common/error.h"

namespace Async::Detail {

// An error of `code` with `text` (may be null), "TraceLevel" 1 and "$module".
Common::Error MakeTraceLevelError(uint32_t code, const char16_t* text, const Common::ErrorLocation& location);

}  // namespace Async::Detail
