// Object-model errors whose localized text names a trait or property, and the location
// constant shared by the trait and property utilities.
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx::Detail {

// Location ids of the trait and property utilities' sites are this constant plus the line.
inline constexpr uint64_t kUtilsFileConstant = 0xa6fe40d1c337f18dull;

// The object-model error `code` whose text is the localized pattern `text_key` with "{0}"
// replaced by `name` (its UTF-8 text as UTF-16). Exhausted memory gives the out-of-memory
// error. Never throws.
Common::Error MakeNameError(uint32_t code, uint32_t text_key, const StaticName& name,
                            const Common::ErrorLocation& location) noexcept;

}  // namespace Lyx::Detail
