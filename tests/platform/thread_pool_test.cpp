// The thread-pool library stand-in: waits from several threads and after the end, timed waits,
// closing a running thread and from inside it, the byte form of its errors, and its switches.
#include "platform/thread_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <semaphore>
#include <thread>
#include <vector>

#include "platform/thread_pool_control.h"

namespace {

struct Gate {
  std::binary_semaphore open{0};
  std::atomic<uint64_t> self{0};
  ThreadPoolThread* own_handle = nullptr;
};

uint32_t WaitAtGate(void* argument) {
  auto* gate = static_cast<Gate*>(argument);
  gate->self = static_cast<uint64_t>(pthread_self());
  gate->open.acquire();
  return 17;
}

void WaitUntilLiveCountIs(size_t count) {
  for (int i = 0; i < 5000 && PlatformStandin::LiveThreadCount() != count; ++i) usleep(1000);
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), count);
}

TEST(ThreadPoolStandinConcurrency, WaitsFromSeveralThreadsAndAfterTheEnd) {
  Gate gate;
  ThreadPoolThread* thread = ThreadPoolCreateThread(&WaitAtGate, &gate, 2);
  ASSERT_NE(thread, nullptr);
  std::atomic<int> ended{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([thread, &ended, i] {
      uint32_t error_size = 0;
      if (i % 2 == 0) {
        ThreadPoolInfiniteWaitForThreadExit(thread, &error_size);
        ++ended;
      } else if (ThreadPoolWaitForThreadExit(thread, THREAD_POOL_INFINITE, &error_size) != 0) {
        ++ended;
      }
      EXPECT_EQ(error_size, 0u);
    });
  }
  usleep(20000);
  EXPECT_EQ(ended, 0);
  gate.open.release();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(ended, 4);
  uint32_t error_size = 0;
  EXPECT_NE(ThreadPoolWaitForThreadExit(thread, 0, &error_size), 0);
  ThreadPoolInfiniteWaitForThreadExit(thread, &error_size);
  EXPECT_EQ(ThreadPoolGetExitCode(thread, &error_size), 17u);
  EXPECT_EQ(ThreadPoolGetThreadId(thread, &error_size), gate.self.load());
  EXPECT_EQ(error_size, 0u);
  ThreadPoolCloseThread(thread);
}

TEST(ThreadPoolStandin, TimedWaitEndsAfterItsLimit) {
  Gate gate;
  ThreadPoolThread* thread = ThreadPoolCreateThread(&WaitAtGate, &gate, 2);
  uint32_t error_size = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ThreadPoolWaitForThreadExit(thread, 50, &error_size), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(50));
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_EQ(ThreadPoolWaitForThreadExit(thread, 0, &error_size), 0);
  gate.open.release();
  EXPECT_NE(ThreadPoolWaitForThreadExit(thread, 10000, &error_size), 0);
  EXPECT_EQ(error_size, 0u);
  ThreadPoolCloseThread(thread);
}

TEST(ThreadPoolStandin, IdIsKnownFromTheStartAndLiveThreadsAreCounted) {
  const size_t live = PlatformStandin::LiveThreadCount();
  const size_t created = PlatformStandin::CreatedThreadCount();
  Gate gate;
  ThreadPoolThread* thread = ThreadPoolCreateThread(&WaitAtGate, &gate, 2);
  uint32_t error_size = 0;
  EXPECT_NE(ThreadPoolGetThreadId(thread, &error_size), 0u);
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), live + 1);
  EXPECT_EQ(PlatformStandin::CreatedThreadCount(), created + 1);
  gate.open.release();
  ThreadPoolInfiniteWaitForThreadExit(thread, &error_size);
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), live);
  ThreadPoolCloseThread(thread);
}

TEST(ThreadPoolStandin, CloseWhileRunningDoesNotBlock) {
  const size_t live = PlatformStandin::LiveThreadCount();
  Gate gate;
  ThreadPoolThread* thread = ThreadPoolCreateThread(&WaitAtGate, &gate, 2);
  ThreadPoolCloseThread(thread);
  gate.open.release();
  WaitUntilLiveCountIs(live);
}

