// The host's credentials resolver (service 627, beside the profile services) as the module
// reaches it: a credentials link turned into the user name and password it stands for. Shared
// by the module and the host.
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

  // The third slot: fills `credentials`, which the caller passes with both texts empty, with
  // what `link` stands for. A returned error whose head code is not 0 is a failure. Blocks the
  // calling thread until the resolver answers; any thread.
  virtual Common::Error Resolve(const Logon& link, Logon& credentials) = 0;
};

}  // namespace AccessManagement
