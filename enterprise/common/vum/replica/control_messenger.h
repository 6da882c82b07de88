// Sends escalation answers and cancels to running activities as control messages.
//
//   Vum::ControlMessenger messenger(&processor, &factory);
//   messenger.Send(activity_id, decision);  // kind 0: the solution, kind 1: a cancel
#pragma once
#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/vum/replica/escalation_decision.h"
#include "platform/message_processor.h"

namespace Vum {

// Borrows both pointers, which must outlive it. Any thread the processor allows. Whether a
// message was delivered is not reported: the processor's answer is dropped.
class ControlMessenger {
 public:
  ControlMessenger(MessageProcessor* processor, const Lyx::Construction::UnitFactory* factory)
      : processor_(processor), factory_(factory) {}

  // Kind 0: SendSolution with the decision's solution, or a kind-0 message without payload
  // when it has none; kind 1: SendCancel; any other kind sends nothing.
  void Send(const Common::Guid& activity_id, const EscalationDecision& decision);
  // A kind-1 message without payload.
  void SendCancel(const Common::Guid& activity_id);
  // A kind-0 message whose payload is a deep copy of `solution`; a failing copy throws out
  // before anything is sent.
  void SendSolution(const Common::Guid& activity_id, const Lyx::View::Unit& solution);

 private:
  MessageProcessor* processor_;
  const Lyx::Construction::UnitFactory* factory_;
};

}  // namespace Vum
