// Recursive lock whose semaphore is made on first contention.
#include "core/common/unix/lazy_semaphore_mutex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "core/common/unix/scoped_lock.h"
#include "tests/core/common/unix/sync_test_support.h"

namespace Common {
namespace Detail {

// Reads the lock's state for the tests.
struct LazySemaphoreMutexProbe {
  // Loads the atomic without taking the lock, so the result is a snapshot that other threads may
  // outdate at once. Blocked threads count as well as nested acquisitions: three Lock calls by one
  // thread give 3, one holder and one waiter give 2.
  static int64_t Count(const LazySemaphoreMutex& lock) { return lock.count_.load(); }
  static pthread_t Owner(const LazySemaphoreMutex& lock) { return lock.owner_.load(); }
  static sem_t* Semaphore(const LazySemaphoreMutex& lock) { return lock.semaphore_.load(); }
  // Runs the creating path directly, whereas Semaphore() only loads the pointer and may return
  // null. This lets a test race two creations without a contended lock.
  static sem_t* GetSemaphore(LazySemaphoreMutex& lock) { return lock.GetSemaphore(); }
};

}  // namespace Detail

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Probe = Detail::LazySemaphoreMutexProbe;
using TestSupport::WaitUntil;

// All zero is a free lock: no dynamic initialiser is needed.
constinit LazySemaphoreMutex g_file_scope_lock;

TEST(LazySemaphoreMutex, RecursiveUseByOneThreadMakesNoSemaphore) {
  LazySemaphoreMutex lock;
  lock.Lock();
  lock.Lock();
  lock.Lock();
  EXPECT_EQ(Probe::Count(lock), 3);
  EXPECT_TRUE(pthread_equal(Probe::Owner(lock), pthread_self()));
  lock.Unlock();
  lock.Unlock();
  lock.Unlock();
  EXPECT_EQ(Probe::Count(lock), 0);
  // A value-initialised pthread_t stands for no owner, so the last Unlock has to clear the field
  // as well as bring the count to 0.
  EXPECT_EQ(Probe::Owner(lock), pthread_t{});
  EXPECT_EQ(Probe::Semaphore(lock), nullptr);
}

TEST(LazySemaphoreMutex, FileScopeLockWorksWithScopedLock) {
  {
    ScopedLock guard(g_file_scope_lock);
    EXPECT_EQ(Probe::Count(g_file_scope_lock), 1);
  }
  EXPECT_EQ(Probe::Count(g_file_scope_lock), 0);
}

TEST(LazySemaphoreMutex, UnlockByNonHolderIsReportedAndChangesNothing) {
  TestSupport::AssertionRecorder recorder;
  LazySemaphoreMutex lock;
  lock.Unlock();
  lock.Lock();
  // The first misuse hit a free lock, this one hits a lock held by another thread. Joining at once
  // ensures that the second message is recorded before the list is read.
  std::thread([&] { lock.Unlock(); }).join();
  EXPECT_THAT(recorder.Messages(),
              ElementsAre(HasSubstr("unlocked by a thread that does not hold it"),
                          HasSubstr("unlocked by a thread that does not hold it")));
  EXPECT_EQ(Probe::Count(lock), 1);
  EXPECT_TRUE(pthread_equal(Probe::Owner(lock), pthread_self()));
  lock.Unlock();
  EXPECT_EQ(Probe::Count(lock), 0);
}

TEST(LazySemaphoreMutexConcurrency, WaiterGetsTheLockOnlyAtRelease) {
  LazySemaphoreMutex lock;
  std::atomic<bool> released{false};
  std::atomic<bool> acquired{false};
  std::atomic<bool> released_before_acquired{false};
  lock.Lock();
  std::thread waiter([&] {
    lock.Lock();
    // Read straight after Lock returns: a waiter let in too early would store false here, and the
    // final check would show it even if the 50 ms sleep had missed it.
    released_before_acquired = released.load();
    acquired = true;
    lock.Unlock();
  });
  // Both conditions are needed. A count of 2 shows that the waiter has registered, but the pointer
  // is kept on the next line for the later comparison and has to be set by then.
  EXPECT_TRUE(WaitUntil([&] { return Probe::Count(lock) == 2 && Probe::Semaphore(lock) != nullptr; }));
  sem_t* const semaphore = Probe::Semaphore(lock);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired.load());
  // Has to come before Unlock. Set afterwards, the waiter could acquire the lock and still read
  // false, and the test would fail with a correct lock.
  released = true;
  lock.Unlock();
  waiter.join();
  EXPECT_TRUE(acquired.load());
  EXPECT_TRUE(released_before_acquired.load());
  EXPECT_EQ(Probe::Count(lock), 0);
  // The semaphore is kept until the lock is destroyed.
  EXPECT_EQ(Probe::Semaphore(lock), semaphore);
}

