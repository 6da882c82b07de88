#include "enterprise/common/vum/command/cancel_handler.h"

#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/common/vum/command/activity_context.h"

namespace Vum {

void CancelHandlerStack::Push(CancelHandler& handler) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  handlers_.push_back(&handler);
  if (cancelled_) CancelOne(handler, reason_);
}

void CancelHandlerStack::Pop() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!handlers_.empty()) handlers_.pop_back();
}

Common::Error CancelHandlerStack::Cancel(const Common::Error& reason) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  cancelled_ = true;
  reason_ = reason;
  // By index: a handler may push or pop on this thread while it is cancelled.
  for (size_t i = handlers_.size(); i > 0; --i) {
    if (i > handlers_.size()) continue;
    CancelOne(*handlers_[i - 1], reason);
  }
  return Common::Success;
}

void CancelHandlerStack::CancelOne(CancelHandler& handler, const Common::Error& reason) {
  // A thrown error is treated like a returned one, so one failing handler cannot leave the
  // older ones uncancelled or fail the cancelling host thread.
  Common::Error result;
  try {
    result = handler.Cancel(reason);
  } catch (const Common::Error& thrown) {
    result = thrown;
  }
  if (result.IsFailure()) Common::TraceError(Common::kLogDetail, result);
}

CancelHandlerScope::CancelHandlerScope(ActivityContext& context, CancelHandler& handler) : context_(&context) {
  const Common::Error pushed = context.PushCancelHandler(handler);
  if (pushed.IsFailure()) throw pushed;
}

CancelHandlerScope::~CancelHandlerScope() {
  Common::Error popped;
  try {
    popped = context_->PopCancelHandler();
  } catch (const Common::Error& thrown) {
    popped = thrown;
  }
  if (popped.IsFailure()) Common::TraceError(Common::kLogDetail, popped);
}

}  // namespace Vum
