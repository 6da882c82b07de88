/*
 * Picks the listener while the base class's arguments are evaluated, then leaves all the work to
 * Replica. The replica holds the bridge until its own destruction, so the context's handler is in
 * place before Execute and stays until the listening has ended.
 */
#include "enterprise/common/vum/replica/operational_context_replica.h"

#include <memory>

#include "enterprise/common/vum/replica/operational_context_bridge.h"
#include "enterprise/core/workers/operational_context_accessor.h"

namespace Vum {
namespace {

std::shared_ptr<Runtime::ActivityListener> MakeListener(const Common::LineTag& location, Zud::PostOffice& post_office,
                                                        const Lyx::Construction::UnitFactory& factory,
                                                        MessageProcessor* processor) {
  // Looked up once, at construction; a context that appears later is not picked up.
  Core::OperationalContext* context = Core::GetOperationalContextAccessor().GetContext();
  // A real object and not a null pointer, because Replica dereferences its listener when it builds
  // the event processor.
  if (context == nullptr) return std::make_shared<Runtime::NullActivityListener>();
  return std::make_shared<OperationalContextBridge>(location, context, &factory, &post_office, processor);
}

}  // namespace

OperationalContextReplica::OperationalContextReplica(const Common::LineTag& location,
                                                     const ReplicaParameters& parameters, Zud::PostOffice& post_office,
                                                     const Lyx::Construction::UnitFactory& factory,
                                                     MessageProcessor* processor)
    : Replica(location, parameters, post_office, MakeListener(location, post_office, factory, processor), factory) {}

}  // namespace Vum
