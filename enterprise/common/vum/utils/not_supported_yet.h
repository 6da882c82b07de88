// The error of an operation the module does not serve.
#pragma once
#include <cstdint>

#include "core/common/error.h"

namespace Vum {

inline constexpr uint32_t kNotSupportedYetCode = 0x01350002;

// 0x01350002 with its localized text, at its fixed location.
Common::Error NotSupportedYet();

}  // namespace Vum
