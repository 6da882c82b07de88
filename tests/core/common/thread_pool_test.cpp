// The thread accessor: creation and its failure, waits, identity and exit code, the library's
// errors read back and thrown, and the operations a pool thread does not support.
#include "core/common/thread_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <semaphore>
#include <unistd.h>
#include <string>

#include "core/common/error.h"
#include "platform/thread_pool_control.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"

namespace Common {
namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// What a test thread does: waits for `go`, reports its id, returns `exit_code`.
struct Body {
  // The count starts at zero, so the body blocks until the test releases it. Tests that need a
  // running thread rely on this, and a test that never releases it would hang in Join().
  std::binary_semaphore go{0};
  // Written by the pool thread and read by the test thread. The value is settled once Join() has
  // returned.
  std::atomic<uint64_t> self{0};
  uint32_t exit_code = 0;
  // A plain pointer with no lock, so a test may read it only after Join(), which orders the
  // thread's write before the read.
  void* seen_argument = nullptr;
};

// `argument` is a Body on the test's stack, so the test must not leave its scope while this still
// runs. The two reports are stored before the wait, but releasing `go` does not prove they have
// happened; only the end of the thread does.
uint32_t RunBody(void* argument) {
  auto* body = static_cast<Body*>(argument);
  body->seen_argument = argument;
  body->self = static_cast<uint64_t>(pthread_self());
  body->go.acquire();
  return body->exit_code;
}

// Computes the 64-bit FNV-1a hash of `path`: XOR with each byte, then multiply, wrapping modulo
// 2^64. The cast to unsigned char keeps bytes above 0x7F from being sign-extended into the upper
// bits. An empty path gives the starting value unchanged.
uint64_t FileConstant(const char* path) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (; *path != 0; ++path) {
    h ^= static_cast<unsigned char>(*path);
    h *= 0x100000001b3ull;
  }
  return h;
}

TEST(ThreadAccessor, RunsTheFunctionAndReportsItsEnd) {
  Body body;
  body.exit_code = 0xC0FFEE;
  auto thread = CreateThread(&RunBody, &body, 2);
  ASSERT_NE(thread, nullptr);
  // The body is still blocked on `go`, so both the immediate poll and the timed wait must give up
  // and return false instead of throwing.
  EXPECT_FALSE(thread->Wait(0));
  EXPECT_FALSE(thread->Wait(20));
  body.go.release();
  thread->Join();
  EXPECT_TRUE(thread->Wait(0));
  thread->Join();  // again, after the end
  // The exit code can be asked for only now: on a running thread the same call throws, as
  // LibraryErrorIsReadBackWhole shows.
  EXPECT_EQ(thread->GetExitCode(), 0xC0FFEEu);
  EXPECT_EQ(thread->GetThreadId(), body.self.load());
  EXPECT_EQ(body.seen_argument, &body);
  EXPECT_EQ(thread->GetPriority(), 0);
}

TEST(ThreadAccessor, FailedCreationThrowsCodeSeven) {
  PlatformStandin::SetThreadCreationFails(true);
  Body body;
  const Error e = ExpectThrows<Error>([&] { CreateThread(&RunBody, &body, 2); });
  // The switch outlives this call, so it is turned off before any check; otherwise later
  // CreateThread calls in the process would fail too. The body never ran, so there is nothing to
  // release or join.
  PlatformStandin::SetThreadCreationFails(false);
  EXPECT_THAT(e, HasCode(7u));
  EXPECT_THAT(e, TextIs(""));
  const ErrorLocation location = e.GetLocation();
  // These are exact values: a change to the location this error carries needs a matching change
  // here.
  EXPECT_EQ(location.id, 0x4FB1B094D6DFBF88u);
  EXPECT_STREQ(location.function, "CreateThread");
  EXPECT_EQ(location.line, 128u);
  EXPECT_STREQ(location.file, "core/common/thread_pool.cpp");
  EXPECT_EQ(e.GetReason().GetHead(), nullptr);
}

