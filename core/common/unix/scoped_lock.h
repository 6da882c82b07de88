// Holds a lock (anything with Lock and Unlock) for the length of a scope.
//
//   Common::ScopedLock guard(g_table_lock);
#pragma once

namespace Common {

// Locks on construction and unlocks on destruction, also during exception unwinding.
template <typename Lockable>
class ScopedLock {
 public:
  explicit ScopedLock(Lockable& lock) noexcept : lock_(lock) { lock_.Lock(); }
  ~ScopedLock() { lock_.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Lockable& lock_;
};

}  // namespace Common
