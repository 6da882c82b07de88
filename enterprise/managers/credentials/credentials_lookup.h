// The credentials lookup of backup-side commands: the managed-service agent, the activity's user
// profile and the caller's operational profile, asked in that order; the first answer wins.
//
//   std::shared_ptr<CredentialsManagement::CredentialsLookup> lookup =
//       CredentialsManagement::StartLookupWithActivityContext(context);
//   CredentialsManagement::CredentialsAccessor accessor(lookup);
//   Common::Credentials credentials = accessor.GetLocationCredentials(COMMON_ERROR_LOCATION(), uri);
//
// Credentials are secrets: nothing here logs, traces or puts them in an error text. A lookup
// is used by one thread at a time.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

#include "core/common/error_location.h"
#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/backup/archive/credentials.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/managers/access/client/profile_services.h"

namespace Vum {
class ActivityContext;
}  // namespace Vum

namespace CredentialsManagement {

// What is asked for.
inline constexpr uint32_t kLocationCredentialsKind = 5;
inline constexpr uint32_t kArchivePasswordKind = 6;
inline constexpr uint32_t kVmFileLocationCredentialsKind = 9;

// An answer when `IsNull` is false; a null result carries empty texts.
struct CredentialsLookupResult {
  bool IsNull = true;
  Common::Credentials Credentials;
};

// "null" for a null result, otherwise its credentials with the password shown as "***".
void PrintTo(const CredentialsLookupResult& value, std::ostream* out);

class CredentialsLookup : private Common::NonCopyable {
 public:
  virtual ~CredentialsLookup() = default;
  // The credentials of `kind` for `uri`, or a null result; what the sources throw passes on.
  virtual CredentialsLookupResult Lookup(const Common::ErrorLocation& location, uint32_t kind,
                                         const Common::String& uri) = 0;

 protected:
  CredentialsLookup() = default;
};

using CredentialsLookups = std::vector<std::shared_ptr<CredentialsLookup>>;

// The composite for the activity of `context`: the agent lookup over the context's services,
// the activity's user profile (a persistent profile of its ID when the environment holds
// "ProtectionPlanID"; a level-2 line on "credentials_management" when the activity has none),
// then the operational profile when the caller has an operational user context. Throws what
// the profile services, the agent's storage and the operational profile throw.
std::unique_ptr<CredentialsLookup> StartLookupWithActivityContext(Vum::ActivityContext& context);

// Appends a lookup over the operational profile when the caller has an operational user
// context. `options` may be null; its bool "UseTempProfileForArchive" makes that lookup refuse
// kind 6, "UseTempProfileForLocation" kind 5 (absent: false). A present option that is not a
// bool throws Lyx::ModuleError 0xfa0018 at its path, the bool conversion's error as reason.
void TryToAddOperationalAccessor(CredentialsLookups& lookups, const AccessManagement::ProfileServices& services,
                                 const std::shared_ptr<const Lyx::View::Unit>& options);

// The front the command bases use; holds a lookup, possibly none.
class CredentialsAccessor {
 public:
  explicit CredentialsAccessor(std::shared_ptr<CredentialsLookup> lookup) : lookup_(std::move(lookup)) {}
  virtual ~CredentialsAccessor() = default;

  // The lookup's answer; empty credentials without a lookup or an answer.
  virtual Common::Credentials Get(const Common::ErrorLocation& location, uint32_t kind, const Common::String& uri);
  // Get with kind 9 for a virtual-machine-file URI, else 5.
  virtual Common::Credentials GetLocationCredentials(const Common::ErrorLocation& location, const Common::String& uri);
  // The password of Get with kind 6.
  virtual Common::String GetArchivePassword(const Common::ErrorLocation& location, const Common::String& uri);

 private:
  std::shared_ptr<CredentialsLookup> lookup_;
};

}  // namespace CredentialsManagement
