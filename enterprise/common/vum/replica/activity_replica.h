// The replica that follows an activity for a command running in an activity context.
//
//   Vum::ReplicaParameters parameters;
//   parameters.client = child;  parameters.first = 20;  parameters.last = 60;  parameters.total = 100;
//   Common::Error outcome = Vum::ActivityReplica::Run(COMMON_LINE_TAG(), parameters, context);
#pragma once
#include "core/common/error.h"
#include "core/common/line_tag.h"
#include "enterprise/common/vum/command/activity_context.h"
#include "enterprise/common/vum/replica/replica.h"
#include "platform/message_processor.h"

namespace Vum {

// Its listener is an ActivityContextBridge to the context.
class ActivityReplica : public Replica {
 public:
  // Borrows everything it is given; all must outlive the replica.
  ActivityReplica(const Common::LineTag& location, const ReplicaParameters& parameters, ActivityContext& context,
                  Zud::PostOffice& post_office, const Lyx::Construction::UnitFactory& factory,
                  MessageProcessor* processor);

  // Follows on the calling thread, listening with flags 3 when first equals last (no progress
  // wanted), else 7, and returns the outcome of the followed activities. A missing message
  // processor or post office is thrown as Common::Error before anything starts.
  static Common::Error Run(const Common::LineTag& location, const ReplicaParameters& parameters,
                           ActivityContext& context);
};

}  // namespace Vum
