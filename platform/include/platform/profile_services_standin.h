// A stand-in for the host's profile services (service 627), for tests: one object answering
// for the view, the vault and the credentials resolver. Credentials come from a table the test
// fills, keyed by (profile or context ID, kind, URI compared exactly), and resolved links from
// another (links compared exactly); the operational user context is switched by the test;
// every call is recorded; any operation can be made to fail. Not part of what a real host
// gives the module. Header-only; any thread.
//
//   PlatformStandin::ProfileServicesStandin profiles;
//   profiles.AddCredentials(profile_id, 5, u"smb://server/share", {u"user", u"secret"});
//   PlatformStandin::ServiceProviderStandin services;
//   services.Register(627, &profiles);
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/common/error_location.h"
#include "platform/credentials_resolver.h"
#include "platform/profile_services.h"
#include "platform/service_provider.h"

namespace PlatformStandin {

class ProfileServicesStandin final : public Runtime::ServiceComponent,
                                     public AccessManagement::ProfileView,
                                     public AccessManagement::ProfileVault,
                                     public AccessManagement::CredentialsResolverManager {
 public:
  enum class Operation {
    kHasOperationalContext,
    kGetUserContext,
    kGetProfileCredentials,
    kQueryFlag,
    kGetContextCredentials,
    kViewQueryRecordA,
    kViewQueryRecordB,
    kViewRunCommandA,
    kViewQueryRecordAWithoutId,
    kViewQueryRecordBWithoutId,
    kViewRunCommandAWithoutId,
    kViewQueryRecordC,
    kViewRunCommandB,
    kVaultQueryRecordA,
    kVaultQueryRecordB,
    kVaultRunCommandA,
    kVaultQueryRecordC,
    kVaultRunCommandB,
    kResolve,
  };

  // One call as it came; credentials are never recorded. `id` is the ID the host was asked
  // about (the working ID for the vault), `other_id` the vault's other ID. A Resolve call has
  // the link's two texts as `arguments` and `flag` true when the record to fill came empty.
  struct Call {
    Operation operation;
    std::optional<CallerIdentity> caller;
    Common::Guid id;
    Common::Guid other_id;
    uint32_t kind = 0;
    Common::String uri;
    std::vector<Common::String> arguments;
    bool flag = false;
  };

  // What GetUserContext throws while no operational context is switched on.
  static constexpr uint32_t kNoUserContextCode = 0xE0000627u;
  // What Resolve returns for a link the table does not hold.
  static constexpr uint32_t kUnknownLinkCode = 0xE0000629u;

  void AddCredentials(const Common::Guid& id, uint32_t kind, const Common::String& uri,
                      const Common::Credentials& credentials) {
    std::lock_guard<std::mutex> hold(lock_);
    credentials_[Key{id.Bytes(), kind, uri}] = credentials;
  }
  // Resolve of `link` fills in `credentials` from now on.
  void AddLink(const AccessManagement::Logon& link, const AccessManagement::Logon& credentials) {
    std::lock_guard<std::mutex> hold(lock_);
    links_[LinkKey{link.UserName, link.Password}] = credentials;
  }
  // HasOperationalContext answers true from now on and GetUserContext these IDs.
  void SwitchOperationalContextOn(const Common::Guid& id, const Common::Guid& context_id) {
    std::lock_guard<std::mutex> hold(lock_);
    user_context_ = std::make_pair(id, context_id);
  }
  void SwitchOperationalContextOff() {
    std::lock_guard<std::mutex> hold(lock_);
    user_context_.reset();
  }
  // From now on `operation` fails with `error`: the view's operations throw it, the vault's
  // and the resolver's return it. An error whose head code is 0 lets the vault's and the
  // resolver's answer as if they had succeeded.
  void FailWith(Operation operation, const Common::Error& error) {
    std::lock_guard<std::mutex> hold(lock_);
    failures_[operation] = error;
  }
  void StopFailing(Operation operation) {
    std::lock_guard<std::mutex> hold(lock_);
    failures_.erase(operation);
  }
  // What the record queries fill in, and QueryFlag's answer.
  void SetProfileRecord(const AccessManagement::ProfileRecord& record) {
    std::lock_guard<std::mutex> hold(lock_);
    profile_record_ = record;
  }
  void SetContextRecord(const AccessManagement::ContextRecord& record) {
    std::lock_guard<std::mutex> hold(lock_);
    context_record_ = record;
  }
  void SetFlagAnswer(bool answer) {
    std::lock_guard<std::mutex> hold(lock_);
    flag_answer_ = answer;
  }
  // The calls so far, oldest first.
  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.clear();
  }

