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
TailRecursionController::ProcessingDetachment::ProcessingDetachment(TailRecursionController& controller,
                                                                    std::shared_ptr<void>& keep)
    : controller_(controller), keep_(&keep), outer_(t_innermost_pass) {
  t_innermost_pass = this;
}

TailRecursionController::ProcessingDetachment::~ProcessingDetachment() {
  t_innermost_pass = outer_;
  Stop();
}

// Every completion that is not re-entrant runs its loop from here: the loop, its passes and their
// callbacks are made inline.
[[gnu::flatten]] bool TailRecursionController::Continue() {
  if (ProcessingDetachment* const pass = ProcessingDetachment::Find(*this)) {
    // Re-entrant: the loop on this thread's stack holds the owner from here and takes the
    // completion when the current Process returns, unless the thread stays away past one tick.
    const bool first = pass->Take();
    state_.fetch_or(kPending, std::memory_order_acq_rel);
    if (first) {
      if (Service* service = GetServiceInstance()) {
        pass->Start(service->GetTimerSource().CreateMetronome(kDetachDelay));
      }
    }
    return false;
  }
  // An owner that ends its life only where it says needs no hold for a loop whose passes see
  // no re-entrant completion.
  std::shared_ptr<void> keep = hold_in_every_loop_ ? GetSelf() : nullptr;
  // The calling thread takes the controller: its first pass processes whatever is pending. A
  // controller this thread left last, with nothing pending, is its own already.
  const uintptr_t self = ThreadMark();
  uintptr_t state = state_.load(std::memory_order_acquire);
  while (state != self && !state_.compare_exchange_weak(state, self, std::memory_order_acq_rel)) {
  }
  RunLoop(keep, true);
  return true;
}

void TailRecursionController::ProcessLoop() {
  std::shared_ptr<void> keep;
  RunLoop(keep, false);
}

void TailRecursionController::RunLoop(std::shared_ptr<void>& keep, bool entered) {
  const uintptr_t self = ThreadMark();
  for (bool first = true;; first = false) {
    if (!(entered && first) && !TryEnter(self)) break;
    ProcessingDetachment detachment(*this, keep);
    if (!keep && !entered) keep = GetSelf();
    Process();
    // Only a re-entrant completion leaves a completion pending for this thread, and it took the
    // pass and a hold on the owner. Without one the loop ends touching nothing of the
    // controller, which Process may have ended; a completion of another thread is taken by
    // that thread's own loop.
    if (!detachment.IsTaken()) break;
  }
}

bool TailRecursionController::TryEnter(uintptr_t self) {
  uintptr_t state = state_.load(std::memory_order_acquire);
  while ((state & kPending) != 0) {
    if (state_.compare_exchange_weak(state, self, std::memory_order_acq_rel)) return true;
  }
  // Left without a write: the owner mark stays (this thread's, or that of a thread that took
  // the controller meanwhile). A thread's passes of a controller are found on its own stack,
  // so a stale mark only makes the next thread's take a compare-and-swap.
  return false;
}

TailRecursionController::ProcessingDetachment* TailRecursionController::ProcessingDetachment::Find(
    const TailRecursionController& controller) {
  for (ProcessingDetachment* pass = t_innermost_pass; pass != nullptr; pass = pass->outer_) {
    if (&pass->controller_ == &controller) return pass;
  }
  return nullptr;
}

bool TailRecursionController::ProcessingDetachment::Take() {
  if (taken_) return false;
  if (!*keep_) *keep_ = controller_.GetSelf();
  taken_ = true;
  return true;
}

bool TailRecursionController::ProcessingDetachment::IsPending(Job* /*job*/) {
  // Without a re-entrant completion in this pass nothing pending is this pass's to fork.
  return taken_ && (controller_.state_.load(std::memory_order_acquire) & kPending) != 0;
}

std::unique_ptr<Work> TailRecursionController::ProcessingDetachment::CreateWork() {
  TailRecursionController* const controller = &controller_;
  return std::make_unique<SilentWorkAdaptor>([controller] { controller->ProcessLoop(); }, controller->GetSelf());
}

}  // namespace Async
