// The null activity context: what a command points at until the host hands it a context.
#pragma once
#include "enterprise/common/vum/command/activity_context.h"

namespace Vum {

// Answers nothing: all-zero ids, no environment; Escalate, PushCancelHandler and
// PopCancelHandler return the "not supported yet" error 0x01350002, which GetServices,
// GetCancelInfo and ReservedQueryReference throw. No state; any thread.
class ActivityContextStub final : public ActivityContext {
 public:
  void SetResult(const Lyx::View::Unit&) override {}
  Common::Guid GetProcessId() override { return Common::Guid(); }
  Common::Guid GetActivityId() override { return Common::Guid(); }
  Common::Guid ReservedQueryId() override { return Common::Guid(); }
  std::shared_ptr<const Lyx::View::Unit> GetEnvironment() override { return nullptr; }
  void ReservedNotification() override {}
  void SetProgress(const Lyx::View::Unit&) override {}
  void SetBottleneck(const Lyx::View::Unit&) override {}
  Common::Error Escalate(const Lyx::View::Unit& issue, EscalationDecision& decision) override;
  void CancelEscalation() override {}
  Common::DynamicCaster& ReservedQueryReference() override;
  Runtime::ServiceProvider& GetServices() override;
  CancelInfo& GetCancelInfo() override;
  Common::Error PushCancelHandler(CancelHandler& handler) override;
  Common::Error PopCancelHandler() override;
  void SetDetails(std::shared_ptr<const Lyx::View::Unit>) override {}
  std::shared_ptr<AccessManagement::Facade::UserProfile> GetUserProfile() override { return nullptr; }
};

// The module-wide stub, built during static initialisation and kept until unload.
ActivityContextStub& GetActivityContextStub();

}  // namespace Vum
