// Object-model errors whose text is a localized pattern filled with texts.
#pragma once
#include <cstdint>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "core/common/string.h"

namespace Lyx::Detail {

// The localized pattern of `text_key` (the empty text without a bundle) with "{N}" replaced by
// arguments[N].
Common::String FillLocalizedPattern(uint32_t text_key, const std::vector<Common::String>& arguments);

// The object-model error `code` (record kind with "TraceLevel" = 1) whose text is
// FillLocalizedPattern(text_key, arguments). Exhausted memory gives the out-of-memory error.
// Never throws.
Common::Error MakePatternError(uint32_t code, uint32_t text_key, const std::vector<Common::String>& arguments,
                               const Common::ErrorLocation& location) noexcept;

}  // namespace Lyx::Detail
