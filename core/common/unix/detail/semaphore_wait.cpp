#include "core/common/unix/detail/semaphore_wait.h"

#include <cerrno>

#include <atomic>

#include "core/common/safe_assert.h"

namespace Common::Detail {
namespace {

std::atomic<SemaphoreWaitFunction> g_wait_for_testing{nullptr};

}  // namespace

bool WaitOnSemaphore(sem_t* semaphore) noexcept {
  const SemaphoreWaitFunction replaced = g_wait_for_testing.load(std::memory_order_acquire);
  for (;;) {
    const int result = replaced != nullptr ? replaced(semaphore) : sem_wait(semaphore);
    if (result == 0) return true;
    // Only an interruption is worth another try; any other failure would repeat for ever.
    if (errno == EINTR) continue;
    COMMON_SAFE_ASSERT(!"sem_wait() failed");
    return false;
  }
}

SemaphoreWaitFunction SetSemaphoreWaitForTesting(SemaphoreWaitFunction wait) noexcept {
  return g_wait_for_testing.exchange(wait, std::memory_order_acq_rel);
}

}  // namespace Common::Detail
