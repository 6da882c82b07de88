// The host's profile services (service 627) as the two interfaces of one object.
//
//   AccessManagement::ProfileServices services = AccessManagement::GetProfileServices(context.GetServices());
//   if (AccessManagement::HasOperationalContext(services)) { ... }
#pragma once
#include <cstdint>

#include "platform/profile_services.h"

namespace Runtime {
class ServiceProvider;
}  // namespace Runtime

namespace AccessManagement {

inline constexpr uint32_t kProfileServicesId = 627;

// Both borrowed from the provider, valid while it keeps the service.
struct ProfileServices {
  ProfileVault* Vault = nullptr;
  ProfileView* View = nullptr;
};

// Service 627 cast to the vault, then looked up again and cast to the view; never null.
// Throws Common::Error 0x00AC0002 when nothing is registered under 627, 0x017E0019 naming the
// interface when the service answers to neither.
ProfileServices GetProfileServices(Runtime::ServiceProvider& provider);

// The view's answer whether the caller runs in an operational user context; what the view
// throws passes on.
bool HasOperationalContext(const ProfileServices& services);

}  // namespace AccessManagement
