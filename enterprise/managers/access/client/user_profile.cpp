#include "enterprise/managers/access/client/user_profile.h"

#include <cstdio>

#include "core/common/localized_text.h"
#include "enterprise/common/lyx/serialize/message_formatting.h"
#include "enterprise/managers/access/client/caller_identity.h"
#include "enterprise/managers/vesk/backupers/task_execution_window/format_message_with_guid.h"

namespace AccessManagement::Facade {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x4B21D7E09A6C3F58ull;
constexpr const char kSource[] = "enterprise/managers/access/client/user_profile";

Common::Guid ParseWellKnownProfileID() {
  Common::Guid id;
  (void)Common::ParseGuidOrZero(id, "23002D64-E4A6-493D-AA18-BEC82B304E98");
  return id;
}

const Common::Guid kWellKnownProfileID = ParseWellKnownProfileID();

const char16_t* Pattern(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text == nullptr ? u"" : text;
}

bool IsZero(const Common::Guid& id) { return id == Common::Guid(); }

Common::Error WithReason(Common::Error error, const Common::Error& reason) {
  error.SetReason(reason);
  return error;
}

// Runs `ask` with the caller named for `location`; a Common::Error it throws is thrown as
// `code` with that error as reason.
template <typename Ask>
auto AskHost(const Common::ErrorLocation& location, uint32_t code, uint32_t text_key, Ask ask) {
  try {
    const CallerIdentity caller(location);
    return ask(caller);
  } catch (const Common::Error& failure) {
    throw WithReason(Common::Error(code, Pattern(text_key), location), failure);
  }
}

// For the record queries and commands: a zero working ID is refused before the host is asked.
template <typename Ask>
auto AskForOperation(const Common::ErrorLocation& location, const Common::Guid& working_id, Ask ask) {
  if (IsZero(working_id)) {
    throw Common::Error(kProfileWorkingIdEmptyCode, Pattern(Common::Texts::kAccessProfileWorkingIdEmpty), location);
  }
  return AskHost(location, kProfileOperationFailedCode, Common::Texts::kAccessProfileOperationFailed, ask);
}

void ThrowIfFailed(const Common::Error& result) {
  if (result.GetCode() != 0) throw result;
}

}  // namespace

const Common::Guid& GetWellKnownProfileID() { return kWellKnownProfileID; }

UserContext GetUserContext(const Common::ErrorLocation& location, const ProfileServices& services) {
  try {
    const CallerIdentity caller(location);
    UserContext context;
    services.View->GetUserContext(caller, context.ID, context.ContextID);
    return context;
  } catch (const Common::Error& failure) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "0x%llx", static_cast<unsigned long long>(location.id));
    const Common::String text = Lyx::Serialization::Detail::FormatMessageWithNarrowArgument(
        Pattern(Common::Texts::kAccessUserContextUnreadable), tag);
    throw WithReason(Common::Error(kUserContextUnreadableCode, text.c_str(),
                                   Common::ErrorLocation{kFileConstant + 405, kSource, "GetUserContext", 405}),
                     failure);
  }
}

UserProfile::UserProfile(const ProfileServices& services, const Common::Guid& id, const Common::Guid& context_id)
    : vault_(services.Vault), view_(services.View), id_(id), context_id_(context_id) {}

Common::Guid UserProfile::DeriveID(const Common::Guid& other_id) const {
  if (id_ == kWellKnownProfileID) return kWellKnownProfileID;
  uint8_t bytes[16];
  for (size_t i = 0; i < 16; ++i) bytes[i] = id_.Bytes()[i] ^ other_id.Bytes()[i];
  return Common::Guid::FromBytes(bytes);
}

bool UserProfile::GetCredentials(const Common::ErrorLocation& location, uint32_t kind, const Common::String& uri,
                                 Common::Credentials& credentials, bool flag) const {
  return AskHost(location, kProfileQueryFailedCode, Common::Texts::kAccessProfileQueryFailed,
                 [&](const CallerIdentity& caller) {
                   bool found = false;
                   if (!IsZero(context_id_)) {
                     view_->GetContextCredentials(caller, context_id_, kind, uri, found, credentials, flag);
                     if (found) return true;
                   }
                   if (!IsZero(id_)) view_->GetProfileCredentials(caller, id_, kind, uri, found, credentials, flag);
                   return found;
                 });
}