uint32_t CloseOwnHandle(void* argument) {
  auto* gate = static_cast<Gate*>(argument);
  gate->open.acquire();
  ThreadPoolCloseThread(gate->own_handle);
  return 0;
}

TEST(ThreadPoolStandin, CloseFromInsideTheThread) {
  const size_t live = PlatformStandin::LiveThreadCount();
  Gate gate;
  gate.own_handle = ThreadPoolCreateThread(&CloseOwnHandle, &gate, 2);
  ASSERT_NE(gate.own_handle, nullptr);
  gate.open.release();
  WaitUntilLiveCountIs(live);
}

// Reads a little-endian number of `size` bytes at `at`.
uint64_t ReadNumber(const uint8_t* at, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

TEST(ThreadPoolStandin, ExitCodeOfARunningThreadIsAnErrorInTheByteForm) {
  Gate gate;
  ThreadPoolThread* thread = ThreadPoolCreateThread(&WaitAtGate, &gate, 2);
  uint32_t error_size = 0;
  EXPECT_EQ(ThreadPoolGetExitCode(thread, &error_size), 0u);
  ASSERT_GT(error_size, 15u);
  std::vector<uint8_t> bytes(error_size);
  EXPECT_EQ(ThreadPoolReadError(thread, bytes.data(), error_size - 1), 0);  // too small
  ASSERT_NE(ThreadPoolReadError(thread, bytes.data(), error_size), 0);
  EXPECT_EQ(ThreadPoolReadError(thread, bytes.data(), error_size), 0);  // handed over once

  // Version, code, location id, text, then the entries.
  const uint8_t* at = bytes.data();
  EXPECT_EQ(at[0], 0x01);
  EXPECT_EQ(ReadNumber(at + 1, 4), PlatformStandin::kThreadPoolStillRunningError);
  const char* text = reinterpret_cast<const char*>(at + 13);
  EXPECT_STREQ(text, "The thread has not ended yet.");
  const uint8_t* entry = at + 13 + std::strlen(text) + 1;
  EXPECT_STREQ(reinterpret_cast<const char*>(entry), "ThreadId");
  EXPECT_EQ(entry[9], 'N');
  EXPECT_EQ(ReadNumber(entry + 10, 8), ThreadPoolGetThreadId(thread, &error_size));
  entry += 18;
  EXPECT_STREQ(reinterpret_cast<const char*>(entry), "$file");
  EXPECT_EQ(entry[6], 'A');
  EXPECT_STREQ(reinterpret_cast<const char*>(entry + 7), "platform/src/thread_pool.cpp");
  // The record and the whole form end with the NUL after "$line".
  EXPECT_EQ(bytes[error_size - 1], 0);
  EXPECT_EQ(std::memcmp(&bytes[error_size - 1 - 8 - 1 - 6], "$line\0N", 7), 0);

  gate.open.release();
  ThreadPoolInfiniteWaitForThreadExit(thread, &error_size);
  ThreadPoolCloseThread(thread);
}

TEST(ThreadPoolStandin, SwitchesFailCreationAndReading) {
  Gate gate;
  PlatformStandin::SetThreadCreationFails(true);
  EXPECT_EQ(ThreadPoolCreateThread(&WaitAtGate, &gate, 2), nullptr);
  PlatformStandin::SetThreadCreationFails(false);
  ThreadPoolThread* thread = ThreadPoolCreateThread(&WaitAtGate, &gate, 2);
  ASSERT_NE(thread, nullptr);
  uint32_t error_size = 0;
  ThreadPoolGetExitCode(thread, &error_size);
  ASSERT_GT(error_size, 0u);
  std::vector<uint8_t> bytes(error_size);
  PlatformStandin::SetThreadErrorReadable(false);
  EXPECT_EQ(ThreadPoolReadError(thread, bytes.data(), error_size), 0);
  PlatformStandin::SetThreadErrorReadable(true);
  EXPECT_NE(ThreadPoolReadError(thread, bytes.data(), error_size), 0);
  gate.open.release();
  ThreadPoolInfiniteWaitForThreadExit(thread, &error_size);
  ThreadPoolCloseThread(thread);
}

}  // namespace
