#include "enterprise/common/async/synchronization_fork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "enterprise/common/async/waiting_handler.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::ScopedServiceMode;
using PlatformStandin::AsyncServiceMode;
using TestSupport::HasCode;

// A fork whose pending work runs `body` and returns `result`.
class TestFork final : public Async::SynchronizationFork {
 public:
  bool IsPending(Async::Job*) override { return pending; }
  std::unique_ptr<Async::Work> CreateWork() override {
    ++works_made;
    class BodyWork final : public Async::Work {
     public:
      explicit BodyWork(TestFork& fork) : fork_(fork) {}
      Common::Error Run() override {
        fork_.ran_on = std::this_thread::get_id();
        fork_.runs.fetch_add(1);
        if (fork_.body) fork_.body();
        return fork_.result;
      }
      void Interrupt() override {}

     private:
      TestFork& fork_;
    };
    return std::make_unique<BodyWork>(*this);
  }
  bool pending = true;
  int works_made = 0;
  std::atomic<int> runs{0};
  std::thread::id ran_on;
  std::function<void()> body;
  Common::Error result;
};

TEST(SynchronizationFork, NothingPendingMakesNoWork) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  TestFork fork;
  fork.pending = false;
  EXPECT_FALSE(fork.Synchronize(nullptr));
  EXPECT_EQ(fork.works_made, 0);
  EXPECT_EQ(PlatformStandin::GetAsyncServiceCounts().works_queued, 0u);
}

TEST(SynchronizationFork, WithoutServicePendingWorkRunsOnTheWaitingThreadBeforeItBlocks) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  AsyncTest::TraceRecorder traces;
  Async::WaitingHandler waiter(true);
  TestFork fork;
  // Without the inline run nothing would ever complete the waiter.
  fork.body = [&] { waiter.Completed(Common::Error(0x00AB0800, COMMON_ERROR_LOCATION())); };
  fork.result = Common::Error(0x00AB0801, COMMON_ERROR_LOCATION());
  EXPECT_THAT(waiter.Wait(nullptr), HasCode(0x00AB0800));
  EXPECT_EQ(fork.runs.load(), 1);
  EXPECT_EQ(fork.ran_on, std::this_thread::get_id());
  ASSERT_EQ(traces.Errors().size(), 1u);
  EXPECT_EQ(traces.Errors()[0].level, 1u);
  EXPECT_THAT(traces.Errors()[0].error, HasCode(0x00AB0801));
}

TEST(SynchronizationFork, WithServiceTheWorkGoesToTheServiceAndItsFailureIsTraced) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  AsyncTest::TraceRecorder traces;
  TestFork fork;
  fork.result = Common::Error(0x00AB0802, COMMON_ERROR_LOCATION());
  EXPECT_FALSE(fork.Synchronize(nullptr));
  EXPECT_EQ(fork.runs.load(), 0);
  EXPECT_EQ(PlatformStandin::GetAsyncServiceCounts().works_queued, 1u);
  EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), 1u);
  EXPECT_EQ(fork.runs.load(), 1);
  ASSERT_EQ(traces.Errors().size(), 1u);
  EXPECT_EQ(traces.Errors()[0].level, 1u);
  EXPECT_THAT(traces.Errors()[0].error, HasCode(0x00AB0802));
}

TEST(SynchronizationFork, ForkWithoutServiceLeavesTheWork) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  std::unique_ptr<Async::Work> work = std::make_unique<Async::SilentWorkAdaptor>([] {}, nullptr);
  EXPECT_FALSE(Async::SynchronizationFork::Fork(work));
  EXPECT_NE(work, nullptr);
}

TEST(SynchronizationFork, TriggerRespectsTheLevel) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  TestFork fork;
  fork.AddLevel(1);
  EXPECT_TRUE(fork.Trigger());
  EXPECT_EQ(fork.works_made, 0);
  EXPECT_EQ(fork.GetVisitCount(), 1u);
  fork.AddLevel(-1);  // the shielded trigger is made now
  EXPECT_EQ(fork.runs.load(), 1);
  EXPECT_FALSE(fork.Trigger());
  EXPECT_EQ(fork.runs.load(), 2);
}

TEST(SilentWorkAdaptor, CallsItsFunctionAndKeepsItsOwner) {
  int calls = 0;
  auto owner = std::make_shared<int>(5);
  std::weak_ptr<int> watch = owner;
  {
    Async::SilentWorkAdaptor work([&] { ++calls; }, std::move(owner));
    EXPECT_THAT(work.Run(), TestSupport::IsSuccess());
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
