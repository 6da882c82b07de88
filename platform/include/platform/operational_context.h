// Operational context library: the host's object for the operation the process carries out.
#pragma once
#include "platform/api.h"

namespace Core {

// Owned by the host; the module holds it by pointer only.
class PLATFORM_API OperationalContext {
 public:
  OperationalContext(const OperationalContext&) = delete;
  OperationalContext& operator=(const OperationalContext&) = delete;

 protected:
  OperationalContext() = default;
  virtual ~OperationalContext() = default;
};

}  // namespace Core

// With `selector` 1, writes the process's operational context into `*context` (the same object
// on every thread, alive until the process exits) and returns true. Any other selector, or a
// process without a context: false, `*context` untouched. Any thread may call it.
PLATFORM_API bool GetOperationalContext(Core::OperationalContext** context, int selector);
