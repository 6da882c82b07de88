#include "enterprise/common/async/tail_recursion_controller.h"

#include <utility>

#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/async/service.h"

namespace Async {
namespace {

// The tick after which a pending completion leaves a busy loop thread, in the timer source's
// milliseconds.
constexpr uint32_t kDetachDelay = 60;

}  // namespace

bool TailRecursionController::Continue() {
  const std::shared_ptr<void> keep = GetSelf();
  ProcessingDetachment* detachment = nullptr;
  bool on_owner = false;
  {
    Common::ScopedLock guard(mutex_);
    detachment = std::exchange(current_, nullptr);
    on_owner = has_owner_ && pthread_equal(owner_, pthread_self()) != 0;
    pending_ = true;
  }
  if (!on_owner) {
    ProcessLoop();
    return true;
  }
  // Re-entrant: the running loop takes it when the current Process returns, unless the
  // thread stays away past one tick.
  if (detachment != nullptr) {
    if (Service* service = GetServiceInstance()) {
      detachment->Start(service->GetTimerSource().CreateMetronome(kDetachDelay));
    }
  }
  return false;
}

void TailRecursionController::ProcessLoop() {
  std::shared_ptr<void> keep;
  for (bool again = false;; again = true) {
    ProcessingDetachment detachment(*this);
    if (!TryEnter(detachment, again)) break;
    try {
      if (!keep) keep = GetSelf();
      Process();
    } catch (...) {
      // Left by a throw: a later Continue on this thread finds no loop to pick it up.
      LeaveOwnership();
      throw;
    }
  }
}

void TailRecursionController::LeaveOwnership() {
  Common::ScopedLock guard(mutex_);
  if (has_owner_ && pthread_equal(owner_, pthread_self()) != 0) has_owner_ = false;
}

bool TailRecursionController::TryEnter(ProcessingDetachment& detachment, bool again) {
  Common::ScopedLock guard(mutex_);
  const pthread_t self = pthread_self();
  if (pending_) {
    pending_ = false;
    has_owner_ = true;
    owner_ = self;
    current_ = &detachment;
    return true;
  }
  if (again && has_owner_ && pthread_equal(owner_, self) != 0) has_owner_ = false;
  return false;
}

TailRecursionController::ProcessingDetachment::~ProcessingDetachment() {
  {
    Common::ScopedLock guard(controller_.mutex_);
    if (controller_.current_ == this) controller_.current_ = nullptr;
  }
  Stop();
}

bool TailRecursionController::ProcessingDetachment::IsPending(Job* /*job*/) {
  Common::ScopedLock guard(controller_.mutex_);
  return controller_.pending_;
}

std::unique_ptr<Work> TailRecursionController::ProcessingDetachment::CreateWork() {
  TailRecursionController* const controller = &controller_;
  return std::make_unique<SilentWorkAdaptor>([controller] { controller->ProcessLoop(); }, controller->GetSelf());
}

}  // namespace Async
