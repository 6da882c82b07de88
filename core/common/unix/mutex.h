// A recursive mutex over a POSIX mutex.
//
//   Common::Mutex lock;
//   { Common::ScopedLock guard(lock); ... }
#pragma once
#include <pthread.h>

namespace Common {

// A recursive lock: the holder may lock again and must unlock as often. Constant-initialised,
// so a file-scope instance can be used from any static initialiser. Never throws.
class Mutex {
 public:
  constexpr Mutex() noexcept = default;
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Blocks until the calling thread holds the lock.
  void Lock() noexcept;
  // Releases one acquisition. From a thread that does not hold the lock it reports a safe
  // assertion and changes nothing.
  void Unlock() noexcept;

 private:
  pthread_mutex_t mutex_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

}  // namespace Common
