// Which host services serve a data-management request: the post office, the object registry
// and the unit factory.
//
//   Zud::ServiceHolder services = Zud::MakeServiceHolder(Runtime::ServiceHolder(&provider));
//   Zud::PostOffice& post_office = services.GetPostOffice(COMMON_ERROR_LOCATION());
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "enterprise/common/lyx/forward.h"

namespace Runtime {
class ServiceHolder;
}  // namespace Runtime

namespace Zud {

class PostOffice;
class ObjectRegistry;

inline constexpr uint32_t kServiceMemberMissingCode = 0x00fc0031;

// A plain value that owns nothing; every member may be null. Copied freely.
class ServiceHolder {
 public:
  ServiceHolder(PostOffice* post_office, ObjectRegistry* object_registry,
                const Lyx::Construction::UnitFactory* unit_factory)
      : post_office_(post_office), object_registry_(object_registry), unit_factory_(unit_factory) {}
  // No registry.
  ServiceHolder(PostOffice* post_office, const Lyx::Construction::UnitFactory* unit_factory)
      : ServiceHolder(post_office, nullptr, unit_factory) {}
  // The view unit factory; the second form with no registry.
  ServiceHolder(PostOffice* post_office, ObjectRegistry* object_registry);
  explicit ServiceHolder(PostOffice* post_office) : ServiceHolder(post_office, static_cast<ObjectRegistry*>(nullptr)) {}

  // The member; a null one throws 0x00fc0031 located at `caller`, whose text names it
  // ("PostOffice", "ObjectRegistry", "UnitFactory").
  PostOffice& GetPostOffice(const Common::ErrorLocation& caller) const;
  ObjectRegistry& GetObjectRegistry(const Common::ErrorLocation& caller) const;
  const Lyx::Construction::UnitFactory& GetUnitFactory(const Common::ErrorLocation& caller) const;

 private:
  PostOffice* post_office_;
  ObjectRegistry* object_registry_;
  const Lyx::Construction::UnitFactory* unit_factory_;
};

// The host's post office and object registry with the view unit factory. A missing or
// mistyped service throws the runtime holder's error for it.
ServiceHolder MakeServiceHolder(const Runtime::ServiceHolder& services);

}  // namespace Zud