TEST(LazySemaphoreMutexConcurrency, ExcludesUnderContention) {
  LazySemaphoreMutex lock;
  long counter = 0;  // guarded by `lock`; ThreadSanitizer checks the exclusion too
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        ScopedLock outer(lock);
        const long seen = counter;
        // The nested acquisition sits between the read and the write of the counter. If taking it
        // let another thread in, that thread's increments would be overwritten and the total would
        // fall short of 4 * 20000 = 80000.
        ScopedLock inner(lock);
        counter = seen + 1;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, kThreads * kRounds);
  EXPECT_EQ(Probe::Count(lock), 0);
  EXPECT_EQ(Probe::Owner(lock), pthread_t{});
}

TEST(LazySemaphoreMutexConcurrency, SimultaneousCreationInstallsOneSemaphore) {
  constexpr int kRounds = 200;
  for (int round = 0; round < kRounds; ++round) {
    // A fresh lock for each round, because a semaphore once made stays with its lock and there
    // would be nothing left to race for.
    LazySemaphoreMutex lock;
    // Releases both threads together, so that both have a chance to find no semaphore yet. A
    // single round may miss that overlap, hence the many rounds.
    std::barrier start(2);
    sem_t* first = nullptr;
    sem_t* second = nullptr;
    std::thread a([&] {
      start.arrive_and_wait();
      first = Probe::GetSemaphore(lock);
    });
    std::thread b([&] {
      start.arrive_and_wait();
      second = Probe::GetSemaphore(lock);
    });
    a.join();
    b.join();
    // The plain pointers can be read here because both writing threads have been joined.
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first, second);
    ASSERT_EQ(Probe::Semaphore(lock), first);
    // The destructor frees it; the loser freed its own (LeakSanitizer checks both).
  }
}

// Atomic because the handler runs on the waiting thread while the test thread polls the value.
std::atomic<int> g_signals_seen{0};
void CountSignal(int) { g_signals_seen.fetch_add(1); }

TEST(LazySemaphoreMutexConcurrency, InterruptedWaitIsRepeated) {
  struct sigaction action {};
  action.sa_handler = &CountSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the semaphore wait fails with EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  g_signals_seen = 0;

  LazySemaphoreMutex lock;
  std::atomic<bool> released{false};
  std::atomic<bool> released_before_acquired{false};
  lock.Lock();
  std::thread waiter([&] {
    lock.Lock();
    // If an interrupted wait were taken for an acquisition, Lock would return during the signals
    // below, while this flag is still false.
    released_before_acquired = released.load();
    lock.Unlock();
  });
  EXPECT_TRUE(WaitUntil([&] { return Probe::Count(lock) == 2 && Probe::Semaphore(lock) != nullptr; }));
  // One signal at a time, so that none merges with a pending one.
  for (int sent = 1; sent <= 5; ++sent) {
    // Gives the waiter time to block again after the previous signal; one that arrives outside the
    // wait would not interrupt it.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pthread_kill(waiter.native_handle(), SIGUSR1);
    if (!WaitUntil([sent] { return g_signals_seen.load() == sent; })) {
      ADD_FAILURE() << "signal " << sent << " was not handled";
      break;
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  released = true;
  lock.Unlock();
  waiter.join();
  EXPECT_TRUE(released_before_acquired.load());
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
}  // namespace Common
