// A stand-in for the host's activity context, for tests: it keeps a copy of each unit it gets,
// in order, offers an environment (or none) and the test's service provider, and holds pushed
// cancel handlers as a stack. Its Escalate keeps a copy of the issue and blocks until a test
// answers or CancelEscalation withdraws it. Not part of what a real host gives the module. Built
// into the program that includes it (it copies units and error values); any thread.
//
//   PlatformStandin::ActivityContextStandin context;
//   context.SetServices(&services);
//   std::thread canceller([&] { context.Cancel(u"operator"); });
//   Common::Error result = command.Execute(context);
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_location.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/cancel_handler.h"
#include "enterprise/common/vum/replica/escalation_decision.h"
#include "platform/service_provider.h"

namespace PlatformStandin {

class ActivityContextStandin final : public Vum::ActivityContext, private Vum::CancelInfo {
 public:
  enum class UnitKind { kResult, kDetails, kProgress, kBottleneck };
  // A copy of a unit the context got; null for null details.
  struct Received {
    UnitKind kind;
    std::shared_ptr<const Lyx::View::Unit> unit;
  };

  void SetServices(Runtime::ServiceProvider* services) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    services_ = services;
  }
  void SetEnvironment(std::shared_ptr<const Lyx::View::Unit> environment) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    environment_ = std::move(environment);
  }
  // The profile GetUserProfile answers from now on; null answers none.
  void SetUserProfile(std::shared_ptr<AccessManagement::Facade::UserProfile> profile) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    user_profile_ = std::move(profile);
  }
  void SetIds(const Common::Guid& process_id, const Common::Guid& activity_id) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    process_id_ = process_id;
    activity_id_ = activity_id;
  }
  // From now on GetCancelledBy fails with `error` (a success error: answers again).
  void SetCancelledByError(Common::Error error) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    cancelled_by_error_ = std::move(error);
  }
  // From now on pushes (pops) are refused with `error`, the handler stack unchanged.
  void SetPushError(Common::Error error) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    push_error_ = std::move(error);
  }
  void SetPopError(Common::Error error) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    pop_error_ = std::move(error);
  }

  // The first call marks the activity cancelled by `user` and cancels the pushed handlers,
  // newest first, with `reason`, under the context's lock (pushes and pops of other threads
  // wait); a handler pushed later is cancelled inside its push. Later calls do nothing and
  // answer false. A handler's exception passes to the caller.
  bool Cancel(const Common::String& user, const Common::Error& reason = Common::Error()) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (cancelled_) return false;
    cancelled_ = true;
    user_ = user;
    reason_ = reason;
    for (size_t i = handlers_.size(); i > 0; --i) {
      if (i > handlers_.size()) continue;
      ++cancel_calls_;
      (void)handlers_[i - 1]->Cancel(reason_);
    }
    return true;
  }

  // What a withdrawn Escalate returns; its decision is left as it came.
  static constexpr uint32_t kWithdrawnCode = 0xE000000Au;

  // True once `count` Escalate calls have come (answered or not), false after `timeout`.
  bool WaitForEscalation(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::recursive_mutex> hold(lock_);
    return escalation_signal_.wait_for(hold, timeout, [&] { return issues_.size() >= count; });
  }
  // The pending Escalate, or the next one when none is pending, copies `decision` into its
  // slot and returns `result`. Answers given ahead are taken in order.
  void AnswerEscalation(Common::Error result, Vum::EscalationDecision decision) {
    {
      std::lock_guard<std::recursive_mutex> hold(lock_);
      answers_.push_back(Answer{std::move(result), std::move(decision)});
    }
    escalation_signal_.notify_all();
  }
  // Copies of the issues escalated so far, oldest first.
  std::vector<std::shared_ptr<const Lyx::View::Unit>> EscalatedIssues() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return issues_;
  }
  // CancelEscalation calls so far, also those that found nothing pending.
  size_t CancelEscalationCount() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return cancel_escalations_;
  }
  // True while an Escalate waits.
  bool IsEscalationPending() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return pending_ > 0;
  }

  std::vector<Received> Units() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return received_;
  }
  // The copies of one kind, oldest first.
  std::vector<std::shared_ptr<const Lyx::View::Unit>> Units(UnitKind kind) const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    std::vector<std::shared_ptr<const Lyx::View::Unit>> units;
    for (const Received& received : received_) {
      if (received.kind == kind) units.push_back(received.unit);
    }
    return units;
  }
  size_t HandlerCount() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return handlers_.size();
  }
  size_t PushCount() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return pushes_;
  }
  size_t PopCount() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return pops_;
  }
  // Handler Cancel calls made so far.
  size_t CancelCalls() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return cancel_calls_;
  }

  void SetResult(const Lyx::View::Unit& result) override { Keep(UnitKind::kResult, &result); }
  Common::Guid GetProcessId() override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return process_id_;
  }
  Common::Guid GetActivityId() override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return activity_id_;
  }
  Common::Guid ReservedQueryId() override { return Common::Guid(); }
  std::shared_ptr<const Lyx::View::Unit> GetEnvironment() override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return environment_;
  }
  void ReservedNotification() override {}
  void SetProgress(const Lyx::View::Unit& progress) override { Keep(UnitKind::kProgress, &progress); }
  void SetBottleneck(const Lyx::View::Unit& bottleneck) override { Keep(UnitKind::kBottleneck, &bottleneck); }
  // Blocks until answered (returns the answer's result) or withdrawn (returns kWithdrawnCode,
  // the decision untouched).
  Common::Error Escalate(const Lyx::View::Unit& issue, Vum::EscalationDecision& decision) override {
    std::shared_ptr<const Lyx::View::Unit> copy = Lyx::Util::Copy(issue, Lyx::GetDefaultUnitFactory());
    std::unique_lock<std::recursive_mutex> hold(lock_);
    issues_.push_back(std::move(copy));
    const uint64_t withdrawals = withdrawals_;
    ++pending_;
    escalation_signal_.notify_all();
    escalation_signal_.wait(hold, [&] { return !answers_.empty() || withdrawals_ != withdrawals; });
    --pending_;
    // An answer that came together with a withdrawal wins.
    if (answers_.empty()) {
      return Common::Error(kWithdrawnCode, u"The escalation was withdrawn.", COMMON_ERROR_LOCATION());
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    decision = std::move(answer.decision);
    return answer.result;
  }
  // Withdraws the pending Escalate calls; with none pending it only counts.
  void CancelEscalation() override {
    {
      std::lock_guard<std::recursive_mutex> hold(lock_);
      ++cancel_escalations_;
      if (pending_ > 0) ++withdrawals_;
    }
    escalation_signal_.notify_all();
  }
  Common::DynamicCaster& ReservedQueryReference() override { throw std::logic_error("not offered by the stand-in"); }
  Runtime::ServiceProvider& GetServices() override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (services_ == nullptr) throw std::logic_error("the test gave the context no service provider");
    return *services_;
  }
  Vum::CancelInfo& GetCancelInfo() override { return *this; }
  Common::Error PushCancelHandler(Vum::CancelHandler& handler) override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (push_error_.IsFailure()) return push_error_;
    ++pushes_;
    handlers_.push_back(&handler);
    if (cancelled_) {
      ++cancel_calls_;
      (void)handler.Cancel(reason_);
    }
    return Common::Error();
  }
  Common::Error PopCancelHandler() override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (pop_error_.IsFailure()) return pop_error_;
    ++pops_;
    if (!handlers_.empty()) handlers_.pop_back();
    return Common::Error();
  }
  void SetDetails(std::shared_ptr<const Lyx::View::Unit> details) override { Keep(UnitKind::kDetails, details.get()); }
  // The profile SetUserProfile gave, or null.
  std::shared_ptr<AccessManagement::Facade::UserProfile> GetUserProfile() override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    ++user_profile_requests_;
    return user_profile_;
  }
  // GetUserProfile calls so far.
  size_t UserProfileRequests() const {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return user_profile_requests_;
  }

 private:
  Common::Error GetCancelledBy(Common::String& user) override {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (cancelled_by_error_.IsFailure()) return cancelled_by_error_;
    user = user_;
    return Common::Error();
  }

  void Keep(UnitKind kind, const Lyx::View::Unit* unit) {
    std::shared_ptr<const Lyx::View::Unit> copy;
    if (unit != nullptr) copy = Lyx::Util::Copy(*unit, Lyx::GetDefaultUnitFactory());
    std::lock_guard<std::recursive_mutex> hold(lock_);
    received_.push_back(Received{kind, std::move(copy)});
  }

  struct Answer {
    Common::Error result;
    Vum::EscalationDecision decision;
  };

  mutable std::recursive_mutex lock_;
  mutable std::condition_variable_any escalation_signal_;
  std::vector<std::shared_ptr<const Lyx::View::Unit>> issues_;
  std::deque<Answer> answers_;
  size_t pending_ = 0;
  uint64_t withdrawals_ = 0;
  size_t cancel_escalations_ = 0;
  Runtime::ServiceProvider* services_ = nullptr;
  std::shared_ptr<const Lyx::View::Unit> environment_;
  std::shared_ptr<AccessManagement::Facade::UserProfile> user_profile_;
  size_t user_profile_requests_ = 0;
  Common::Guid process_id_;
  Common::Guid activity_id_;
  Common::Error cancelled_by_error_;
  Common::Error push_error_;
  Common::Error pop_error_;
  std::vector<Vum::CancelHandler*> handlers_;
  bool cancelled_ = false;
  Common::String user_;
  Common::Error reason_;
  std::vector<Received> received_;
  size_t pushes_ = 0;
  size_t pops_ = 0;
  size_t cancel_calls_ = 0;
};

}  // namespace PlatformStandin
