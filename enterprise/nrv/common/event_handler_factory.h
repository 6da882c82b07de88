// The addon interface through which loaded addons contribute archive-event handlers, and the
// factory that collects the handlers of every such addon into one group.
//
//   std::unique_ptr<NRV::EventHandlerFactory> factory = NRV::CreateEventHandlerFactoryOverAddons();
//   std::shared_ptr<NRV::EventHandler> addons = factory->CreateEventHandler(services);
#pragma once
#include <memory>

#include "core/common/non_copyable.h"
#include "enterprise/nrv/common/event_handler.h"

namespace Runtime {
class ServiceProvider;
}  // namespace Runtime

namespace NRV {

// Offered by addons of other modules under "PN3NRV19EventHandlerFactoryE"; the slot order is
// shared with them.
class EventHandlerFactory : private Common::NonCopyable {
 public:
  virtual ~EventHandlerFactory() = default;

  // A handler of the events of a run with `services`, or empty when the addon has none.
  // Failures are thrown as Common::Error.
  virtual std::shared_ptr<EventHandler> CreateEventHandler(Runtime::ServiceProvider& services) = 0;

 protected:
  EventHandlerFactory() = default;
};

// A factory, owned by the caller, whose CreateEventHandler asks every loaded addon that is an
// EventHandlerFactory (through an addons browser made now with an empty name) and returns the
// group of their non-empty handlers in the host's order: never empty, and a group without
// members when no addon or no browser is there. An addon's failure passes through. The
// addons are walked on the calling thread.
std::unique_ptr<EventHandlerFactory> CreateEventHandlerFactoryOverAddons();

}  // namespace NRV
