// The process's async service, as the module reaches it.
#pragma once
#include "platform/async_service.h"

namespace Async {

// The host's async service with the module's error bridge attached, or null when the process
// has none. Any thread.
Service* GetServiceInstance();

}  // namespace Async
