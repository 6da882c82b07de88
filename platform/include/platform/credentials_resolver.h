// The host's credentials resolver (service 627) as the module reaches it: turns a credentials
// link into the credentials it names. Shared by the module and the host.
#pragma once
#include "core/common/error.h"
#include "enterprise/managers/access/logon.h"

namespace AccessManagement {

class CredentialsResolverManager {
 public:
  CredentialsResolverManager() = default;
  CredentialsResolverManager(const CredentialsResolverManager&) = delete;
  CredentialsResolverManager& operator=(const CredentialsResolverManager&) = delete;
  virtual ~CredentialsResolverManager() = default;

  // Fills `resolved` (both texts empty on entry) with what `link` names. A returned error
  // whose head code is not 0 is a failure. Blocks the caller.
  virtual Common::Error Resolve(const Logon& link, Logon& resolved) = 0;
};

}  // namespace AccessManagement
