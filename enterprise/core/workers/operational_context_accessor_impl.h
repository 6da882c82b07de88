// The operational-context accessor that asks the host's operational context library.
#pragma once
#include "enterprise/core/workers/operational_context_accessor.h"

namespace Core {

// Holds nothing; any number of instances and threads may use it at once.
class OperationalContextAccessorImpl final : public OperationalContextAccessor {
 public:
  OperationalContextAccessorImpl() = default;
  ~OperationalContextAccessorImpl() override = default;

  // The context GetOperationalContext hands out for selector 1. When the host answers false,
  // traces 0xB70008 at level 1 and returns null; never throws.
  OperationalContext* GetContext() const override;
};

}  // namespace Core
