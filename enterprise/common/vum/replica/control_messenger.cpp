#include "enterprise/common/vum/replica/control_messenger.h"

#include <memory>
#include <utility>

#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"

namespace Vum {

void ControlMessenger::Send(const Common::Guid& activity_id, const EscalationDecision& decision) {
  if (decision.Kind == kDecisionCancel) {
    SendCancel(activity_id);
    return;
  }
  if (decision.Kind != kDecisionSolve) return;
  if (decision.Solution != nullptr) {
    SendSolution(activity_id, *decision.Solution);
    return;
  }
  // The activity waits for an answer of kind 0, so a solve without a solution is still sent.
  ControlMessage message;
  message.ActivityId = activity_id;
  message.Kind = kControlSolution;
  (void)processor_->Send(message);
}

void ControlMessenger::SendCancel(const Common::Guid& activity_id) {
  ControlMessage message;
  message.ActivityId = activity_id;
  message.Kind = kControlCancel;
  (void)processor_->Send(message);
}

void ControlMessenger::SendSolution(const Common::Guid& activity_id, const Lyx::View::Unit& solution) {
  std::shared_ptr<const Lyx::View::Unit> copy = Lyx::Util::Copy(solution, *factory_);
  ControlMessage message;
  message.ActivityId = activity_id;
  message.Kind = kControlSolution;
  message.Payload = std::move(copy);
  (void)processor_->Send(message);
}

}  // namespace Vum