TEST(ThreadAccessor, LibraryErrorIsReadBackWhole) {
  Body body;
  auto thread = CreateThread(&RunBody, &body, 2);
  // The body cannot have passed `go`, so the call meets a running thread every time. The thread is
  // then released and joined before the checks, because `body` lives on this stack.
  const Error e = ExpectThrows<Error>([&] { thread->GetExitCode(); });
  body.go.release();
  thread->Join();

  EXPECT_THAT(e, HasCode(PlatformStandin::kThreadPoolStillRunningError));
  EXPECT_THAT(e, TextIs("The thread has not ended yet."));
  EXPECT_EQ(e.GetNumberParameter("ThreadId"), thread->GetThreadId());
  const ErrorLocation location = e.GetLocation();
  EXPECT_STREQ(location.file, "platform/src/thread_pool.cpp");
  EXPECT_STREQ(location.function, "ThreadPoolGetExitCode");
  EXPECT_GT(location.line, 0u);
  // The id is the hash of the file name plus the line. The line itself is only required to be
  // non-zero, so the library's source may shift without breaking the test.
  EXPECT_EQ(location.id, FileConstant("platform/src/thread_pool.cpp") + location.line);
  EXPECT_EQ(e.GetReason().GetHead(), nullptr);
}

// Shared by the test and the thread it describes. The thread fills in the errors and `waited`; the
// test reads them after its own Join().
struct SelfWait {
  std::unique_ptr<ThreadAccessor> thread;
  std::binary_semaphore made{0};
  Error join_error;
  Error wait_error;
  bool waited = false;
};

uint32_t WaitForItself(void* argument) {
  auto* self_wait = static_cast<SelfWait*>(argument);
  // The new thread can run before CreateThread's result has been assigned to `thread`. Waiting for
  // `made` keeps it from using a null pointer.
  self_wait->made.acquire();
  try {
    self_wait->thread->Join();
  } catch (const Error& e) {
    self_wait->join_error = e;
  }
  // A separate try block, so that the throw from Join() does not skip the timed wait.
  try {
    self_wait->waited = self_wait->thread->Wait(10);
  } catch (const Error& e) {
    self_wait->wait_error = e;
  }
  return 0;
}

TEST(ThreadAccessor, WaitingForItselfThrowsWithItsReason) {
  SelfWait self_wait;
  self_wait.thread = CreateThread(&WaitForItself, &self_wait, 2);
  self_wait.made.release();
  self_wait.thread->Join();
  // A wait that merely timed out would also leave this false; the checks on wait_error below are
  // what prove that it threw.
  EXPECT_FALSE(self_wait.waited);
  for (const Error* e : {&self_wait.join_error, &self_wait.wait_error}) {
    EXPECT_THAT(*e, HasCode(PlatformStandin::kThreadPoolWaitForSelfError));
    EXPECT_THAT(*e, TextIs("A thread cannot wait for its own exit."));
    EXPECT_EQ(e->GetNumberParameter("ThreadId"), self_wait.thread->GetThreadId());
    // The cause is a nested error carrying the POSIX code EDEADLK, with no source line of its own.
    const Error reason = e->GetReason();
    EXPECT_THAT(reason, HasCode(kPosixErrorCode));
    EXPECT_EQ(reason.GetNumberParameter("code"), static_cast<uint64_t>(EDEADLK));
    EXPECT_EQ(reason.GetLocation().line, 0u);
  }
  EXPECT_STREQ(self_wait.join_error.GetLocation().function, "ThreadPoolInfiniteWaitForThreadExit");
  EXPECT_STREQ(self_wait.wait_error.GetLocation().function, "ThreadPoolWaitForThreadExit");
}

TEST(ThreadAccessor, ReportedErrorThatCannotBeReadIsIgnored) {
  Body body;
  body.exit_code = 5;
  auto thread = CreateThread(&RunBody, &body, 2);
  PlatformStandin::SetThreadErrorReadable(false);
  // Starts at 99 so that the 0 expected below must have come from the call. The thread is still
  // running, so 0 is not its exit code; after Join() the real value, 5, is returned.
  uint32_t code = 99;
  EXPECT_NO_THROW(code = thread->GetExitCode());
  PlatformStandin::SetThreadErrorReadable(true);
  EXPECT_EQ(code, 0u);
  body.go.release();
  thread->Join();
  EXPECT_EQ(thread->GetExitCode(), 5u);
}

