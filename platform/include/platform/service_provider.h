// The host's service provider as the module reaches it: service objects by numeric id, each
// answering for the interfaces it offers by type name. Shared by the module and the host.
#pragma once
#include <cstdint>

#include "core/common/dynamic_caster.h"

namespace Runtime {

// A host service object. Its interfaces are found through the DynamicCaster base with the
// type-information name of the wanted pointer type ("PN3Zud10PostOfficeE").
class ServiceComponent : public virtual Common::DynamicCaster {
 public:
  ~ServiceComponent() override = default;
};

class ServiceProvider {
 public:
  ServiceProvider() = default;
  ServiceProvider(const ServiceProvider&) = delete;
  ServiceProvider& operator=(const ServiceProvider&) = delete;
  virtual ~ServiceProvider() = default;

  // The service registered under `id`, or null; borrowed, valid while the provider lives.
  // Any thread.
  virtual ServiceComponent* GetService(uint32_t id) = 0;
};

}  // namespace Runtime
