// The credentials lookups and their front.
#include "enterprise/managers/credentials/credentials_lookup.h"

#include <ostream>
#include <string>
#include <utility>

#include "core/common/error.h"
#include "core/common/log.h"
#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/lyx/handle_errors.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/managers/access/client/user_profile.h"
#include "enterprise/management_server/managers/location/impl/helper.h"
#include "enterprise/msp/agent/agent_credentials.h"
#include "enterprise/msp/agent/configuration_storage_client.h"
#include "enterprise/nrv/storage_uri/storage_uri_normalizer.h"
#include "platform/logging.h"

namespace CredentialsManagement {
namespace {

constexpr const char kSource[] = "enterprise/managers/credentials/credentials_lookup";
constexpr uint64_t kFileConstant = Common::Detail::SourceFileConstant(kSource);

constexpr Common::ErrorLocation Location(const char* function, uint32_t line) {
  return Common::ErrorLocation{kFileConstant + line, kSource, function, line};
}

CredentialsLookupResult Answer(Common::Credentials credentials) {
  return CredentialsLookupResult{false, std::move(credentials)};
}

// Online storage locations of kind 5 from the agent's configuration, read once.
class MspCredentialsLookup final : public CredentialsLookup {
 public:
  explicit MspCredentialsLookup(const Runtime::ServiceHolder& services)
      : storage_(std::make_unique<Msp::Agent::ConfigurationStorage>(services)),
        agent_present_(Msp::Agent::GetAgentClientFlag(services)) {}

  CredentialsLookupResult Lookup(const Common::ErrorLocation&, uint32_t kind, const Common::String& uri) override {
    if (kind != kLocationCredentialsKind || !agent_present_) return {};
    if (LocationManagement::AnalyzeScheme(uri) != LocationManagement::LocationKind::ONLINE_LOCATION) return {};
    if (!configuration_.HasBranch()) configuration_ = storage_->GetConfiguration();
    // The agent's answer stands even when it is empty.
    return Answer(Msp::Agent::GetAgentCredentials(configuration_));
  }

 private:
  std::unique_ptr<Msp::Agent::ConfigurationAccessor> storage_;
  bool agent_present_;
  Msp::Agent::Dto::Configuration configuration_;
};

class ProfileCredentialsLookup final : public CredentialsLookup {
 public:
  ProfileCredentialsLookup(std::shared_ptr<AccessManagement::Facade::UserProfile> profile, bool refuse_archive,
                           bool refuse_location)
      : profile_(std::move(profile)), refuse_archive_(refuse_archive), refuse_location_(refuse_location) {}

  CredentialsLookupResult Lookup(const Common::ErrorLocation& location, uint32_t kind,
                                 const Common::String& uri) override {
    if (refuse_archive_ && kind == kArchivePasswordKind) return {};
    if (refuse_location_ && kind == kLocationCredentialsKind) return {};
    Common::Credentials credentials;
    if (!profile_->GetCredentials(location, kind, uri, credentials, false)) return {};
    return Answer(std::move(credentials));
  }

 private:
  std::shared_ptr<AccessManagement::Facade::UserProfile> profile_;
  bool refuse_archive_;
  bool refuse_location_;
};

class CompositeCredentialsLookup final : public CredentialsLookup {
 public:
  explicit CompositeCredentialsLookup(CredentialsLookups lookups) : lookups_(std::move(lookups)) {}

  CredentialsLookupResult Lookup(const Common::ErrorLocation& location, uint32_t kind,
                                 const Common::String& uri) override {
    for (const std::shared_ptr<CredentialsLookup>& lookup : lookups_) {
      CredentialsLookupResult result = lookup->Lookup(location, kind, uri);
      if (!result.IsNull) return result;
    }
    return {};
  }

 private:
  CredentialsLookups lookups_;
};

// The bool option `name` of `options`; false when absent.
bool ReadBoolOption(const Lyx::ConstUnit& options, const char* name) {
  const Lyx::ConstUnit option = options[name];
  if (!option.Exists()) return false;
  try {
    return Lyx::Util::GetValue<bool>(option.GetUnit());
  } catch (const Common::Error& failure) {
    Common::Error error = Lyx::MakeFailedToConvertError(option.GetPath());
    error.SetReason(failure);
    throw Lyx::ModuleError(error);
  }
}

}  // namespace

void PrintTo(const CredentialsLookupResult& value, std::ostream* out) {
  if (value.IsNull) {
    *out << "null";
    return;
  }
  Common::PrintTo(value.Credentials, out);
}

void TryToAddOperationalAccessor(CredentialsLookups& lookups, const AccessManagement::ProfileServices& services,
                                 const std::shared_ptr<const Lyx::View::Unit>& options) {
  bool refuse_archive = false;
  bool refuse_location = false;
  if (options != nullptr) {
    const Lyx::ConstUnit root(options);
    refuse_archive = ReadBoolOption(root, "UseTempProfileForArchive");
    refuse_location = ReadBoolOption(root, "UseTempProfileForLocation");
  }
  if (!AccessManagement::HasOperationalContext(services)) return;
  auto profile = std::make_shared<AccessManagement::Facade::OperationalUserProfile>(
      Location("TryToAddOperationalAccessor", 253), services);
  lookups.push_back(std::make_shared<ProfileCredentialsLookup>(std::move(profile), refuse_archive, refuse_location));
}

std::unique_ptr<CredentialsLookup> StartLookupWithActivityContext(Vum::ActivityContext& context) {
  Runtime::ServiceProvider& provider = context.GetServices();
  const AccessManagement::ProfileServices services = AccessManagement::GetProfileServices(provider);
  CredentialsLookups lookups;
  lookups.push_back(std::make_shared<MspCredentialsLookup>(Runtime::ServiceHolder(&provider)));

  std::shared_ptr<AccessManagement::Facade::UserProfile> profile = context.GetUserProfile();
  if (profile == nullptr) {
    const std::string activity = context.GetActivityId().ToString();
    COMMON_LOG_ON(Logging_GetTracer("credentials_management"), Common::kLogInformation,
                  "CredentialsAccessor couldn't find effective user profile ID for activity '%s'", activity.c_str());
  } else {
    const std::shared_ptr<const Lyx::View::Unit> environment = context.GetEnvironment();
    if (environment != nullptr && Lyx::ConstUnit(environment).Has("ProtectionPlanID")) {
      profile = std::make_shared<AccessManagement::Facade::PersistentProfile>(
          Location("StartLookupWithActivityContext", 385), profile->GetID(), services);
    }
    lookups.push_back(std::make_shared<ProfileCredentialsLookup>(std::move(profile), false, false));
  }

  TryToAddOperationalAccessor(lookups, services, nullptr);
  return std::make_unique<CompositeCredentialsLookup>(lookups);
}

Common::Credentials CredentialsAccessor::Get(const Common::ErrorLocation& location, uint32_t kind,
                                             const Common::String& uri) {
  if (lookup_ == nullptr) return {};
  CredentialsLookupResult result = lookup_->Lookup(location, kind, uri);
  if (result.IsNull) return {};
  return std::move(result.Credentials);
}

Common::Credentials CredentialsAccessor::GetLocationCredentials(const Common::ErrorLocation& location,
                                                                const Common::String& uri) {
  return Get(location, IsVmFileUri(uri) ? kVmFileLocationCredentialsKind : kLocationCredentialsKind, uri);
}

Common::String CredentialsAccessor::GetArchivePassword(const Common::ErrorLocation& location,
                                                       const Common::String& uri) {
  return Get(location, kArchivePasswordKind, uri).Password;
}

}  // namespace CredentialsManagement
