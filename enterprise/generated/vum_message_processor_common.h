// The description of the message-processor component (id 304).
#pragma once
#include <cstdint>

#include "enterprise/common/runtime/component_info.h"

namespace Vum {

inline constexpr uint32_t kMessageProcessorComponentId = 304;
// GetMethodInfo of an index without a method.
inline constexpr uint32_t kUnknownMethodCode = 0xb9000c;

// The one description: id 304, numbers 0, 5, 1, 0; methods 1 and 2 both {0, 2}. Set up on
// first call, safely against concurrent first calls; registered at static initialisation.
const Core::ComponentInfo& GetMessageProcessorComponentInfo();

}  // namespace Vum
