#include "enterprise/managers/access/client/profile_services.h"

#include "enterprise/common/runtime/service_holder.h"

namespace AccessManagement {

ProfileServices GetProfileServices(Runtime::ServiceProvider& provider) {
  const Runtime::ServiceHolder holder(&provider);
  ProfileServices services;
  services.Vault = holder.GetService<ProfileVault>(kProfileServicesId);
  services.View = holder.GetService<ProfileView>(kProfileServicesId);
  return services;
}

bool HasOperationalContext(const ProfileServices& services) { return services.View->HasOperationalContext(); }

}  // namespace AccessManagement