// Unlike an error that cannot be fetched at all, one that arrives but does not parse must throw,
// with the accessor's own code and file in place of the library's.
TEST(ThreadAccessor, ReportedErrorThatDoesNotParseIsNoSuccess) {
  Body body;
  auto thread = CreateThread(&RunBody, &body, 2);
  PlatformStandin::SetThreadErrorMalformed(true);
  const Error e = ExpectThrows<Error>([&] { thread->GetExitCode(); });
  PlatformStandin::SetThreadErrorMalformed(false);
  body.go.release();
  thread->Join();

  EXPECT_THAT(e, HasCode(0xFFF3u));
  EXPECT_THAT(e, TextIs("The thread-pool library reported an error that cannot be read."));
  EXPECT_STREQ(e.GetLocation().file, "core/common/thread_pool.cpp");
  EXPECT_EQ(e.GetReason().GetHead(), nullptr);
}

uint32_t ReturnAtOnce(void*) { return 0; }

TEST(ThreadAccessor, FailedAllocationStartsNoThread) {
  // Each pass makes a later allocation fail, until a pass completes without a failure. With two
  // allocations, passes 1 and 2 fail and pass 3 succeeds, hence the final check for at least 3.
  uint64_t fail_at = 1;
  for (;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    const size_t created = PlatformStandin::CreatedThreadCount();
    std::unique_ptr<ThreadAccessor> thread;
    bool failed = false;
    {
      TestSupport::FailNthAllocation fail(fail_at);
      try {
        thread = CreateThread(&ReturnAtOnce, nullptr, 2);
      } catch (const std::bad_alloc&) {
      }
      // Taken from the injector and not from the catch, so a failure that was swallowed inside
      // CreateThread still reaches the checks below.
      failed = fail.Failed();
    }
    if (!failed) {
      ASSERT_NE(thread, nullptr);
      thread->Join();
      break;
    }
    EXPECT_EQ(thread, nullptr);
    // The thread would run with an argument its creator no longer expects.
    EXPECT_EQ(PlatformStandin::CreatedThreadCount(), created);
  }
  EXPECT_GE(fail_at, 3u) << "the accessor and the library's handle are both allocated";
}

TEST(ThreadAccessor, DestroyingTheAccessorDoesNotWait) {
  Body body;
  // A baseline, so that threads left running by other tests do not disturb the count.
  const size_t live_before = PlatformStandin::LiveThreadCount();
  auto thread = CreateThread(&RunBody, &body, 2);
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), live_before + 1);
  thread.reset();
  // Released after the reset, so the thread was certainly alive when its accessor went. With no
  // accessor left to join, the loop below polls up to 2000 times, sleeping 1 ms each time.
  body.go.release();
  // The thread runs on to its end by itself.
  for (int i = 0; i < 2000 && PlatformStandin::LiveThreadCount() != live_before; ++i) usleep(1000);
  EXPECT_EQ(PlatformStandin::LiveThreadCount(), live_before);
}

TEST(ThreadAccessorDeathTest, UnsupportedOperationsAssert) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                Body body;
                body.go.release();
                auto thread = CreateThread(&RunBody, &body, 2);
                // Captured assertions let the calls return, so both run and Join() is reached. The
                // expected output lists Terminate() first and SetPriority() second, each with a
                // fixed source line.
                thread->Terminate();
                thread->SetPriority(3);
                thread->Join();
                return true;
              }),
              ::testing::ExitedWithCode(0),
              "Assertion failed: !\"not supported for a pool thread\", file core/common/thread_pool.cpp, line 51\n"
              "Assertion failed: !\"not supported for a pool thread\", file core/common/thread_pool.cpp, line 64\n");
}

}  // namespace
}  // namespace Common
