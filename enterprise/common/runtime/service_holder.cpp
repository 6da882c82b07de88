#include "enterprise/common/runtime/service_holder.h"

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/view_unit_factory.h"

namespace Runtime {
namespace {

[[noreturn]] void ThrowUnavailable(uint32_t code, uint32_t text_key, const Common::ErrorLocation& location) {
  throw Common::Error(code, Common::LookupLocalizedText(text_key), location);
}

}  // namespace

bool ServiceHolder::HasService(uint32_t id) const { return provider_ != nullptr && provider_->GetService(id) != nullptr; }

void* ServiceHolder::Lookup(uint32_t id, const char* pointer_name) const {
  ServiceComponent* component = provider_ == nullptr ? nullptr : provider_->GetService(id);
  if (component == nullptr) return nullptr;
  Common::DynamicCaster& caster = *component;
  return caster.DynamicCast(pointer_name);
}

void* ServiceHolder::Cast(uint32_t id, const char* pointer_name, const char* class_name) const {
  if (void* found = Lookup(id, pointer_name)) return found;
  if (HasService(id)) throw MakeBadCastError(id, class_name);
  throw MakeNotFoundError(id);
}

Zud::PostOffice& ServiceHolder::GetPostOffice() const {
  void* found = Lookup(272, "PN3Zud10PostOfficeE");
  if (found == nullptr) {
    ThrowUnavailable(kPostOfficeUnavailableCode, Common::Texts::kPostOfficeUnavailable, COMMON_ERROR_LOCATION());
  }
  return *static_cast<Zud::PostOffice*>(found);
}

Zud::ObjectRegistry& ServiceHolder::GetObjectRegistry() const {
  void* found = Lookup(273, "PN3Zud14ObjectRegistryE");
  if (found == nullptr) {
    ThrowUnavailable(kObjectRegistryUnavailableCode, Common::Texts::kObjectRegistryUnavailable,
                     COMMON_ERROR_LOCATION());
  }
  return *static_cast<Zud::ObjectRegistry*>(found);
}

Vum::MessageProcessor& ServiceHolder::GetMessageProcessor() const {
  void* found = Lookup(304, "PN3Vum16MessageProcessorE");
  if (found == nullptr) {
    ThrowUnavailable(kMessageProcessorUnavailableCode, Common::Texts::kMessageProcessorUnavailable,
                     COMMON_ERROR_LOCATION());
  }
  return *static_cast<Vum::MessageProcessor*>(found);
}

Vum::FeatureRegistry& ServiceHolder::GetFeatures() const {
  void* found = Lookup(320, "PN3Vum15FeatureRegistryE");
  if (found == nullptr) {
    ThrowUnavailable(kFeaturesUnavailableCode, Common::Texts::kFeatureRegistryUnavailable, COMMON_ERROR_LOCATION());
  }
  return *static_cast<Vum::FeatureRegistry*>(found);
}

Runtime::Facade& ServiceHolder::GetFacade() const { return *GetService<Runtime::Facade>(382); }

const Lyx::Construction::UnitFactory* ServiceHolder::GetUnitFactory() { return Lyx::GetViewUnitFactory(); }

}  // namespace Runtime
