/*
 * Passes a result between threads: it is stored before the event is set, so Wait reads it after
 * the signal.
 */
#include "enterprise/common/async/waiting_handler.h"

#include "enterprise/common/async/synchronization_callback.h"

namespace Async {

WaitingHandler::WaitingHandler(bool automatic_reset) : event_(/*manual=*/!automatic_reset, /*signalled=*/false) {}

void WaitingHandler::Completed(const Common::Error& result) {
  result_ = result;
  event_.Set();
}

Common::Error WaitingHandler::Wait(Job* job) {
  RunSynchronizationCallbacks(job);
  event_.Wait();
  return result_;
}

}  // namespace Async
