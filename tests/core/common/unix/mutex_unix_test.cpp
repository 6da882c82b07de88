// Recursive mutex and the scope guard.
#include "core/common/unix/mutex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/common/unix/scoped_lock.h"
#include "tests/core/common/unix/sync_test_support.h"

namespace Common {
namespace {

using ::testing::ElementsAre;
using TestSupport::WaitUntil;

constexpr char kNonOwnerMessage[] =
    "Assertion failed: ret == 0 && \"Probably unlock from non-owner thread!\", file "
    "core/common/unix/mutex_unix.cpp, line 51";

// ThreadSanitizer reports an unlock by a non-owner itself, before the mutex can refuse it.
#if defined(__SANITIZE_THREAD__)
#define SKIP_MISUSE_UNDER_TSAN() GTEST_SKIP() << "ThreadSanitizer reports the misuse itself"
#else
#define SKIP_MISUSE_UNDER_TSAN() static_cast<void>(0)
#endif

// Usable before any dynamic initialiser has run.
constinit Mutex g_file_scope_mutex;

// True when another thread can take and release `mutex` now.
bool FreeForOtherThreads(Mutex& mutex) {
  std::atomic<bool> taken{false};
  std::thread other([&] {
    mutex.Lock();
    taken = true;
    mutex.Unlock();
  });
  const bool result = WaitUntil([&] { return taken.load(); }, std::chrono::seconds(5));
  if (!result) mutex.Unlock();  // let the other thread finish
  other.join();
  return result;
}

TEST(Mutex, LocksRecursively) {
  Mutex mutex;
  mutex.Lock();
  mutex.Lock();
  mutex.Lock();
  mutex.Unlock();
  mutex.Unlock();
  mutex.Unlock();
  EXPECT_TRUE(FreeForOtherThreads(mutex));
}

TEST(Mutex, ScopedLockHoldsForTheScope) {
  std::atomic<bool> taken{false};
  std::thread other;
  {
    ScopedLock outer(g_file_scope_mutex);
    ScopedLock inner(g_file_scope_mutex);
    other = std::thread([&] {
      ScopedLock guard(g_file_scope_mutex);
      taken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken.load());
  }
  // Leaving the scope released both acquisitions.
  EXPECT_TRUE(WaitUntil([&] { return taken.load(); }));
  other.join();
}

TEST(Mutex, UnlockWithoutHoldingIsReported) {
  SKIP_MISUSE_UNDER_TSAN();
  TestSupport::AssertionRecorder recorder;
  Mutex mutex;
  mutex.Unlock();
  EXPECT_THAT(recorder.Messages(), ElementsAre(kNonOwnerMessage));
  EXPECT_TRUE(FreeForOtherThreads(mutex));
}

TEST(Mutex, UnlockFromAnotherThreadIsReportedAndKeepsTheLock) {
  SKIP_MISUSE_UNDER_TSAN();
  TestSupport::AssertionRecorder recorder;
  Mutex mutex;
  mutex.Lock();
  std::thread([&] { mutex.Unlock(); }).join();
  EXPECT_THAT(recorder.Messages(), ElementsAre(kNonOwnerMessage));
  // Still held once by this thread: one more unlock is not misuse.
  mutex.Unlock();
  EXPECT_THAT(recorder.Messages(), ElementsAre(kNonOwnerMessage));
  EXPECT_TRUE(FreeForOtherThreads(mutex));
}

TEST(MutexConcurrency, ExcludesOtherThreads) {
  Mutex mutex;
  long counter = 0;  // guarded by `mutex`; ThreadSanitizer checks the exclusion too
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        ScopedLock outer(mutex);
        const long seen = counter;
        ScopedLock inner(mutex);
        counter = seen + 1;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, kThreads * kRounds);
}

}  // namespace
}  // namespace Common
