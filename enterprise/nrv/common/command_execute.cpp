// Synchronous sub-command execution.
#include "enterprise/nrv/common/command_execute.h"

#include "core/common/line_tag.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "enterprise/common/vum/escalation_utils.h"
#include "enterprise/common/vum/replica/operational_context_replica.h"
#include "enterprise/common/vum/replica/replica_parameters.h"
#include "enterprise/core/workers/operational_context_accessor.h"
#include "platform/message_processor.h"
#include "platform/operational_context.h"

namespace NRV {

Vum::CommandActivityRequest OverlayOperationalContext(const Vum::CommandActivityRequest& request,
                                                      const Lyx::Construction::UnitFactory& factory) {
  Vum::CommandActivityRequest copy = request;
  Vum::StringMap values;
  if (Core::OperationalContext* context = Core::GetOperationalContextAccessor().GetContext()) {
    context->GetStringMap(values);
  }
  // An empty map would still mark the environment as a string map.
  if (values.empty()) return copy;
  copy.Environment = Vum::OverlayStringMap(copy.Environment, values, factory);
  return copy;
}

Common::Error SyncExecuteCommandImpl(const Vum::CommandActivityRequest& request, Vum::MessageProcessor& processor,
                                     Zud::PostOffice& post_office, const Lyx::Construction::UnitFactory& factory,
                                     Common::Guid& activity_id) {
  const Vum::CommandActivityRequest enriched = OverlayOperationalContext(request, factory);
  const Common::Error started = processor.StartActivity(Vum::CommandActivityRequest(enriched), activity_id);
  if (started.GetCode() != 0) return started;
  Vum::ReplicaParameters parameters;
  parameters.pattern = Vum::MakeActivityKeyPattern(activity_id);
  parameters.first = 0;
  parameters.last = 100;
  parameters.total = 100;
  Vum::OperationalContextReplica replica(Common::MakeLineTag("command_execute", "SyncExecuteCommandImpl", 54),
                                         parameters, post_office, factory, &processor);
  return replica.Execute(7);
}

Common::Error SyncExecuteCommand(const Vum::CommandActivityRequest& request, Vum::MessageProcessor& processor,
                                 Zud::PostOffice& post_office, const Lyx::Construction::UnitFactory& factory) {
  Common::Guid activity_id;
  return SyncExecuteCommandImpl(request, processor, post_office, factory, activity_id);
}

}  // namespace NRV
