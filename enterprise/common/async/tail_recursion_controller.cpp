#include "enterprise/common/async/tail_recursion_controller.h"

#include <utility>

#include "enterprise/common/async/service.h"

namespace Async {
namespace {

// The tick after which a pending completion leaves a busy loop thread, in the timer source's
// milliseconds.
constexpr uint32_t kDetachDelay = 60;

// The calling thread's mark in the state word: never 0, its low bit clear.
uintptr_t ThreadMark() {
  alignas(2) static thread_local char mark;
  return reinterpret_cast<uintptr_t>(&mark);
}

// The calling thread's innermost pass of any controller.
thread_local TailRecursionController::ProcessingDetachment* t_innermost_pass = nullptr;

}  // namespace

// Made and destroyed once a pass, in RunLoop.
TailRecursionController::ProcessingDetachment::ProcessingDetachment(TailRecursionController& controller)
    : controller_(controller), outer_(t_innermost_pass) {
  t_innermost_pass = this;
}

TailRecursionController::ProcessingDetachment::~ProcessingDetachment() {
  t_innermost_pass = outer_;
  Stop();
}

bool TailRecursionController::Continue() {
  const uintptr_t self = ThreadMark();
  if ((state_.load(std::memory_order_acquire) & ~kPending) == self) {
    // Re-entrant: the loop on this thread's stack holds the owner and takes it when the current
    // Process returns, unless the thread stays away past one tick.
    ProcessingDetachment* const detachment = ProcessingDetachment::Take(*this);
    state_.fetch_or(kPending, std::memory_order_acq_rel);
    if (detachment != nullptr) {
      if (Service* service = GetServiceInstance()) {
        detachment->Start(service->GetTimerSource().CreateMetronome(kDetachDelay));
      }
    }
    return false;
  }
  std::shared_ptr<void> keep = GetSelf();
  // An idle controller is taken at once: the same as marking the completion pending and
  // taking it in the loop's first pass.
  uintptr_t idle = 0;
  const bool entered = state_.compare_exchange_strong(idle, self, std::memory_order_acq_rel);
  if (!entered) state_.fetch_or(kPending, std::memory_order_acq_rel);
  RunLoop(std::move(keep), entered);
  return true;
}

void TailRecursionController::ProcessLoop() { RunLoop(nullptr, false); }

void TailRecursionController::RunLoop(std::shared_ptr<void> keep, bool entered) {
  const uintptr_t self = ThreadMark();
  for (bool again = false;; again = true) {
    if (!(entered && !again) && !TryEnter(self, again)) break;
    ProcessingDetachment detachment(*this);
    try {
      if (!keep) keep = GetSelf();
      Process();
    } catch (...) {
      // Left by a throw: a later Continue on this thread finds no loop to pick it up.
      LeaveOwnership(self);
      throw;
    }
  }
}

void TailRecursionController::LeaveOwnership(uintptr_t self) {
  uintptr_t state = state_.load(std::memory_order_acquire);
  while ((state & ~kPending) == self) {
    if (state_.compare_exchange_weak(state, state & kPending, std::memory_order_acq_rel)) return;
  }
}

bool TailRecursionController::TryEnter(uintptr_t self, bool again) {
  uintptr_t state = state_.load(std::memory_order_acquire);
  for (;;) {
    if ((state & kPending) != 0) {
      if (state_.compare_exchange_weak(state, self, std::memory_order_acq_rel)) return true;
      continue;
    }
    if (!again || state != self) return false;
    if (state_.compare_exchange_weak(state, 0, std::memory_order_acq_rel)) return false;
  }
}

TailRecursionController::ProcessingDetachment* TailRecursionController::ProcessingDetachment::Take(
    const TailRecursionController& controller) {
  for (ProcessingDetachment* pass = t_innermost_pass; pass != nullptr; pass = pass->outer_) {
    if (&pass->controller_ != &controller) continue;
    if (pass->taken_) return nullptr;
    pass->taken_ = true;
    return pass;
  }
  return nullptr;
}

bool TailRecursionController::ProcessingDetachment::IsPending(Job* /*job*/) {
  return (controller_.state_.load(std::memory_order_acquire) & kPending) != 0;
}

std::unique_ptr<Work> TailRecursionController::ProcessingDetachment::CreateWork() {
  TailRecursionController* const controller = &controller_;
  return std::make_unique<SilentWorkAdaptor>([controller] { controller->ProcessLoop(); }, controller->GetSelf());
}

}  // namespace Async
