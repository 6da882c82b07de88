// A cancel of the activity from another thread while the chain finalizes, in the command's
// result composition and in a replay, reaches the canceller once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "enterprise/common/async/canceller.h"
#include "enterprise/nrv/common/command_with_event_handler_base.h"
#include "enterprise/nrv/common/result_events.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"
#include "tests/enterprise/nrv/common/service_command.h"
#include "tests/enterprise/nrv/common/test_addons.h"

namespace {

constexpr std::chrono::seconds kPatience(60);

// Counts the cancels its callback hears.
class CountingCallback final : public AppBackup::CancelCallback {
 public:
  void OnCancel() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      ++count_;
    }
    heard_.notify_all();
  }
  // True once a cancel was heard, false after the patience.
  bool WaitHeard() {
    std::unique_lock<std::mutex> hold(lock_);
    return heard_.wait_for(hold, kPatience, [&] { return count_ > 0; });
  }
  int Count() {
    std::lock_guard<std::mutex> hold(lock_);
    return count_;
  }

 private:
  std::mutex lock_;
  std::condition_variable heard_;
  int count_ = 0;
};

// Its Finalize registers the callback, tells the test it is finalizing and waits until the
// cancel has reached the canceller.
class WaitingHandler final : public TestSupport::RecordingEventHandler {
 public:
  void Finalize(AppBackup::SelfCanceller& canceller) override {
    const AppBackup::CallbackRegistration registration = canceller.RegisterCallback(callback);
    finalizing.set_value();
    heard = callback->WaitHeard();
    cancelled = canceller.IsCancelled();
  }

  std::shared_ptr<CountingCallback> callback = std::make_shared<CountingCallback>();
  std::promise<void> finalizing;
  bool heard = false;
  bool cancelled = false;
};

// Cancels `context` once `handler` is finalizing.
std::thread CancelWhenFinalizing(WaitingHandler& handler, PlatformStandin::ActivityContextStandin& context) {
  return std::thread([&handler, &context, ready = handler.finalizing.get_future()]() mutable {
    ready.wait();
    context.Cancel(u"operator");
  });
}

TEST(ResultCompositionConcurrency, ACancelDuringTheCommandsFinalizationReachesTheCancellerOnce) {
  NrvTest::ServiceHost host;
  NrvTest::LoadedAddons addons;
  auto handler = std::make_shared<WaitingHandler>();
  addons.Load(true, handler);
  NrvTest::ServiceCommand<NRV::CommandWithEventHandlerBase> command(true);
  std::thread canceller;
  command.body = [&] {
    command.GetEventHandler()->SliceCreated(NRV::ArchiveEventInfo());
    canceller = CancelWhenFinalizing(*handler, host.context);
    (void)command.ComposeCommandResult();
  };
  (void)command.Execute(host.context);
  canceller.join();
  EXPECT_TRUE(handler->heard);
  EXPECT_TRUE(handler->cancelled);
  EXPECT_EQ(handler->callback->Count(), 1);
  EXPECT_TRUE(command.IsCancelled());
}

TEST(ResultCompositionConcurrency, ACancelDuringAReplaysFinalizationReachesTheCancellerOnce) {
  PlatformStandin::ActivityContextStandin context;
  WaitingHandler handler;
  std::thread canceller = CancelWhenFinalizing(handler, context);
  NRV::ReplayResultEvents(handler, {{u"SliceCreated", NRV::ArchiveEventInfo()}}, context, {}, {});
  canceller.join();
  EXPECT_TRUE(handler.heard);
  EXPECT_EQ(handler.callback->Count(), 1);
  EXPECT_EQ(handler.calls.size(), 1u);
  EXPECT_EQ(context.HandlerCount(), 0u);
}

}  // namespace
