// A stand-in for the host's activity context, for tests: it keeps a copy of each unit it gets,
// in order, offers an environment (or none) and the test's service provider, and holds pushed
// cancel handlers as a stack. Not part of what a real host gives the module. Built into the
// program that includes it (it copies units and error values); any thread.
//
//   PlatformStandin::ActivityContextStandin context;
//   context.SetServices(&services);
//   std::thread canceller([&] { context.Cancel(u"operator"); });
//   Common::Error result = command.Execute(context);
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/command/cancel_handler.h"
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
  Common::Error Escalate(const Lyx::View::Unit&, Vum::EscalationDecision&) override { return Common::Error(); }
  void CancelEscalation() override {}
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
  std::shared_ptr<Common::DynamicCaster> ReservedQueryShared() override { return nullptr; }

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

  mutable std::recursive_mutex lock_;
  Runtime::ServiceProvider* services_ = nullptr;
  std::shared_ptr<const Lyx::View::Unit> environment_;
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
