// Error codes of the command-service layer's event handlers and storage URIs.
#pragma once
#include <cstdint>

namespace NRV {

// A fault inside the module, with a plain text saying which ("Internal Error." for a tape URI
// where a composite archive URI is expected).
inline constexpr uint32_t kInternalErrorCode = 0xFFFFFFFF;
// No storage location holds a locator.
inline constexpr uint32_t kStorageLocatorNotResolvedCode = 0x015B0014;

}  // namespace NRV
