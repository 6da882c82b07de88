// Random bytes: the device opened once, and the fallbacks when it cannot be opened or read.
#include "core/common/random_bytes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/assertion_capture.h"

namespace Common {
namespace {

using TestSupport::CapturedAssertions;
using TestSupport::ExitAfterCapturingAssertions;

// Kernel calls standing in for getrandom.
int g_kernel_calls = 0;

ssize_t KernelGivesAB(void* buffer, size_t count, unsigned int) {
  ++g_kernel_calls;
  std::memset(buffer, 0xAB, count);
  return static_cast<ssize_t>(count);
}

// Interrupted once, then 5 bytes a call.
ssize_t KernelInterruptedThenPiecewise(void* buffer, size_t count, unsigned int) {
  // The increment counts the interrupted call too. The counter must be 0 beforehand, or the
  // interruption does not happen.
  if (g_kernel_calls++ == 0) {
    errno = EINTR;
    return -1;
  }
  // The last piece is cut to what is still asked for: 12 bytes come as 5, 5 and 2.
  const size_t given = std::min<size_t>(count, 5);
  std::memset(buffer, 0xCD, given);
  return static_cast<ssize_t>(given);
}

// The buffer stays untouched, so bytes that turn up in it came from another source.
ssize_t KernelFails(void*, size_t, unsigned int) {
  ++g_kernel_calls;
  errno = ENOSYS;
  return -1;
}

// A pipe whose read end gives `bytes` and then the end of input.
int PipeGiving(const std::string& bytes) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  // With the write end closed, a reader gets the end of input after the bytes instead of blocking.
  close(ends[1]);
  return ends[0];
}

TEST(RandomBytes, FillsTheBuffer) {
  std::array<uint8_t, 64> first{};
  std::array<uint8_t, 64> second{};
  EXPECT_TRUE(ReadRandomBytes(first.data(), first.size()));
  EXPECT_TRUE(ReadRandomBytes(second.data(), second.size()));
  EXPECT_NE(first, second);
  EXPECT_NE(first, (std::array<uint8_t, 64>{}));
}

// Eight threads ask at the same time, so a first use without synchronisation could open the device
// more than once.
TEST(RandomBytes, OpensTheDeviceOnceAndCloseOnExec) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([] {
      uint8_t bytes[16];
      ReadRandomBytes(bytes, sizeof bytes);
    });
  }
  for (std::thread& t : threads) t.join();
  int descriptors = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    // An entry that cannot be read gives an empty path, which is skipped like the other
    // descriptors.
    if (std::filesystem::read_symlink(entry.path(), ignored) != "/dev/urandom") continue;
    ++descriptors;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    std::string label;
    std::string flags;
    while (info >> label && label != "flags:") {
    }
    info >> flags;
    SCOPED_TRACE(flags);
    // The kernel prints these flags in octal, hence base 8.
    EXPECT_NE(std::stoul(flags, nullptr, 8) & O_CLOEXEC, 0u);
  }
  EXPECT_EQ(descriptors, 1);
}

TEST(RandomBytes, ReadsEveryByteFromTheDevice) {
  const int device = PipeGiving("0123456789");
  g_kernel_calls = 0;
  std::array<char, 10> bytes{};
  // KernelFails as the fallback makes a needless kernel call show in the counter.
  EXPECT_TRUE(Detail::ReadRandomBytesFrom(device, bytes.data(), bytes.size(), &KernelFails));
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), "0123456789");
  EXPECT_EQ(g_kernel_calls, 0);
  // A count of 0 reads nothing.
  const int untouched = PipeGiving("x");
  EXPECT_TRUE(Detail::ReadRandomBytesFrom(untouched, bytes.data(), 0, &KernelFails));
  char left = 0;
  // The byte is still in the pipe, so the call with count 0 took nothing from it.
  EXPECT_EQ(read(untouched, &left, 1), 1);
  close(device);
  close(untouched);
}

// The handler has to exist though it does nothing: the default action would end the process, and
// an ignored signal would not interrupt the read.
void OnAlarm(int) {}

