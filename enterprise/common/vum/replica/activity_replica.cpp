#include "enterprise/common/vum/replica/activity_replica.h"

#include <memory>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/replica/activity_context_bridge.h"

namespace Vum {

ActivityReplica::ActivityReplica(const Common::LineTag& location, const ReplicaParameters& parameters,
                                 ActivityContext& context, Zud::PostOffice& post_office,
                                 const Lyx::Construction::UnitFactory& factory, MessageProcessor* processor)
    : Replica(location, parameters, post_office, std::make_shared<ActivityContextBridge>(location, context, processor),
              factory) {}

Common::Error ActivityReplica::Run(const Common::LineTag& location, const ReplicaParameters& parameters,
                                   ActivityContext& context) {
  const Runtime::ServiceHolder services(&context.GetServices());
  MessageProcessor& processor = services.GetMessageProcessor();
  const Lyx::Construction::UnitFactory* host_factory = Runtime::ServiceHolder::GetUnitFactory();
  // The in-memory factory when the host gives none.
  const Lyx::Construction::UnitFactory& factory =
      host_factory != nullptr ? *host_factory : Lyx::GetDefaultUnitFactory();
  Zud::PostOffice& post_office = services.GetPostOffice();
  ActivityReplica replica(location, parameters, context, post_office, factory, &processor);
  const uint32_t flags = parameters.first == parameters.last
                             ? Runtime::kListenState | Runtime::kListenEscalation
                             : Runtime::kListenState | Runtime::kListenEscalation | Runtime::kListenProgress;
  return replica.Execute(flags);
}

}  // namespace Vum
