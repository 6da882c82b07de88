/*
 * Forwards to a recursive POSIX mutex, which records its owner.
 */
#include "core/common/unix/mutex.h"

#include "core/common/safe_assert.h"

namespace Common {
namespace {

constexpr int kUnlockAssertLine = 51;

}  // namespace

Mutex::~Mutex() { pthread_mutex_destroy(&mutex_); }

void Mutex::Lock() noexcept { pthread_mutex_lock(&mutex_); }

void Mutex::Unlock() noexcept {
  const int ret = pthread_mutex_unlock(&mutex_);
  // Unlocking a recursive mutex from a non-owner returns an error and leaves it locked.
  if (ret != 0) SafeAssert("ret == 0 && \"Probably unlock from non-owner thread!\"", __FILE__, kUnlockAssertLine);
}

}  // namespace Common
