// Safe close: the policy words, and what a double close or a failed fclose does under each
// policy. The policy is read when a process starts, so each case sets BRIMTEL_SAFE_CLOSE
// before a fresh death-test child starts.
#include "core/common/safe_close.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Common {
namespace {

using Detail::SafeClosePolicy;

struct PolicyCase {
  const char* value;  // null: unset
  SafeClosePolicy expected;
};

constexpr PolicyCase kPolicyCases[] = {
    {nullptr, SafeClosePolicy::kAbort},      {"", SafeClosePolicy::kIgnore},
    {"abort", SafeClosePolicy::kAbort},      {"break", SafeClosePolicy::kBreak},
    {"xbreakx", SafeClosePolicy::kBreak},    {"abort break", SafeClosePolicy::kBreak},
    {"noabortion", SafeClosePolicy::kAbort}, {"ABORT", SafeClosePolicy::kIgnore},
    {"ignore", SafeClosePolicy::kIgnore},    {"brea k", SafeClosePolicy::kIgnore},
};

TEST(SafeClosePolicy, ComesFromTheVariable) {
  for (const PolicyCase& c : kPolicyCases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    EXPECT_EQ(Detail::ParseSafeClosePolicy(c.value), c.expected);
  }
}

// Sets BRIMTEL_SAFE_CLOSE (null: unsets it) for the children started while it lives.
class ScopedPolicyVariable {
 public:
  explicit ScopedPolicyVariable(const char* value) {
    if (const char* old = std::getenv(kName)) saved_ = old;
    Set(value);
  }
  ~ScopedPolicyVariable() { Set(saved_ ? saved_->c_str() : nullptr); }

 private:
  static constexpr const char* kName = "BRIMTEL_SAFE_CLOSE";
  static void Set(const char* value) {
    if (value != nullptr) {
      setenv(kName, value, 1);
    } else {
      unsetenv(kName);
    }
  }
  std::optional<std::string> saved_;
};

class SafeCloseTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A descriptor number that is certainly not open.
int ClosedDescriptor() {
  const int descriptor = open("/dev/null", O_RDONLY);
  close(descriptor);
  return descriptor;
}

int g_traps = 0;
void CountTrap(int) { ++g_traps; }

// Exits 0 when closing a closed descriptor failed with EBADF and the process went on.
[[noreturn]] void DoubleCloseAndGoOn() {
  signal(SIGTRAP, &CountTrap);
  const int result = SafeClose(ClosedDescriptor());
  const int error = errno;
  std::fprintf(stderr, "result %d, EBADF %d, traps %d\n", result, error == EBADF, g_traps);
  std::exit(0);
}

TEST_F(SafeCloseTest, ClosingAnOpenDescriptorActsOnNothing) {
  ScopedPolicyVariable policy(nullptr);
  EXPECT_EXIT(
      {
        const int descriptor = open("/dev/null", O_RDONLY);
        std::exit(SafeClose(descriptor) == 0 && fcntl(descriptor, F_GETFD) == -1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SafeCloseTest, DoubleCloseAbortsByDefault) {
  {
    ScopedPolicyVariable policy(nullptr);
    EXPECT_EXIT(DoubleCloseAndGoOn(), ::testing::KilledBySignal(SIGABRT), "");
  }
  {
    ScopedPolicyVariable policy("abort");
    EXPECT_EXIT(DoubleCloseAndGoOn(), ::testing::KilledBySignal(SIGABRT), "");
  }
}

TEST_F(SafeCloseTest, DoubleCloseIsIgnoredUnderAnyOtherValue) {
  ScopedPolicyVariable policy("ignore");
  EXPECT_EXIT(DoubleCloseAndGoOn(), ::testing::ExitedWithCode(0), "^result -1, EBADF 1, traps 0\n$");
}

TEST_F(SafeCloseTest, DoubleCloseTrapsAndGoesOnUnderBreak) {
  ScopedPolicyVariable policy("break");
  EXPECT_EXIT(DoubleCloseAndGoOn(), ::testing::ExitedWithCode(0), "^result -1, EBADF 1, traps 1\n$");
}

// A stream whose final write fails: the device is always full.
[[noreturn]] void CloseFullStream() {
  signal(SIGTRAP, &CountTrap);
  FILE* stream = std::fopen("/dev/full", "w");
  if (stream == nullptr) std::exit(2);
  std::fputs("lost", stream);
  const int result = SafeFClose(stream);
  const int error = errno;
  std::fprintf(stderr, "result %d, ENOSPC %d, traps %d\n", result, error == ENOSPC, g_traps);
  std::exit(0);
}

TEST_F(SafeCloseTest, FailedFinalWriteActsOnThePolicy) {
  {
    ScopedPolicyVariable policy(nullptr);
    EXPECT_EXIT(CloseFullStream(), ::testing::KilledBySignal(SIGABRT), "");
  }
  {
    ScopedPolicyVariable policy("ignore");
    EXPECT_EXIT(CloseFullStream(), ::testing::ExitedWithCode(0), "^result -1, ENOSPC 1, traps 0\n$");
  }
  {
    ScopedPolicyVariable policy("break");
    EXPECT_EXIT(CloseFullStream(), ::testing::ExitedWithCode(0), "^result -1, ENOSPC 1, traps 1\n$");
  }
}

TEST_F(SafeCloseTest, ClosingAGoodStreamActsOnNothing) {
  ScopedPolicyVariable policy(nullptr);
  EXPECT_EXIT(
      {
        FILE* stream = std::fopen("/dev/null", "w");
        std::fputs("kept", stream);
        std::exit(SafeFClose(stream) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The first closes of a fresh process race to look the C library's functions up
// (ThreadSanitizer checks the publication).
TEST_F(SafeCloseTest, FirstClosesOnSeveralThreadsAtOnce) {
  ScopedPolicyVariable policy(nullptr);
  EXPECT_EXIT(
      {
        std::atomic<int> closed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
          threads.emplace_back([&] {
            if (SafeClose(open("/dev/null", O_RDONLY)) == 0) closed.fetch_add(1);
            FILE* stream = std::fopen("/dev/null", "r");
            if (SafeFClose(stream) == 0) closed.fetch_add(1);
          });
        }
        for (std::thread& thread : threads) thread.join();
        std::exit(closed.load() == 16 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Common
