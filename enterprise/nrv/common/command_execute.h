// Running a command as an activity and waiting for its end on the calling thread, with the
// host's operational context values in its environment and its progress passed on to that
// context.
//
//   Common::Error result = NRV::SyncExecuteCommand(request, processor, post_office, factory);
#pragma once
#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/vum/command/command_activity.h"

namespace Vum {
class MessageProcessor;
}  // namespace Vum
namespace Zud {
class PostOffice;
}  // namespace Zud

namespace NRV {

// A copy of `request` whose environment is the host's operational context string values laid
// over the old environment (Vum::OverlayStringMap with `factory`); without a context, or when it
// has no values, the environment is left as it is. Object-model failures are thrown as
// Common::Error.
Vum::CommandActivityRequest OverlayOperationalContext(const Vum::CommandActivityRequest& request,
                                                      const Lyx::Construction::UnitFactory& factory);

// Starts OverlayOperationalContext(request) through `processor`, which writes the activity's ID
// into `activity_id`; a start failure (head code not 0) is returned and nothing is followed.
// Otherwise follows the activity's stored objects in `post_office` until it completes, its
// progress reaching the operational context as 0 to 100, and returns the outcome. Blocks the
// calling thread; everything is borrowed for the call. Errors of building the request or the
// follower are thrown as Common::Error.
[[nodiscard]] Common::Error SyncExecuteCommandImpl(const Vum::CommandActivityRequest& request,
                                                   Vum::MessageProcessor& processor, Zud::PostOffice& post_office,
                                                   const Lyx::Construction::UnitFactory& factory,
                                                   Common::Guid& activity_id);
// The same with an activity ID of its own.
[[nodiscard]] Common::Error SyncExecuteCommand(const Vum::CommandActivityRequest& request,
                                               Vum::MessageProcessor& processor, Zud::PostOffice& post_office,
                                               const Lyx::Construction::UnitFactory& factory);

}  // namespace NRV
