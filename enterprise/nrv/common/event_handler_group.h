// A handler that hands every archive event to several handlers in order.
//
//   std::unique_ptr<NRV::EventHandler> both = NRV::MakeEventHandlerPair(monitor, addons);
#pragma once
#include <memory>
#include <vector>

#include "enterprise/nrv/common/event_handler.h"

namespace NRV {

// Each operation (the five events and Finalize) calls the members' operation of the same name
// in list order with the same record. A Common::Error a member throws is logged at level 1 on
// "nrv" and does not stop the walk; after it the last caught failure whose head code is not 0
// is thrown (an error of code 0 replaces no earlier failure). Another exception ends the walk
// at once. The list is fixed; members may not be null. One thread at a time.
std::unique_ptr<EventHandler> MakeEventHandlerGroup(const std::vector<std::shared_ptr<EventHandler>>& handlers);
// The group of `first`, then `second`.
std::unique_ptr<EventHandler> MakeEventHandlerPair(const std::shared_ptr<EventHandler>& first,
                                                   const std::shared_ptr<EventHandler>& second);

}  // namespace NRV
