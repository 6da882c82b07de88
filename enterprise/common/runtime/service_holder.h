// Typed access to the host's services by numeric id.
//
//   Runtime::ServiceHolder services(&context.GetServices());
//   auto& locks = *services.GetService<Locking::LockManager>(527);  // throws when missing
#pragma once
#include <cstdint>
#include <typeinfo>

#include "core/common/error.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/runtime/component_registry.h"
#include "platform/service_provider.h"

namespace Zud {
class PostOffice;
class ObjectRegistry;
}  // namespace Zud
namespace Vum {
class MessageProcessor;
class FeatureRegistry;
}  // namespace Vum

namespace Runtime {

class Facade;

inline constexpr uint32_t kPostOfficeUnavailableCode = 0x17e000b;
inline constexpr uint32_t kFeaturesUnavailableCode = 0x17e000d;
inline constexpr uint32_t kObjectRegistryUnavailableCode = 0x17e000e;
inline constexpr uint32_t kMessageProcessorUnavailableCode = 0x17e000f;

// A value over a borrowed provider, which must outlive every holder made from it. Any thread
// the provider allows. Failures are thrown as Common::Error.
class ServiceHolder : public ComponentRegistry {
 public:
  explicit ServiceHolder(ServiceProvider* provider) : provider_(provider) {}

  // True when something is registered under `id`, of whatever type.
  bool HasService(uint32_t id) const;

  // Service `id` as T; never null. Throws MakeNotFoundError(id) when nothing is registered,
  // MakeBadCastError(id, mangled name of T) when the service does not answer to T.
  template <typename T>
  T* GetService(uint32_t id) const {
    const char* pointer_name = typeid(T*).name();
    return static_cast<T*>(Cast(id, pointer_name, pointer_name + 1));
  }

  // Fixed getters; each throws its own code (0x17e000b, 0x17e000e, 0x17e000f, 0x17e000d)
  // whether the service is missing or of another type.
  Zud::PostOffice& GetPostOffice() const;
  Zud::ObjectRegistry& GetObjectRegistry() const;
  Vum::MessageProcessor& GetMessageProcessor() const;
  Vum::FeatureRegistry& GetFeatures() const;
  bool HasFeatures() const { return HasService(320); }
  // Service 382 through the generic getter.
  Runtime::Facade& GetFacade() const;

  // The process-wide view unit factory (not a provider service); null when the host gives none.
  static const Lyx::Construction::UnitFactory* GetUnitFactory();

 private:
  void* Lookup(uint32_t id, const char* pointer_name) const;
  void* Cast(uint32_t id, const char* pointer_name, const char* class_name) const;

  ServiceProvider* provider_;
};

}  // namespace Runtime
