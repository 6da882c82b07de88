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
  // A solve without a solution has nothing to deliver.
  if (decision.Kind == kDecisionSolve && decision.Solution != nullptr) SendSolution(activity_id, *decision.Solution);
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
