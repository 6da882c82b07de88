// Access to the host's operational context: the interface, and the module's one accessor.
//
//   if (Core::OperationalContext* context = Core::GetOperationalContextAccessor().GetContext()) ...
#pragma once

namespace Core {

class OperationalContext;

class OperationalContextAccessor {
 public:
  OperationalContextAccessor() = default;
  OperationalContextAccessor(const OperationalContextAccessor&) = delete;
  OperationalContextAccessor& operator=(const OperationalContextAccessor&) = delete;

  // The host's context (owned by the host), or null when there is none.
  virtual OperationalContext* GetContext() const = 0;
  virtual ~OperationalContextAccessor() = default;
};

// The module's accessor, an OperationalContextAccessorImpl that lives until unload. Any thread.
OperationalContextAccessor& GetOperationalContextAccessor();

}  // namespace Core
