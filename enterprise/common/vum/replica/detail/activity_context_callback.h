// The escalation callback that puts an issue to an activity context.
#pragma once
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/replica/escalation_callback.h"

namespace Vum::Detail {

// Borrows the context, which must outlive the callback.
class ActivityContextCallback final : public EscalationCallback {
 public:
  explicit ActivityContextCallback(ActivityContext& context) : context_(&context) {}

  // What the context's Escalate answers; the activity id is not passed on.
  Common::Error Escalate(const Common::Guid&, const Lyx::View::Unit& issue, EscalationDecision& decision) override {
    return context_->Escalate(issue, decision);
  }
  // Always success.
  Common::Error CancelEscalation() override {
    context_->CancelEscalation();
    return Common::Error();
  }

 private:
  ActivityContext* context_;
};

}  // namespace Vum::Detail
