// Where a followed activity's issue is put to the caller: it blocks until answered.
#pragma once
#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/vum/replica/escalation_decision.h"

namespace Vum {

class EscalationCallback : private Common::NonCopyable {
 public:
  EscalationCallback() = default;
  virtual ~EscalationCallback() = default;

  // Blocks until the issue is answered (the answer goes into `decision`) or withdrawn with
  // CancelEscalation from another thread.
  virtual Common::Error Escalate(const Common::Guid& activity_id, const Lyx::View::Unit& issue,
                                 EscalationDecision& decision) = 0;
  // Withdraws a pending Escalate; any thread.
  virtual Common::Error CancelEscalation() = 0;
};

}  // namespace Vum