  void* DynamicCast(const char* type_name) override {
    if (type_name == nullptr) return nullptr;
    const std::string name(type_name);
    if (name == typeid(AccessManagement::ProfileView*).name()) return static_cast<AccessManagement::ProfileView*>(this);
    if (name == typeid(AccessManagement::ProfileVault*).name()) {
      return static_cast<AccessManagement::ProfileVault*>(this);
    }
    if (name == typeid(AccessManagement::CredentialsResolverManager*).name()) {
      return static_cast<AccessManagement::CredentialsResolverManager*>(this);
    }
    return nullptr;
  }

  bool HasOperationalContext() override {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{Operation::kHasOperationalContext, std::nullopt, {}, {}, 0, {}, {}, false});
    ThrowIfFailing(Operation::kHasOperationalContext);
    return user_context_.has_value();
  }
  void GetUserContext(const CallerIdentity& caller, Common::Guid& id, Common::Guid& context_id) override {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{Operation::kGetUserContext, caller, {}, {}, 0, {}, {}, false});
    ThrowIfFailing(Operation::kGetUserContext);
    if (!user_context_) {
      throw Common::Error(kNoUserContextCode, u"The caller has no operational user context.", COMMON_ERROR_LOCATION());
    }
    id = user_context_->first;
    context_id = user_context_->second;
  }
  void GetProfileCredentials(const CallerIdentity& caller, const Common::Guid& id, uint32_t kind,
                             const Common::String& uri, bool& found, Common::Credentials& credentials,
                             bool flag) override {
    AnswerCredentials(Operation::kGetProfileCredentials, caller, id, kind, uri, found, credentials, flag);
  }
  bool QueryFlag(const CallerIdentity& caller, const Common::Guid& id, const Common::String& first,
                 const Common::String& second, const Common::String& extra) override {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{Operation::kQueryFlag, caller, id, {}, 0, {}, {first, second, extra}, false});
    ThrowIfFailing(Operation::kQueryFlag);
    return flag_answer_;
  }
  void GetContextCredentials(const CallerIdentity& caller, const Common::Guid& context_id, uint32_t kind,
                             const Common::String& uri, bool& found, Common::Credentials& credentials,
                             bool flag) override {
    AnswerCredentials(Operation::kGetContextCredentials, caller, context_id, kind, uri, found, credentials, flag);
  }
  void QueryRecordA(const CallerIdentity& caller, const Common::Guid& id, const Common::String& argument,
                    AccessManagement::ProfileRecord& record) override {
    ViewRecord(Operation::kViewQueryRecordA, caller, id, argument, record);
  }
  void QueryRecordB(const CallerIdentity& caller, const Common::Guid& id, const Common::String& argument,
                    AccessManagement::ProfileRecord& record) override {
    ViewRecord(Operation::kViewQueryRecordB, caller, id, argument, record);
  }
  void RunCommandA(const CallerIdentity& caller, const Common::Guid& id, const Common::String& first,
                   const Common::String& second) override {
    ViewCommand(Operation::kViewRunCommandA, caller, id, first, second);
  }
  void QueryRecordA(const CallerIdentity& caller, const Common::String& argument,
                    AccessManagement::ProfileRecord& record) override {
    ViewRecord(Operation::kViewQueryRecordAWithoutId, caller, Common::Guid(), argument, record);
  }
  void QueryRecordB(const CallerIdentity& caller, const Common::String& argument,
                    AccessManagement::ProfileRecord& record) override {
    ViewRecord(Operation::kViewQueryRecordBWithoutId, caller, Common::Guid(), argument, record);
  }
  void RunCommandA(const CallerIdentity& caller, const Common::String& first, const Common::String& second) override {
    ViewCommand(Operation::kViewRunCommandAWithoutId, caller, Common::Guid(), first, second);
  }
  void QueryRecordC(const CallerIdentity& caller, const Common::Guid& context_id, const Common::String& argument,
                    AccessManagement::ContextRecord& record) override {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{Operation::kViewQueryRecordC, caller, context_id, {}, 0, {}, {argument}, false});
    ThrowIfFailing(Operation::kViewQueryRecordC);
    record = context_record_;
  }
  void RunCommandB(const CallerIdentity& caller, const Common::Guid& context_id, const Common::String& first,
                   const Common::String& second) override {
    ViewCommand(Operation::kViewRunCommandB, caller, context_id, first, second);
  }

  Common::Error QueryRecordA(const AccessManagement::ProfileIdPair& ids, const CallerIdentity& caller,
                             const Common::String& argument, AccessManagement::ProfileRecord& record) override {
    return VaultRecord(Operation::kVaultQueryRecordA, ids, caller, argument, record);
  }
  Common::Error QueryRecordB(const AccessManagement::ProfileIdPair& ids, const CallerIdentity& caller,
                             const Common::String& argument, AccessManagement::ProfileRecord& record) override {
    return VaultRecord(Operation::kVaultQueryRecordB, ids, caller, argument, record);
  }
  Common::Error RunCommandA(const AccessManagement::ProfileIdPair& ids, const CallerIdentity& caller,
                            const Common::String& first, const Common::String& second) override {
    return VaultCommand(Operation::kVaultRunCommandA, ids, caller, first, second);
  }
  Common::Error QueryRecordC(const AccessManagement::ProfileIdPair& ids, const CallerIdentity& caller,
                             const Common::String& argument, AccessManagement::ContextRecord& record) override {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{Operation::kVaultQueryRecordC, caller, ids.WorkingID, ids.OtherID, 0, {}, {argument}, false});
    const Common::Error failure = Failure(Operation::kVaultQueryRecordC);
    if (failure.GetCode() == 0) record = context_record_;
    return failure;
  }
  Common::Error RunCommandB(const AccessManagement::ProfileIdPair& ids, const CallerIdentity& caller,
                            const Common::String& first, const Common::String& second) override {
    return VaultCommand(Operation::kVaultRunCommandB, ids, caller, first, second);
  }

  // A failure leaves `credentials` as it came.
  Common::Error Resolve(const AccessManagement::Logon& link, AccessManagement::Logon& credentials) override {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{Operation::kResolve, std::nullopt, {}, {}, 0, {}, {link.UserName, link.Password},
                credentials.UserName.empty() && credentials.Password.empty()});
    const Common::Error failure = Failure(Operation::kResolve);
    if (failure.GetCode() != 0) return failure;
    const auto found = links_.find(LinkKey{link.UserName, link.Password});
    if (found == links_.end()) {
      return Common::Error(kUnknownLinkCode, u"The stand-in resolver does not know the link.", COMMON_ERROR_LOCATION());
    }
    credentials = found->second;
    return failure;
  }

 private:
  using Key = std::tuple<std::array<uint8_t, 16>, uint32_t, Common::String>;
  using LinkKey = std::pair<Common::String, Common::String>;

  void Record(Call call) { calls_.push_back(std::move(call)); }
  Common::Error Failure(Operation operation) const {
    const auto found = failures_.find(operation);
    return found == failures_.end() ? Common::Error() : found->second;
  }
  void ThrowIfFailing(Operation operation) const {
    const auto found = failures_.find(operation);
    if (found != failures_.end()) throw found->second;
  }

  void AnswerCredentials(Operation operation, const CallerIdentity& caller, const Common::Guid& id, uint32_t kind,
                         const Common::String& uri, bool& found, Common::Credentials& credentials, bool flag) {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{operation, caller, id, {}, kind, uri, {}, flag});
    ThrowIfFailing(operation);
    const auto entry = credentials_.find(Key{id.Bytes(), kind, uri});
    found = entry != credentials_.end();
    if (found) credentials = entry->second;
  }
  void ViewRecord(Operation operation, const CallerIdentity& caller, const Common::Guid& id,
                  const Common::String& argument, AccessManagement::ProfileRecord& record) {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{operation, caller, id, {}, 0, {}, {argument}, false});
    ThrowIfFailing(operation);
    record = profile_record_;
  }
  void ViewCommand(Operation operation, const CallerIdentity& caller, const Common::Guid& id,
                   const Common::String& first, const Common::String& second) {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{operation, caller, id, {}, 0, {}, {first, second}, false});
    ThrowIfFailing(operation);
  }
  Common::Error VaultRecord(Operation operation, const AccessManagement::ProfileIdPair& ids,
                            const CallerIdentity& caller, const Common::String& argument,
                            AccessManagement::ProfileRecord& record) {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{operation, caller, ids.WorkingID, ids.OtherID, 0, {}, {argument}, false});
    const Common::Error failure = Failure(operation);
    if (failure.GetCode() == 0) record = profile_record_;
    return failure;
  }
  Common::Error VaultCommand(Operation operation, const AccessManagement::ProfileIdPair& ids,
                             const CallerIdentity& caller, const Common::String& first, const Common::String& second) {
    std::lock_guard<std::mutex> hold(lock_);
    Record(Call{operation, caller, ids.WorkingID, ids.OtherID, 0, {}, {first, second}, false});
    return Failure(operation);
  }

  mutable std::mutex lock_;
  std::map<Key, Common::Credentials> credentials_;
  std::map<LinkKey, AccessManagement::Logon> links_;
  std::optional<std::pair<Common::Guid, Common::Guid>> user_context_;
  std::map<Operation, Common::Error> failures_;
  AccessManagement::ProfileRecord profile_record_;
  AccessManagement::ContextRecord context_record_;
  bool flag_answer_ = false;
  std::vector<Call> calls_;
};

}  // namespace PlatformStandin
