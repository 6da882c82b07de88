// The activity context that forwards every operation to another context.
#pragma once
#include <memory>
#include <utility>

#include "enterprise/common/vum/command/activity_context.h"

namespace Vum {

// The owned context, when there is one, is deleted with the delegate; calls go to the target.
class ActivityContextDelegate : public virtual ActivityContext {
 public:
  // `target` is borrowed and must outlive the delegate.
  explicit ActivityContextDelegate(ActivityContext& target) : target_(&target) {}
  explicit ActivityContextDelegate(std::unique_ptr<ActivityContext> owned)
      : owned_(std::move(owned)), target_(owned_.get()) {}

  void SetResult(const Lyx::View::Unit& result) override { target_->SetResult(result); }
  Common::Guid GetProcessId() override { return target_->GetProcessId(); }
  Common::Guid GetActivityId() override { return target_->GetActivityId(); }
  Common::Guid ReservedQueryId() override { return target_->ReservedQueryId(); }
  std::shared_ptr<const Lyx::View::Unit> GetEnvironment() override { return target_->GetEnvironment(); }
  void ReservedNotification() override { target_->ReservedNotification(); }
  void SetProgress(const Lyx::View::Unit& progress) override { target_->SetProgress(progress); }
  void SetBottleneck(const Lyx::View::Unit& bottleneck) override { target_->SetBottleneck(bottleneck); }
  Common::Error Escalate(const Lyx::View::Unit& issue, EscalationDecision& decision) override {
    return target_->Escalate(issue, decision);
  }
  void CancelEscalation() override { target_->CancelEscalation(); }
  Common::DynamicCaster& ReservedQueryReference() override { return target_->ReservedQueryReference(); }
  Runtime::ServiceProvider& GetServices() override { return target_->GetServices(); }
  CancelInfo& GetCancelInfo() override { return target_->GetCancelInfo(); }
  Common::Error PushCancelHandler(CancelHandler& handler) override { return target_->PushCancelHandler(handler); }
  Common::Error PopCancelHandler() override { return target_->PopCancelHandler(); }
  void SetDetails(std::shared_ptr<const Lyx::View::Unit> details) override { target_->SetDetails(std::move(details)); }
  std::shared_ptr<AccessManagement::Facade::UserProfile> GetUserProfile() override {
    return target_->GetUserProfile();
  }

 protected:
  ActivityContext& Target() const { return *target_; }

 private:
  std::unique_ptr<ActivityContext> owned_;
  ActivityContext* target_;
};

}  // namespace Vum
