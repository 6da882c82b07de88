// Performs one action again and again until it fails or is cancelled.
//
//   std::shared_ptr<Async::Job> reader = Async::StartCyclicRunner(std::move(read_news), handler);
//   ... reader->Cancel();  // handler receives the cancelled error once
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"

namespace Async {

// Performs `action` (taken over) until a performance fails; `handler` receives that failure
// once (the cancelled error 0xF90002 after Cancel). A failure reported inside the action's
// Perform comes wrapped in 0xF90004 naming the runner. Performances that complete inside their
// Perform repeat in a loop on the same thread, at constant stack depth; the others repeat from
// the completion, on its thread. The caller holds the job until the handler has been called.
std::shared_ptr<Job> StartCyclicRunner(std::unique_ptr<Action> action, ActionHandler& handler);

}  // namespace Async
