#include "enterprise/common/async/gateway.h"

#include <new>
#include <utility>

#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/async/detail/gateway_logic.h"
#include "enterprise/common/async/error.h"

namespace Async {
namespace Detail {
namespace {

void Report(const char* expression, int line) { Common::SafeAssert(expression, __FILE__, line); }

// Stores `flag` in `slot`, then destroys the flag the slot held (which releases its own gate).
void StoreFlag(Gateway::FlagSlot& slot, std::unique_ptr<Gateway::Flag> flag) {
  std::unique_ptr<Gateway::Flag> old = std::exchange(slot, std::move(flag));
  old.reset();
}

}  // namespace

std::shared_ptr<GatewayLogic> GatewayLogic::Create() { return std::shared_ptr<GatewayLogic>(new GatewayLogic()); }

void GatewayLogic::StartExclusive(Gateway::FlagSlot& slot) {
  {
    Common::ScopedLock guard(mutex_);
    state_ = STATE_EXCLUSIVE;
  }
  StoreFlag(slot, std::make_unique<FlagLogic>(shared_from_this(), nullptr));
}

std::shared_ptr<Job> GatewayLogic::Capture(uint32_t kind, Gateway::FlagSlot& slot, ActionHandler& handler) {
  std::shared_ptr<CaptureRequest> request = CreateCaptureRequest(kind, slot, handler);
  Enqueue(request);
  return request;
}

std::shared_ptr<GatewayLogic::CaptureRequest> GatewayLogic::CreateCaptureRequest(uint32_t kind,
                                                                                Gateway::FlagSlot& slot,
                                                                                ActionHandler& handler) {
  auto request = std::make_shared<CaptureRequest>(kind, slot, handler, shared_from_this());
  if (slot.get() != nullptr) Report("!Lock.get() && \"Gateway flag is already acquired.\"", __LINE__);
  return request;
}

bool GatewayLogic::HeadAdmissibleLocked() const {
  if (queue_.empty()) return false;
  switch (queue_.front()->kind_) {
    case kExclusive:
      return state_ == STATE_OPEN;
    case kShared:
      return state_ != STATE_EXCLUSIVE;
    default:
      return false;
  }
}

bool GatewayLogic::HeadAdmissible() {
  Common::ScopedLock guard(mutex_);
  return HeadAdmissibleLocked();
}

void GatewayLogic::Enqueue(const std::shared_ptr<CaptureRequest>& request) {
  bool admitted = false;
  {
    Common::ScopedLock guard(mutex_);
    if (request->kind_ == kExclusive) {
      admitted = state_ == STATE_OPEN && queue_.empty();
      if (admitted) state_ = STATE_EXCLUSIVE;
    } else {
      admitted = state_ != STATE_EXCLUSIVE && queued_exclusive_ == 0;
      if (admitted) {
        ++shared_count_;
        state_ = STATE_SHARED;
      }
    }
    if (!admitted) {
      try {
        queue_.push_back(request);
      } catch (const std::bad_alloc&) {
        // Never queued, so never granted: the caller gets the exception, the handler is untouched.
        request->pending_handler_.store(nullptr);
        request->cancelled_.store(true);
        throw;
      }
      if (request->kind_ == kExclusive) ++queued_exclusive_;
    }
  }
  if (admitted) Grant(*request, request, nullptr);
}

void GatewayLogic::Grant(CaptureRequest& request, const std::shared_ptr<CaptureRequest>& me,
                         const GrantMarker& marker) {
  if (!(me.use_count() >= 1 || request.cancelled_.load())) {
    Report("(me.use_count() >= 1 || Cancelled) && \"Premature async gateway job destruction.\"", __LINE__);
  }
  if (request.acquired_.exchange(true)) Report("!Acquired && \"Gateway logic broken.\"", __LINE__);
  // Made before the handler is taken: a capture admitted at once that cannot get its flag gives
  // the admission back and fails with the exception, its handler untouched. A waiter's grant
  // runs where nothing may throw (a releasing flag's destructor), so its handler gets the error.
  std::unique_ptr<FlagLogic> flag;
  try {
    flag = std::make_unique<FlagLogic>(shared_from_this(), marker);
  } catch (const std::bad_alloc&) {
    if (marker) {
      FailWaiter(request);
      return;
    }
    Unhold();
    ReleaseLoop();
    throw;
  }
  ActionHandler* const handler = request.pending_handler_.exchange(nullptr);
  if (handler == nullptr) {
    // Cancelled while waiting: give the admission back.
    flag->held_ = false;
    flag.reset();
    Unhold();
    ReleaseLoop();
    return;
  }
  StoreFlag(*request.lock_, std::move(flag));
  handler->Completed(Common::Success);
}

void GatewayLogic::FailWaiter(CaptureRequest& request) {
  Unhold();
  ActionHandler* const handler = request.pending_handler_.exchange(nullptr);
  if (handler != nullptr) handler->Completed(Common::Error(Common::Error::GetOutOfMemoryRecord()));
}

void GatewayLogic::Unhold() {
  Common::ScopedLock guard(mutex_);
  if (state_ == STATE_OPEN) {
    Report("State != STATE_OPEN", __LINE__);
    return;
  }
  if (state_ == STATE_EXCLUSIVE) {
    state_ = STATE_OPEN;
    return;
  }
  if (shared_count_ <= 0) Report("State == STATE_EXCLUSIVE || SharedCount > 0", __LINE__);
  if (--shared_count_ <= 0) {
    shared_count_ = 0;
    state_ = STATE_OPEN;
  }
}

void GatewayLogic::ReleaseLoop() {
  while (HeadAdmissible()) {
    if (!Continue()) return;
  }
}

void GatewayLogic::Release(FlagLogic& flag) {
  if (!flag.held_) return;
  const GrantMarker marker = flag.marker_;
  Unhold();
  // The grant that made this flag is still running: it looks at the queue when it returns.
  if (!marker || !marker->load()) ReleaseLoop();
  flag.held_ = false;
}

void GatewayLogic::AdmitOne() {
  std::shared_ptr<CaptureRequest> request;
  {
    Common::ScopedLock guard(mutex_);
    if (!HeadAdmissibleLocked()) return;
    request = std::move(queue_.front());
    queue_.pop_front();
    if (request->kind_ == kExclusive) {
      --queued_exclusive_;
      state_ = STATE_EXCLUSIVE;
    } else {
      ++shared_count_;
      state_ = STATE_SHARED;
    }
  }
  DetachSatisfyProcess fork(*this);
  GrantMarker marker;
  try {
    marker = std::make_shared<std::atomic<bool>>(true);
  } catch (const std::bad_alloc&) {
    request->acquired_.store(true);
    FailWaiter(*request);
    return;
  }
  Grant(*request, request, marker);
  marker->exchange(false);
}

void GatewayLogic::AdmitWaiting() {
  AdmitOne();
  ReleaseLoop();
}

GatewayLogic::CaptureRequest::~CaptureRequest() {
  if (!acquired_.load() && !cancelled_.load()) {
    Report("(Acquired || Cancelled) && \"Premature async gateway job destruction.\"", __LINE__);
  }
}

WorkDescription GatewayLogic::CaptureRequest::Describe() const {
  const uint32_t key =
      kind_ == kExclusive ? Common::Texts::kAsyncGatewayExclusiveCapture : Common::Texts::kAsyncGatewaySharedCapture;
  const char16_t* text = Common::LookupLocalizedText(key);
  return MakeWorkDescription(text != nullptr ? Common::String(text) : Common::String(), COMMON_ERROR_LOCATION());
}

void GatewayLogic::CaptureRequest::Cancel() {
  const Common::Error cancelled = MakeCancelledError(COMMON_ERROR_LOCATION());
  cancelled_.store(true);
  if (ActionHandler* const handler = pending_handler_.exchange(nullptr)) handler->Completed(cancelled);
}

void GatewayLogic::FlagLogic::Release() { logic_->Release(*this); }

bool GatewayLogic::DetachSatisfyProcess::IsPending(Job* /*job*/) { return logic_.HeadAdmissible(); }

std::unique_ptr<Work> GatewayLogic::DetachSatisfyProcess::CreateWork() {
  std::shared_ptr<GatewayLogic> logic = logic_.shared_from_this();
  GatewayLogic* const target = logic.get();
  return std::make_unique<SilentWorkAdaptor>([target] { target->AdmitWaiting(); }, std::move(logic));
}

}  // namespace Detail

Gateway::Gateway() : logic_(Detail::GatewayLogic::Create()) {}

Gateway::Gateway(FlagSlot& slot) : logic_(Detail::GatewayLogic::Create()) { logic_->StartExclusive(slot); }

Gateway::~Gateway() = default;

std::shared_ptr<Job> Gateway::CaptureExclusive(FlagSlot& slot, ActionHandler& handler) {
  return logic_->Capture(Detail::GatewayLogic::kExclusive, slot, handler);
}

std::shared_ptr<Job> Gateway::CaptureShared(FlagSlot& slot, ActionHandler& handler) {
  return logic_->Capture(Detail::GatewayLogic::kShared, slot, handler);
}

}  // namespace Async
