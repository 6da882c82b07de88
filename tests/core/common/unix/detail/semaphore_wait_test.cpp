// Waiting on a semaphore: interruptions are repeated, other failures reported once.
#include "core/common/unix/detail/semaphore_wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "tests/core/common/unix/sync_test_support.h"

namespace Common::Detail {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Fake wait functions, installed through SetSemaphoreWaitForTesting, count their calls in g_calls
// and fail through errno as sem_wait() does, so both error paths run without real signals. The
// fixture zeroes the counter and makes a semaphore with value 0 before each test, then removes the
// fake afterwards. The last test installs no fake and works on the semaphore itself.
int g_calls = 0;
int g_interruptions_left = 0;

int InterruptedThenSucceeds(sem_t*) {
  ++g_calls;
  if (g_interruptions_left > 0) {
    --g_interruptions_left;
    errno = EINTR;
    return -1;
  }
  return 0;
}

int FailsInvalid(sem_t*) {
  ++g_calls;
  errno = EINVAL;
  return -1;
}

class SemaphoreWait : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = 0;
    sem_init(&semaphore_, 0, 0);
  }
  void TearDown() override {
    SetSemaphoreWaitForTesting(nullptr);
    sem_destroy(&semaphore_);
  }
  sem_t semaphore_;
};

TEST_F(SemaphoreWait, RepeatsInterruptedWaits) {
  TestSupport::AssertionRecorder recorder;
  // SetUp does not reset this count, so a test that installs InterruptedThenSucceeds sets it
  // itself.
  g_interruptions_left = 3;
  SetSemaphoreWaitForTesting(&InterruptedThenSucceeds);
  EXPECT_TRUE(WaitOnSemaphore(&semaphore_));
  // Three calls fail with EINTR and the fourth succeeds: 3 + 1 = 4.
  EXPECT_EQ(g_calls, 4);
  EXPECT_TRUE(recorder.Messages().empty());
}

TEST_F(SemaphoreWait, OtherFailureIsReportedAndNotRepeated) {
  TestSupport::AssertionRecorder recorder;
  SetSemaphoreWaitForTesting(&FailsInvalid);
  EXPECT_FALSE(WaitOnSemaphore(&semaphore_));
  EXPECT_EQ(g_calls, 1);
  EXPECT_THAT(recorder.Messages(),
              ElementsAre(HasSubstr("Assertion failed: !\"sem_wait() failed\", file "
                                    "core/common/unix/detail/semaphore_wait.cpp, line ")));
}

TEST_F(SemaphoreWait, RealSemaphoreIsDecremented) {
  sem_post(&semaphore_);
  sem_post(&semaphore_);
  EXPECT_TRUE(WaitOnSemaphore(&semaphore_));
  int value = -1;
  sem_getvalue(&semaphore_, &value);
  // Two posts less one wait leave 1.
  EXPECT_EQ(value, 1);
}

}  // namespace
}  // namespace Common::Detail
