#include "enterprise/common/vum/command/lock_batch.h"

#include <utility>

#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/placeholders.h"
#include "core/common/trace.h"
#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/vum/command/async_lock.h"
#include "enterprise/common/vum/command/command_errors.h"
#include "enterprise/common/vum/command/detail/command_location.h"

namespace Vum {
namespace {

Common::String LockText(uint32_t key, const Common::String& name) {
  const char16_t* pattern = Common::LookupLocalizedText(key);
  return Common::SubstitutePlaceholders(pattern == nullptr ? Common::String() : Common::String(pattern), {name});
}

}  // namespace

CommandBase::LockBatch::LockBatch(Locking::LockManager& manager, CancelHandlerStack& stack)
    : manager_(&manager), stack_(&stack) {
  stack_->Push(*this);
}

CommandBase::LockBatch::~LockBatch() {
  // Popping waits for a cancellation in progress, so nothing reaches the job control later.
  stack_->Pop();
  Release();
}

void CommandBase::LockBatch::AddLock(const LockRequest& request) {
  std::shared_ptr<Locking::Lock> lock = manager_->GetLock(request.name);
  if (lock == nullptr) {
    // A lock the service does not give cannot be held; the run must not go on without it.
    throw Common::Error(kLockNotAcquiredCode, LockText(Common::Texts::kCommandLockNotAcquired, request.name).c_str(),
                        COMMON_ERROR_LOCATION());
  }
  lock->SetAnnotation(request.annotation);
  Common::String name = lock->GetName();
  pending_.emplace(std::move(name), std::move(lock));
}

Common::Error CommandBase::LockBatch::Cancel(const Common::Error&) {
  control_.Cancel();
  return Common::Success;
}

void CommandBase::LockBatch::AcquireAll() {
  try {
    while (!pending_.empty()) {
      const auto first = pending_.begin();
      std::shared_ptr<Locking::AcquiredLock> slot;
      AcquireLock action(first->second, &slot);
      Async::WaitingHandler waiter(true);
      control_.Perform(action, waiter, nullptr);
      const Common::Error result = waiter.Wait(nullptr);
      if (result.IsFailure()) throw result;
      held_.push_back(std::move(slot));
      pending_.erase(first);
    }
  } catch (const Common::Error&) {
    Release();
    throw;
  }
}

void CommandBase::LockBatch::Release() {
  while (!held_.empty()) {
    const std::shared_ptr<Locking::AcquiredLock> handle = std::move(held_.back());
    held_.pop_back();
    if (handle == nullptr) continue;
    Common::String name;
    try {
      name = handle->GetName();
      handle->Release();
    } catch (const Common::Error& thrown) {
      Common::Error failure(kLockNotReleasedCode, LockText(Common::Texts::kCommandLockNotReleased, name).c_str(),
                            Detail::CommandLocation("Release", 706));
      failure.SetReason(thrown);
      Common::TraceError(Common::kLogDetail, failure);
    }
  }
}

std::unique_ptr<CommandBase::LockBatch> CommandBase::MakeLockBatch() {
  const Runtime::ServiceHolder services(&context_->GetServices());
  Locking::LockManager* manager = services.GetService<Locking::LockManager>(kLockServiceId);
  auto batch = std::make_unique<LockBatch>(*manager, cancel_stack_);
  CollectLocks(*batch);
  batch->AcquireAll();
  return batch;
}

}  // namespace Vum
