// A handler that adds fixed attribute values to every event before passing it on.
//
//   std::shared_ptr<NRV::EventHandler> stamped =
//       NRV::CreateOverridingEventHandler(inner, {{"BackupPlanID", plan_id}});
#pragma once
#include <map>
#include <memory>
#include <string>

#include "core/common/string.h"
#include "enterprise/nrv/common/event_handler.h"

namespace NRV {

// Attribute values by narrow key, keys unique in byte order (the form of the events' map).
using EventAttributes = std::map<std::string, Common::String>;

// A new handler, owned by the caller, that hands each event to the operation of the same name
// of `inner` with `values` added to a copy of its attributes: a key the event already has
// keeps the event's value. Finalize reaches `inner` once with the same canceller; what
// `inner` throws passes through. The handler keeps a share of `inner` and a copy of
// `values`. Throws Common::Error kInternalErrorCode for a null `inner`.
std::unique_ptr<EventHandler> CreateOverridingEventHandler(const std::shared_ptr<EventHandler>& inner,
                                                           const EventAttributes& values);

}  // namespace NRV
