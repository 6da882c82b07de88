// The replica that follows an activity for a command running under the host's operational
// context: progress, escalations and cancels go through an operational-context bridge.
//
//   Vum::OperationalContextReplica replica(COMMON_LINE_TAG(), parameters, post_office, factory, &processor);
//   Common::Error outcome = replica.Execute(7);
#pragma once
#include "core/common/line_tag.h"
#include "enterprise/common/vum/replica/replica.h"
#include "platform/message_processor.h"

namespace Vum {

// Its listener is an OperationalContextBridge when the module's accessor finds the host's
// context, otherwise a null listener (the outcome is still returned).
class OperationalContextReplica : public Replica {
 public:
  // Borrows everything it is given; all must outlive the replica.
  OperationalContextReplica(const Common::LineTag& location, const ReplicaParameters& parameters,
                            Zud::PostOffice& post_office, const Lyx::Construction::UnitFactory& factory,
                            MessageProcessor* processor);
};

}  // namespace Vum
