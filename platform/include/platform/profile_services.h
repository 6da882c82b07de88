// The host's access-management profile services (service 627) as the module reaches them: one
// object answering for both interfaces. Shared by the module and the host.
#pragma once
#include <array>
#include <cstdint>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/managers/access/client/caller_identity.h"

namespace AccessManagement {

// What the texts and scalars of the two records mean is the host's; the module starts them
// empty and zeroed and hands them back as the host filled them.
struct ProfileRecord {
  Common::String First;
  std::array<uint8_t, 20> Scalars{};
  Common::String Second;
  Common::String Third;
};

struct ContextRecord {
  Common::String Text;
  std::array<uint8_t, 20> Scalars{};
};

// The profile a vault operation works on and the other profile it is asked for.
struct ProfileIdPair {
  Common::Guid WorkingID;
  Common::Guid OtherID;
};

// Queries and commands of the caller's own profiles. Failures are thrown as Common::Error.
// Any thread.
class ProfileView {
 public:
  ProfileView() = default;
  ProfileView(const ProfileView&) = delete;
  ProfileView& operator=(const ProfileView&) = delete;
  virtual ~ProfileView() = default;

  // Whether the caller runs in an operational user context.
  virtual bool HasOperationalContext() = 0;
  // The profile ID and the context ID of the caller's user context.
  virtual void GetUserContext(const CallerIdentity& caller, Common::Guid& id, Common::Guid& context_id) = 0;
  // Sets `found` and fills `credentials` when the profile holds credentials of `kind` for `uri`.
  virtual void GetProfileCredentials(const CallerIdentity& caller, const Common::Guid& id, uint32_t kind,
                                     const Common::String& uri, bool& found, Common::Credentials& credentials,
                                     bool flag) = 0;
  virtual bool QueryFlag(const CallerIdentity& caller, const Common::Guid& id, const Common::String& first,
                         const Common::String& second, const Common::String& extra) = 0;
  // The same as GetProfileCredentials for a user-context ID.
  virtual void GetContextCredentials(const CallerIdentity& caller, const Common::Guid& context_id, uint32_t kind,
                                     const Common::String& uri, bool& found, Common::Credentials& credentials,
                                     bool flag) = 0;
  virtual void QueryRecordA(const CallerIdentity& caller, const Common::Guid& id, const Common::String& argument,
                            ProfileRecord& record) = 0;
  virtual void QueryRecordB(const CallerIdentity& caller, const Common::Guid& id, const Common::String& argument,
                            ProfileRecord& record) = 0;
  virtual void RunCommandA(const CallerIdentity& caller, const Common::Guid& id, const Common::String& first,
                           const Common::String& second) = 0;
  // The three above for the well-known profile, which is named by no ID.
  virtual void QueryRecordA(const CallerIdentity& caller, const Common::String& argument, ProfileRecord& record) = 0;
  virtual void QueryRecordB(const CallerIdentity& caller, const Common::String& argument, ProfileRecord& record) = 0;
  virtual void RunCommandA(const CallerIdentity& caller, const Common::String& first,
                           const Common::String& second) = 0;
  virtual void QueryRecordC(const CallerIdentity& caller, const Common::Guid& context_id,
                            const Common::String& argument, ContextRecord& record) = 0;
  virtual void RunCommandB(const CallerIdentity& caller, const Common::Guid& context_id, const Common::String& first,
                           const Common::String& second) = 0;
};

// The same operations asked of one profile for another. Each returns its failure (a head code
// other than 0). Any thread.
class ProfileVault {
 public:
  ProfileVault() = default;
  ProfileVault(const ProfileVault&) = delete;
  ProfileVault& operator=(const ProfileVault&) = delete;
  virtual ~ProfileVault() = default;

  virtual Common::Error QueryRecordA(const ProfileIdPair& ids, const CallerIdentity& caller,
                                     const Common::String& argument, ProfileRecord& record) = 0;
  virtual Common::Error QueryRecordB(const ProfileIdPair& ids, const CallerIdentity& caller,
                                     const Common::String& argument, ProfileRecord& record) = 0;
  virtual Common::Error RunCommandA(const ProfileIdPair& ids, const CallerIdentity& caller,
                                    const Common::String& first, const Common::String& second) = 0;
  virtual Common::Error QueryRecordC(const ProfileIdPair& ids, const CallerIdentity& caller,
                                     const Common::String& argument, ContextRecord& record) = 0;
  virtual Common::Error RunCommandB(const ProfileIdPair& ids, const CallerIdentity& caller,
                                    const Common::String& first, const Common::String& second) = 0;
};

}  // namespace AccessManagement
