#include "enterprise/common/async/synchronization_callback.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/async/service.h"
#include "tests/core/common/unix/sync_test_support.h"
#include "tests/enterprise/common/async/async_test_support.h"

namespace {

using AsyncTest::ScopedServiceMode;
using PlatformStandin::AsyncServiceMode;

// Notes each call as "tag:job" ("tag:null" for no job) and answers `stop`.
class NotingCallback final : public Async::ScopedSynchronizationCallback {
 public:
  NotingCallback(std::vector<std::string>& calls, std::string tag, bool stop = false)
      : calls_(calls), tag_(std::move(tag)), stop_(stop) {}
  bool Synchronize(Async::Job* job) override {
    calls_.push_back(tag_ + (job == nullptr ? ":null" : ":job"));
    return stop_;
  }

 private:
  std::vector<std::string>& calls_;
  std::string tag_;
  bool stop_;
};

// The module's own storage is in use: there is no async service.
class SynchronizationCallbackTest : public testing::Test {
 protected:
  ScopedServiceMode mode_{AsyncServiceMode::kManual, false};
  std::vector<std::string> calls_;
  AsyncTest::ScriptedJob job_;
};

TEST_F(SynchronizationCallbackTest, WalkGoesNewestFirstUntilOneStops) {
  NotingCallback oldest(calls_, "oldest");
  NotingCallback stopper(calls_, "stopper", true);
  NotingCallback newest(calls_, "newest");
  EXPECT_EQ(Async::GetCallbackStorage().Top(), &newest);
  EXPECT_EQ(newest.GetNext(), &stopper);
  Async::RunSynchronizationCallbacks(&job_);
  EXPECT_EQ(calls_, (std::vector<std::string>{"newest:job", "stopper:job"}));
  EXPECT_EQ(newest.GetVisitCount(), 1u);
  EXPECT_EQ(stopper.GetVisitCount(), 1u);
  EXPECT_EQ(oldest.GetVisitCount(), 0u);
  Async::SynchronizationCallback* other_thread_top = &newest;
  std::thread([&] { other_thread_top = Async::GetCallbackStorage().Top(); }).join();
  EXPECT_EQ(other_thread_top, nullptr);
}

TEST_F(SynchronizationCallbackTest, CallbacksLeaveInReverseOrder) {
  NotingCallback outer(calls_, "outer");
  {
    NotingCallback inner(calls_, "inner");
    EXPECT_EQ(Async::GetCallbackStorage().Top(), &inner);
  }
  EXPECT_EQ(Async::GetCallbackStorage().Top(), &outer);
  EXPECT_EQ(outer.GetNext(), nullptr);
}

TEST_F(SynchronizationCallbackTest, PositiveLevelShieldsUntilItDrops) {
  NotingCallback oldest(calls_, "oldest");
  NotingCallback shield(calls_, "shield");
  shield.AddLevel(1);
  {
    // A newer callback takes over the level of the one below it.
    NotingCallback newer(calls_, "newer");
    EXPECT_EQ(newer.GetLevel(), 1);
    Async::RunSynchronizationCallbacks(&job_);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(newer.GetVisitCount(), 1u);
  }
  EXPECT_EQ(shield.GetLevel(), 1);
  Async::RunSynchronizationCallbacks(&job_);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(shield.GetVisitCount(), 1u);
  // The shielded walk is made now, with no job, from the shield towards the oldest.
  shield.AddLevel(-1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"shield:null", "oldest:null"}));
  EXPECT_EQ(shield.GetVisitCount(), 2u);
  EXPECT_EQ(oldest.GetVisitCount(), 1u);
}

TEST_F(SynchronizationCallbackTest, DroppingLevelWithoutAShieldedWalkAsksNobody) {
  NotingCallback callback(calls_, "callback");
  callback.AddLevel(2);
  callback.AddLevel(-2);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SynchronizationCallbackTest, DeferredWalkStopsBeforeAShieldedOlderOne) {
  NotingCallback oldest(calls_, "oldest");
  oldest.AddLevel(1);
  NotingCallback middle(calls_, "middle");
  NotingCallback top(calls_, "top");
  Async::RunSynchronizationCallbacks(nullptr);
  EXPECT_TRUE(calls_.empty());
  top.AddLevel(-1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"top:null"}));
}

TEST_F(SynchronizationCallbackTest, PushingACallbackThatHasANextIsALogicError) {
  TestSupport::AssertionRecorder assertions;
  class Loose final : public Async::SynchronizationCallback {
   public:
    Async::SynchronizationCallback* GetNext() const override { return next; }
    void SetNext(Async::SynchronizationCallback* value) override { next = value; }
    bool Synchronize(Async::Job*) override { return false; }
    Async::SynchronizationCallback* next = nullptr;
  };
  NotingCallback base(calls_, "base");
  Loose loose;
  loose.next = &loose;
  Async::GetCallbackStorage().Push(&loose);
  EXPECT_EQ(loose.next, &base);
  EXPECT_EQ(Async::GetCallbackStorage().Pop(), &loose);
  const std::vector<std::string> messages = assertions.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Next == 0, file synchronization_callback"), std::string::npos) << messages[0];
}

TEST(SynchronizationCallback, WithAServiceItsStorageIsUsed) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  std::vector<std::string> calls;
  NotingCallback callback(calls, "callback");
  EXPECT_EQ(Async::GetServiceInstance()->GetCallbackStorage().Top(), &callback);
  Async::RunSynchronizationCallbacks(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"callback:null"}));
}

// A callback leaves the storage it was pushed on, whichever storage is in use at its end: the
// other one's newest callback stays, and nothing is left dangling on its own.
TEST(SynchronizationCallback, LeavesTheStorageItWasPushedOnWhenTheServiceChanges) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  Async::SynchronizationCallbackStorage& service_storage = Async::GetServiceInstance()->GetCallbackStorage();
  std::vector<std::string> calls;
  {
    NotingCallback on_service(calls, "on service");
    PlatformStandin::SetAsyncServiceAvailable(false);
    NotingCallback on_module(calls, "on module");
    {
      NotingCallback inner(calls, "inner");
      PlatformStandin::SetAsyncServiceAvailable(true);
    }
    PlatformStandin::SetAsyncServiceAvailable(false);
    EXPECT_EQ(Async::GetCallbackStorage().Top(), &on_module);
    PlatformStandin::SetAsyncServiceAvailable(true);
    EXPECT_EQ(service_storage.Top(), &on_service);
  }
  EXPECT_EQ(service_storage.Top(), nullptr);
  PlatformStandin::SetAsyncServiceAvailable(false);
  EXPECT_EQ(Async::GetCallbackStorage().Top(), nullptr);
}

}  // namespace
