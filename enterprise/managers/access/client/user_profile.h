// User profiles of the host's profile services: a persistent profile for a known ID and the
// operational profile of the caller's user context. Every call names the caller to the host.
//
//   AccessManagement::ProfileServices services = AccessManagement::GetProfileServices(provider);
//   AccessManagement::Facade::PersistentProfile profile(COMMON_ERROR_LOCATION(), profile_id, services);
//   Common::Credentials credentials;
//   if (profile.GetCredentials(COMMON_ERROR_LOCATION(), 5, uri, credentials, false)) { ... }
//
// The credentials a profile gives are secrets: nothing here logs, traces or puts them in an
// error text. Profiles borrow the services, which must outlive them; a profile is not changed
// after construction, so any thread may use it as far as the host's services allow.
#pragma once
#include <cstdint>

#include "core/common/error_location.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/managers/access/client/profile_services.h"

namespace AccessManagement {

inline constexpr uint32_t kProfileOperationFailedCode = 0x02760002;
inline constexpr uint32_t kProfileQueryFailedCode = 0x02760003;
inline constexpr uint32_t kUserContextUnreadableCode = 0x02760004;
inline constexpr uint32_t kProfileIdEmptyCode = 0x02760006;
inline constexpr uint32_t kProfileWorkingIdEmptyCode = 0x02760007;

namespace Facade {

// 23002D64-E4A6-493D-AA18-BEC82B304E98, read from its text at start-up.
const Common::Guid& GetWellKnownProfileID();

struct UserContext {
  Common::Guid ID;
  Common::Guid ContextID;
};

// The caller's user context as the view gives it. A Common::Error of the view is thrown as
// 0x02760004, whose text names `location`'s id as "0x%llx", with the view's error as reason.
UserContext GetUserContext(const Common::ErrorLocation& location, const ProfileServices& services);

// The operations of a profile. Errors are thrown as Common::Error, made at `location`.
class AbstractProfile : private Common::NonCopyable {
 public:
  virtual ~AbstractProfile() = default;

  virtual Common::Guid GetID() const = 0;
  // The well-known ID for the well-known profile; otherwise the ID exclusive-or `other_id`.
  virtual Common::Guid DeriveID(const Common::Guid& other_id) const = 0;
  // All zero unless the profile is an operational user context.
  virtual Common::Guid GetContextID() const = 0;
  // Asks the view for the context's credentials of `kind` for `uri` (the URI compared as the
  // host compares it), then, unless found, for the profile's own; true when either found them,
  // which are then in `credentials`. A zero ID is not asked. A failure of the view is thrown
  // as 0x02760003 with the view's error as reason.
  virtual bool GetCredentials(const Common::ErrorLocation& location, uint32_t kind, const Common::String& uri,
                              Common::Credentials& credentials, bool flag) const = 0;
  // With a non-zero `other_id` the vault answers for the pair (this profile's ID, `other_id`),
  // otherwise the view for this profile (the well-known profile without its ID). A zero ID
  // throws 0x02760007 before anything is asked; a failure of the host is thrown as 0x02760002
  // with the host's error as reason.
  virtual ProfileRecord QueryRecordA(const Common::ErrorLocation& location, const Common::String& argument,
                                     const Common::Guid& other_id) const = 0;
  virtual ProfileRecord QueryRecordB(const Common::ErrorLocation& location, const Common::String& argument,
                                     const Common::Guid& other_id) const = 0;
  virtual void RunCommandA(const Common::ErrorLocation& location, const Common::String& first,
                           const Common::String& second, const Common::Guid& other_id) const = 0;
  // As the three above, on the context ID.
  virtual ContextRecord QueryRecordC(const Common::ErrorLocation& location, const Common::String& argument,
                                     const Common::Guid& other_id) const = 0;
  virtual void RunCommandB(const Common::ErrorLocation& location, const Common::String& first,
                           const Common::String& second, const Common::Guid& other_id) const = 0;
  // The credentials GetCredentials finds, else a copy of `fallback`.
  virtual Common::Credentials GetCredentialsOrDefault(const Common::ErrorLocation& location, uint32_t kind,
                                                      const Common::String& uri,
                                                      const Common::Credentials& fallback) const = 0;
  // False without asking for a zero ID; otherwise the view's answer for the ID. A failure of
  // the view is thrown as 0x02760003 with the view's error as reason.
  virtual bool QueryFlag(const Common::ErrorLocation& location, const Common::String& first,
                         const Common::String& second, const Common::String& extra) const = 0;

 protected:
  AbstractProfile() = default;
};

class ProfileBase : public AbstractProfile {
 protected:
  ProfileBase() = default;
};

class UserProfile : public ProfileBase {
 public:
  Common::Guid GetID() const override { return id_; }
  Common::Guid DeriveID(const Common::Guid& other_id) const override;
  Common::Guid GetContextID() const override { return context_id_; }
  bool GetCredentials(const Common::ErrorLocation& location, uint32_t kind, const Common::String& uri,
                      Common::Credentials& credentials, bool flag) const override;
  ProfileRecord QueryRecordA(const Common::ErrorLocation& location, const Common::String& argument,
                             const Common::Guid& other_id) const override;
  ProfileRecord QueryRecordB(const Common::ErrorLocation& location, const Common::String& argument,
                             const Common::Guid& other_id) const override;
  void RunCommandA(const Common::ErrorLocation& location, const Common::String& first, const Common::String& second,
                   const Common::Guid& other_id) const override;
  ContextRecord QueryRecordC(const Common::ErrorLocation& location, const Common::String& argument,
                             const Common::Guid& other_id) const override;
  void RunCommandB(const Common::ErrorLocation& location, const Common::String& first, const Common::String& second,
                   const Common::Guid& other_id) const override;
  Common::Credentials GetCredentialsOrDefault(const Common::ErrorLocation& location, uint32_t kind,
                                              const Common::String& uri,
                                              const Common::Credentials& fallback) const override;
  bool QueryFlag(const Common::ErrorLocation& location, const Common::String& first, const Common::String& second,
                 const Common::String& extra) const override;

 protected:
  UserProfile(const ProfileServices& services, const Common::Guid& id, const Common::Guid& context_id);

 private:
  ProfileVault* vault_;
  ProfileView* view_;
  Common::Guid id_;
  Common::Guid context_id_;
};

// The profile of a known ID, without a context ID.
class PersistentProfile final : public UserProfile {
 public:
  // A zero `profile_id` throws 0x02760006 at `location`, the text naming the ID.
  PersistentProfile(const Common::ErrorLocation& location, const Common::Guid& profile_id,
                    const ProfileServices& services);
};

// The profile of the caller's user context (GetUserContext, whose error passes on).
class OperationalUserProfile final : public UserProfile {
 public:
  OperationalUserProfile(const Common::ErrorLocation& location, const ProfileServices& services);

 private:
  OperationalUserProfile(const ProfileServices& services, const UserContext& context);
};

}  // namespace Facade
}  // namespace AccessManagement
