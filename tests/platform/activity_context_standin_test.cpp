#include "platform/activity_context_standin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;

class Recording final : public Vum::CancelHandler {
 public:
  Recording(const char* name, std::vector<std::string>* log) : name_(name), log_(log) {}
  Common::Error Cancel(const Common::Error& reason) override {
    log_->push_back(name_);
    last_reason = reason;
    return Common::Error();
  }
  Common::Error last_reason;

 private:
  const char* name_;
  std::vector<std::string>* log_;
};

TEST(ActivityContextStandin, CancelsNewestFirstOnceAndLateHandlersAtTheirPush) {
  PlatformStandin::ActivityContextStandin context;
  std::vector<std::string> log;
  Recording a("A", &log), b("B", &log), late("late", &log);
  ASSERT_TRUE(context.PushCancelHandler(a).IsSuccess());
  ASSERT_TRUE(context.PushCancelHandler(b).IsSuccess());
  EXPECT_TRUE(context.Cancel(u"operator", Common::Error(0x00fc0040, u"why", COMMON_ERROR_LOCATION())));
  EXPECT_FALSE(context.Cancel(u"someone else"));
  EXPECT_THAT(log, ::testing::ElementsAre("B", "A"));
  EXPECT_THAT(a.last_reason, HasCode(0x00fc0040u));
  ASSERT_TRUE(context.PushCancelHandler(late).IsSuccess());
  EXPECT_THAT(log, ::testing::ElementsAre("B", "A", "late"));
  Common::String user;
  EXPECT_TRUE(context.GetCancelInfo().GetCancelledBy(user).IsSuccess());
  EXPECT_EQ(user, u"operator");
  context.SetCancelledByError(Common::Error(0x00fc0041, u"unknown", COMMON_ERROR_LOCATION()));
  EXPECT_THAT(context.GetCancelInfo().GetCancelledBy(user), HasCode(0x00fc0041u));
}

TEST(ActivityContextStandin, RefusedPushAndPopLeaveTheStack) {
  PlatformStandin::ActivityContextStandin context;
  std::vector<std::string> log;
  Recording a("A", &log);
  context.SetPushError(Common::Error(0x00fc0042, u"no", COMMON_ERROR_LOCATION()));
  EXPECT_THAT(context.PushCancelHandler(a), HasCode(0x00fc0042u));
  EXPECT_EQ(context.HandlerCount(), 0u);
  context.SetPushError(Common::Error());
  ASSERT_TRUE(context.PushCancelHandler(a).IsSuccess());
  context.SetPopError(Common::Error(0x00fc0043, u"no", COMMON_ERROR_LOCATION()));
  EXPECT_THAT(context.PopCancelHandler(), HasCode(0x00fc0043u));
  EXPECT_EQ(context.HandlerCount(), 1u);
}

TEST(ActivityContextStandin, PopWaitsForACancelInProgress) {
  PlatformStandin::ActivityContextStandin context;
  std::atomic<bool> inside{false}, release{false}, popped{false};
  class Slow final : public Vum::CancelHandler {
   public:
    Slow(std::atomic<bool>* inside, std::atomic<bool>* release) : inside_(inside), release_(release) {}
    Common::Error Cancel(const Common::Error&) override {
      inside_->store(true);
      while (!release_->load()) std::this_thread::yield();
      return Common::Error();
    }

   private:
    std::atomic<bool>* inside_;
    std::atomic<bool>* release_;
  } slow(&inside, &release);
  ASSERT_TRUE(context.PushCancelHandler(slow).IsSuccess());
  std::thread canceller([&] { context.Cancel(u"operator"); });
  while (!inside.load()) std::this_thread::yield();
  std::thread popper([&] {
    (void)context.PopCancelHandler();
    popped.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(popped.load());
  release.store(true);
  canceller.join();
  popper.join();
  EXPECT_TRUE(popped.load());
  EXPECT_EQ(context.HandlerCount(), 0u);
}

}  // namespace
