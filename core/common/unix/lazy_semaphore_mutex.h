// A recursive lock that needs no constructor call and makes its semaphore only when two threads
// contend for it; the lock behind most file-scope locks.
//
//   Common::LazySemaphoreMutex g_table_lock;  // file scope: valid before any initialiser runs
//   { Common::ScopedLock guard(g_table_lock); ... }
#pragma once
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>

namespace Common {
namespace Detail {
struct LazySemaphoreMutexProbe;
}  // namespace Detail

// All fields zero is a free lock, so instances are constant-initialised. An uncontended Lock
// or Unlock is one atomic addition and one atomic exchange, with no system call. Which of
// several waiting threads gets the lock next is the semaphore's choice. Never throws.
class LazySemaphoreMutex {
 public:
  constexpr LazySemaphoreMutex() noexcept = default;
  // Takes the lock and frees the semaphore unless threads still wait for it. The lock must not
  // be used once destroyed.
  ~LazySemaphoreMutex();
  LazySemaphoreMutex(const LazySemaphoreMutex&) = delete;
  LazySemaphoreMutex& operator=(const LazySemaphoreMutex&) = delete;

  // Blocks until the calling thread holds the lock; recursive.
  void Lock() noexcept;
  // Releases one acquisition by the holder. From any other thread it reports a safe assertion
  // and changes nothing.
  void Unlock() noexcept;

 private:
  friend struct Detail::LazySemaphoreMutexProbe;

  // The semaphore, made and installed when there is none; waits while it is being retired.
  sem_t* GetSemaphore() noexcept;
  // By the holder, while the retiring flag is set: frees the semaphore when nobody waits.
  void RetireSemaphore() noexcept;

  // Acquisitions by the holder (recursive ones included) plus threads announced as waiting.
  std::atomic<int64_t> count_{0};
  // The holder's recursion depth; only the holder touches it.
  uint64_t depth_ = 0;
  // The holder's thread, 0 when free.
  std::atomic<pthread_t> owner_{0};
  // Null when none was made, kRetiring while the holder retires it.
  std::atomic<sem_t*> semaphore_{nullptr};
  std::atomic<bool> retiring_{false};
};

}  // namespace Common