TEST(RandomBytes, RepeatsAReadInterruptedByASignal) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  struct sigaction action = {};
  action.sa_handler = &OnAlarm;  // no SA_RESTART: the blocked read fails with EINTR
  struct sigaction old_action = {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &old_action), 0);
  // Only this thread takes the alarm: the writer starts with it blocked.
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  // A new thread inherits the signal mask, so the block must be set before the writer starts and
  // lifted here afterwards.
  pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(write(ends[1], "abcdefgh", 8), 8);
  });
  pthread_sigmask(SIG_UNBLOCK, &alarm_only, nullptr);
  itimerval alarm_in = {};
  // The alarm comes once, after 20 ms, while the bytes come after 200 ms, so it meets a read that
  // is still blocked.
  alarm_in.it_value.tv_usec = 20000;
  setitimer(ITIMER_REAL, &alarm_in, nullptr);
  g_kernel_calls = 0;
  std::array<char, 8> bytes{};
  EXPECT_TRUE(Detail::ReadRandomBytesFrom(ends[0], bytes.data(), bytes.size(), &KernelFails));
  writer.join();
  sigaction(SIGALRM, &old_action, nullptr);
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), "abcdefgh");
  EXPECT_EQ(g_kernel_calls, 0);
  close(ends[0]);
  close(ends[1]);
}

class RandomBytesFallback : public ::testing::Test {
 protected:
  // This style runs the test program anew for the child, instead of going on in a fork of a
  // process that may have had threads.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Descriptor -1 stands for a device that could not be opened. The bytes are compared inside the
// child, because what is written there does not reach the parent's memory.
TEST_F(RandomBytesFallback, WithoutDeviceTheKernelGivesTheBytes) {
  EXPECT_EXIT(ExitAfterCapturingAssertions([] {
                std::array<uint8_t, 16> bytes{};
                Detail::ReadRandomBytesFrom(-1, bytes.data(), bytes.size(), &KernelGivesAB);
                std::array<uint8_t, 16> expected;
                expected.fill(0xAB);
                return bytes == expected;
              }),
              ::testing::ExitedWithCode(0), "Assertion failed: !\"Can't open random device\", file core/common/");
}

TEST_F(RandomBytesFallback, KernelCallRetriesAnInterruptionAndTakesPieces) {
  EXPECT_EXIT(ExitAfterCapturingAssertions([] {
                g_kernel_calls = 0;
                std::array<uint8_t, 12> bytes{};
                Detail::ReadRandomBytesFrom(-1, bytes.data(), bytes.size(), &KernelInterruptedThenPiecewise);
                std::array<uint8_t, 12> expected;
                expected.fill(0xCD);
                // Four calls: the interrupted one, then 5, 5 and 2 bytes.
                return bytes == expected && g_kernel_calls == 4;
              }),
              ::testing::ExitedWithCode(0), "Assertion failed: !\"Can't open random device\"");
}

// The three bytes already read are kept and the kernel gives the other five. The report must name
// the read and not the opening.
TEST_F(RandomBytesFallback, AFailedReadLeavesTheMissingBytesToTheKernel) {
  EXPECT_EXIT(ExitAfterCapturingAssertions([] {
                const int device = PipeGiving("xyz");  // then the end of input
                std::array<uint8_t, 8> bytes{};
                Detail::ReadRandomBytesFrom(device, bytes.data(), bytes.size(), &KernelGivesAB);
                return bytes == std::array<uint8_t, 8>{'x', 'y', 'z', 0xAB, 0xAB, 0xAB, 0xAB, 0xAB} &&
                       CapturedAssertions().find("Can't open") == std::string::npos;
              }),
              ::testing::ExitedWithCode(0), "Assertion failed: !\"Can't read from random device\"");
}

TEST_F(RandomBytesFallback, WhenTheKernelFailsTooThePseudoRandomGeneratorFills) {
  EXPECT_EXIT(ExitAfterCapturingAssertions([] {
                std::array<uint8_t, 256> bytes{};
                g_kernel_calls = 0;
                Detail::ReadRandomBytesFrom(-1, bytes.data(), bytes.size(), &KernelFails);
                // One call is enough here: unlike EINTR, ENOSYS is not tried again. With 256
                // bytes, an all-zero result by chance is out of the question.
                return g_kernel_calls == 1 && bytes != std::array<uint8_t, 256>{};
              }),
              ::testing::ExitedWithCode(0), "Assertion failed: !\"Can't open random device\"");
}

}  // namespace
}  // namespace Common
