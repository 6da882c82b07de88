// Runs racing a cancellation from another thread at every stage of the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "enterprise/common/vum/command/command.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using ::testing::IsEmpty;

enum class Stage { kAnyTime, kLockWait, kBody, kAfterBody };

TEST(CommandRunConcurrency, CancelAtAnyStageEndsTheRunCleanly) {
  std::mt19937 random(26);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
  int rounds = 0;
  int cancelled_results = 0;
  while (std::chrono::steady_clock::now() < deadline || rounds < 40) {
    const Stage stage = static_cast<Stage>(rounds % 4);
    ++rounds;
    SCOPED_TRACE(rounds);
    CommandTest::Host host;
    CommandTest::ScriptedCommand command;
    command.locks = {{u"B", u""}, {u"A", u""}};
    auto child = std::make_shared<CommandTest::ChildClient>();
    command.AddChild(child);
    if (stage == Stage::kLockWait) host.locks.HoldGrants(true);
    std::atomic<bool> in_body{false};
    std::atomic<bool> body_done{false};
    command.body = [&](Vum::ActivityContext&) {
      in_body.store(true);
      if (stage == Stage::kBody) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (!command.IsCancelled() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      }
      body_done.store(true);
      return Common::Error();
    };
    const int delay_us = static_cast<int>(random() % 300);
    std::thread canceller([&] {
      switch (stage) {
        case Stage::kAnyTime:
          std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
          break;
        case Stage::kLockWait:
          while (host.locks.PendingCount() == 0) std::this_thread::yield();
          break;
        case Stage::kBody:
          while (!in_body.load()) std::this_thread::yield();
          break;
        case Stage::kAfterBody:
          while (!body_done.load()) std::this_thread::yield();
          break;
      }
      host.context.Cancel(u"operator");
    });
    const Common::Error result = command.Execute(host.context);
    canceller.join();

    if (result.IsFailure()) {
      ++cancelled_results;
      EXPECT_THAT(result, TestSupport::HasCode(0x0135005Eu));
      EXPECT_EQ(command.on_cancel_calls.load(), 1);
    }
    if (stage == Stage::kLockWait) {
      EXPECT_TRUE(result.IsFailure());
      EXPECT_EQ(command.body_runs.load(), 0);
    }
    EXPECT_LE(command.on_cancel_calls.load(), 1);
    EXPECT_LE(child->cancels.load(), 1);
    EXPECT_EQ(child->cancels.load(), command.on_cancel_calls.load());
    EXPECT_LE(host.context.CancelCalls(), 1u);
    EXPECT_EQ(host.context.HandlerCount(), 0u);
    host.locks.WaitIdle();
    EXPECT_THAT(host.locks.HeldLocks(), IsEmpty());
    EXPECT_EQ(host.locks.PendingCount(), 0u);
  }
  EXPECT_GT(cancelled_results, 0);
}

}  // namespace
