// Names of the host's services by id, and the errors of a missing or mistyped service.
#pragma once
#include <cstdint>

#include "core/common/error.h"

namespace Runtime {

inline constexpr uint32_t kServiceNotFoundCode = 0xac0002;
inline constexpr uint32_t kServiceBadCastCode = 0x17e0019;

// The base of the service holder: no operations, no data.
class ComponentRegistry {};

// The class name the table gives `id` ("Zud::PostOffice" for 272), or "" for an id without one.
// The text is static. Any thread.
const char* GetServiceName(uint32_t id);

// 0xac0002: the service is missing; the text names it by the table, or by its id in decimal.
Common::Error MakeNotFoundError(uint32_t id);
// 0x17e0019: the service does not answer to `type_name` (a mangled class name); the text
// names the service as above and the type.
Common::Error MakeBadCastError(uint32_t id, const char* type_name);

}  // namespace Runtime