ProfileRecord UserProfile::QueryRecordA(const Common::ErrorLocation& location, const Common::String& argument,
                                        const Common::Guid& other_id) const {
  return AskForOperation(location, id_, [&](const CallerIdentity& caller) {
    ProfileRecord record;
    if (!IsZero(other_id)) {
      ThrowIfFailed(vault_->QueryRecordA({id_, other_id}, caller, argument, record));
    } else if (id_ == kWellKnownProfileID) {
      view_->QueryRecordA(caller, argument, record);
    } else {
      view_->QueryRecordA(caller, id_, argument, record);
    }
    return record;
  });
}

ProfileRecord UserProfile::QueryRecordB(const Common::ErrorLocation& location, const Common::String& argument,
                                        const Common::Guid& other_id) const {
  return AskForOperation(location, id_, [&](const CallerIdentity& caller) {
    ProfileRecord record;
    if (!IsZero(other_id)) {
      ThrowIfFailed(vault_->QueryRecordB({id_, other_id}, caller, argument, record));
    } else if (id_ == kWellKnownProfileID) {
      view_->QueryRecordB(caller, argument, record);
    } else {
      view_->QueryRecordB(caller, id_, argument, record);
    }
    return record;
  });
}

void UserProfile::RunCommandA(const Common::ErrorLocation& location, const Common::String& first,
                              const Common::String& second, const Common::Guid& other_id) const {
  AskForOperation(location, id_, [&](const CallerIdentity& caller) {
    if (!IsZero(other_id)) {
      ThrowIfFailed(vault_->RunCommandA({id_, other_id}, caller, first, second));
    } else if (id_ == kWellKnownProfileID) {
      view_->RunCommandA(caller, first, second);
    } else {
      view_->RunCommandA(caller, id_, first, second);
    }
  });
}

ContextRecord UserProfile::QueryRecordC(const Common::ErrorLocation& location, const Common::String& argument,
                                        const Common::Guid& other_id) const {
  return AskForOperation(location, context_id_, [&](const CallerIdentity& caller) {
    ContextRecord record;
    if (!IsZero(other_id)) {
      ThrowIfFailed(vault_->QueryRecordC({context_id_, other_id}, caller, argument, record));
    } else {
      view_->QueryRecordC(caller, context_id_, argument, record);
    }
    return record;
  });
}

void UserProfile::RunCommandB(const Common::ErrorLocation& location, const Common::String& first,
                              const Common::String& second, const Common::Guid& other_id) const {
  AskForOperation(location, context_id_, [&](const CallerIdentity& caller) {
    if (!IsZero(other_id)) {
      ThrowIfFailed(vault_->RunCommandB({context_id_, other_id}, caller, first, second));
    } else {
      view_->RunCommandB(caller, context_id_, first, second);
    }
  });
}

Common::Credentials UserProfile::GetCredentialsOrDefault(const Common::ErrorLocation& location, uint32_t kind,
                                                         const Common::String& uri,
                                                         const Common::Credentials& fallback) const {
  Common::Credentials credentials;
  if (GetCredentials(location, kind, uri, credentials, false)) return credentials;
  return fallback;
}

bool UserProfile::QueryFlag(const Common::ErrorLocation& location, const Common::String& first,
                            const Common::String& second, const Common::String& extra) const {
  if (IsZero(id_)) return false;
  return AskHost(location, kProfileQueryFailedCode, Common::Texts::kAccessProfileQueryFailed,
                 [&](const CallerIdentity& caller) { return view_->QueryFlag(caller, id_, first, second, extra); });
}

PersistentProfile::PersistentProfile(const Common::ErrorLocation& location, const Common::Guid& profile_id,
                                     const ProfileServices& services)
    : UserProfile(services, profile_id, Common::Guid()) {
  if (IsZero(profile_id)) {
    const Common::String text = FormatMessageWithGuid(Pattern(Common::Texts::kAccessProfileIdEmpty), profile_id);
    throw Common::Error(kProfileIdEmptyCode, text.c_str(), location);
  }
}

OperationalUserProfile::OperationalUserProfile(const Common::ErrorLocation& location, const ProfileServices& services)
    : OperationalUserProfile(services, GetUserContext(location, services)) {}

OperationalUserProfile::OperationalUserProfile(const ProfileServices& services, const UserContext& context)
    : UserProfile(services, context.ID, context.ContextID) {}

}  // namespace AccessManagement::Facade
