#include "core/common/unix/lazy_semaphore_mutex.h"

#include "core/common/safe_assert.h"
#include "core/common/unix/detail/semaphore_wait.h"

namespace Common {
namespace {

// The semaphore pointer while the holder retires the semaphore.
sem_t* const kRetiring = reinterpret_cast<sem_t*>(~uintptr_t{0});

void Pause() noexcept { __builtin_ia32_pause(); }

}  // namespace

LazySemaphoreMutex::~LazySemaphoreMutex() {
  Lock();
  retiring_.store(true);
  RetireSemaphore();
  Unlock();
}

void LazySemaphoreMutex::Lock() noexcept {
  const pthread_t self = pthread_self();
  if (count_.fetch_add(1) == 0) {
    depth_ = 1;
    owner_.exchange(self);
  } else if (pthread_equal(owner_.load(), self)) {
    ++depth_;
  } else {
    // Announced in the count: the releasing holder posts once for us, possibly before we wait.
    // A wait that fails for another reason than a signal has been reported; the lock is then
    // taken as if handed over, since nothing sound is left to wait for.
    Detail::WaitOnSemaphore(GetSemaphore());
    depth_ = 1;
    owner_.exchange(self);
  }
  if (retiring_.load(std::memory_order_relaxed)) RetireSemaphore();
}

void LazySemaphoreMutex::Unlock() noexcept {
  if (!pthread_equal(owner_.load(), pthread_self())) {
    COMMON_SAFE_ASSERT(!"LazySemaphoreMutex unlocked by a thread that does not hold it");
    return;
  }
  if (depth_-- > 1) {
    count_.fetch_sub(1);
    return;
  }
  owner_.exchange(0);
  if (count_.fetch_sub(1) - 1 >= 1) {
    // Another thread waits or is about to: hand the lock over.
    sem_post(GetSemaphore());
  }
}

sem_t* LazySemaphoreMutex::GetSemaphore() noexcept {
  for (;;) {
    sem_t* current = semaphore_.load();
    // Only the holder retires, so only Lock can meet this; it lasts a few instructions.
    if (current == kRetiring) {
      Pause();
      continue;
    }
    if (current != nullptr) return current;
    // Allocation failure ends the process: nothing here may throw.
    sem_t* made = new sem_t;
    sem_init(made, 0, 0);
    sem_t* expected = nullptr;
    if (semaphore_.compare_exchange_strong(expected, made)) return made;
    // Another thread installed one first, or the holder is retiring: look again.
    sem_destroy(made);
    delete made;
  }
}

void LazySemaphoreMutex::RetireSemaphore() noexcept {
  sem_t* old = semaphore_.exchange(kRetiring);
  if (static_cast<int64_t>(depth_) < count_.load()) {
    // Someone waits and may already hold the pointer: keep the semaphore.
    semaphore_.exchange(old);
    return;
  }
  semaphore_.exchange(nullptr);
  if (old == nullptr) return;
  sem_destroy(old);
  delete old;
}

}  // namespace Common
