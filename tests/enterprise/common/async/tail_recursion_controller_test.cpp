#include "enterprise/common/async/tail_recursion_controller.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/async/waiting_handler.h"
#include "tests/enterprise/common/async/async_test_support.h"

namespace {

using AsyncTest::ScopedServiceMode;
using PlatformStandin::AsyncServiceMode;

// A controller whose Process runs `process` and counts passes.
class Chain final : public Async::TailRecursionController, public std::enable_shared_from_this<Chain> {
 public:
  std::shared_ptr<void> GetSelf() override { return shared_from_this(); }
  void Process() override {
    const int depth = in_process.fetch_add(1);
    if (depth != 0) nested.fetch_add(1);
    passes.fetch_add(1);
    if (process) process();
    in_process.fetch_sub(1);
  }
  std::function<void()> process;
  std::atomic<int> passes{0};
  std::atomic<int> in_process{0};
  std::atomic<int> nested{0};
};

TEST(TailRecursionController, ReentrantContinueIsPickedUpByTheSameLoop) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  auto chain = std::make_shared<Chain>();
  std::vector<bool> answers;
  chain->process = [&] {
    if (chain->passes.load() < 3) answers.push_back(chain->Continue());
  };
  chain->ProcessLoop();
  EXPECT_EQ(chain->passes.load(), 3);
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_EQ(chain->nested.load(), 0);
  EXPECT_EQ(PlatformStandin::GetAsyncServiceCounts().metronomes, 0u);
}

// Another thread takes the controller and processes while the loop thread is still inside its
// pass; a completion that then arrives on the loop thread is still re-entrant: it is left to the
// loop, not processed in a loop nested in the pass.
TEST(TailRecursionController, ReentrantContinueAfterAnotherThreadProcessedStaysWithTheLoop) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  auto chain = std::make_shared<Chain>();
  bool answer = true;
  bool inside_first = false;
  bool third_inside_first = false;
  chain->process = [&] {
    if (chain->passes.load() == 3) third_inside_first = inside_first;
    if (chain->passes.load() != 1) return;
    std::thread([&] { EXPECT_TRUE(chain->Continue()); }).join();
    EXPECT_EQ(chain->passes.load(), 2);
    inside_first = true;
    answer = chain->Continue();
    inside_first = false;
  };
  chain->ProcessLoop();
  EXPECT_FALSE(answer);
  EXPECT_EQ(chain->passes.load(), 3);
  EXPECT_FALSE(third_inside_first);
}

TEST(TailRecursionController, ContinueOnAnIdleControllerProcessesOnTheCallingThread) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  auto chain = std::make_shared<Chain>();
  chain->ProcessLoop();  // the first pass
  std::thread::id processed_on;
  chain->process = [&] { processed_on = std::this_thread::get_id(); };
  std::thread other([&] { EXPECT_TRUE(chain->Continue()); });
  other.join();
  EXPECT_EQ(chain->passes.load(), 2);
  EXPECT_NE(processed_on, std::this_thread::get_id());
}

TEST(TailRecursionController, OneMetronomePerPassAndItsTickForksThePendingWork) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  auto chain = std::make_shared<Chain>();
  chain->process = [&] {
    if (chain->passes.load() != 1) return;
    EXPECT_FALSE(chain->Continue());
    EXPECT_FALSE(chain->Continue());  // the pass's detachment is taken: no second metronome
    EXPECT_EQ(PlatformStandin::GetAsyncServiceCounts().metronomes, 1u);
    PlatformStandin::AdvanceAsyncClock(60);  // the loop thread stays away past the tick
    EXPECT_EQ(PlatformStandin::GetAsyncServiceCounts().works_queued, 1u);
  };
  chain->ProcessLoop();
  // The loop took the pending completion first; the forked work finds nothing to do.
  EXPECT_EQ(chain->passes.load(), 2);
  EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), 1u);
  EXPECT_EQ(chain->passes.load(), 2);
  const PlatformStandin::AsyncServiceCounts counts = PlatformStandin::GetAsyncServiceCounts();
  EXPECT_EQ(counts.ticks_fired, 1u);
  EXPECT_EQ(counts.ticks_cancelled, 0u);
}

TEST(TailRecursionController, StoppedMetronomeOfAPassThatReturnedInTime) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  auto chain = std::make_shared<Chain>();
  chain->process = [&] {
    if (chain->passes.load() == 1) chain->Continue();
  };
  chain->ProcessLoop();
  EXPECT_EQ(chain->passes.load(), 2);
  const PlatformStandin::AsyncServiceCounts counts = PlatformStandin::GetAsyncServiceCounts();
  EXPECT_EQ(counts.ticks_cancelled, 1u);
  EXPECT_EQ(counts.works_queued, 0u);
}

// A pass that throws leaves the loop without keeping the thread as owner: the thread's next
// Continue processes again.
TEST(TailRecursionController, APassThatThrowsLeavesTheControllerIdle) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  const std::function<void()> throws[] = {
      [] { throw std::runtime_error("pass failed"); },
      [] { throw Common::Error(0x01490002, u"pass failed", COMMON_ERROR_LOCATION()); },
  };
  for (size_t i = 0; i < std::size(throws); ++i) {
    SCOPED_TRACE(i);
    auto chain = std::make_shared<Chain>();
    chain->process = throws[i];
    EXPECT_ANY_THROW(chain->ProcessLoop());
    chain->process = nullptr;
    EXPECT_TRUE(chain->Continue());
    EXPECT_EQ(chain->passes.load(), 2);
  }
}

// The first pass leaves a completion pending and blocks until the next pass has run.
void BlockInWaitWhilePending(Chain& chain, Async::WaitingHandler& waiter, std::thread::id& second_pass_on) {
  chain.process = [&] {
    if (chain.passes.load() == 1) {
      chain.Continue();
      waiter.Wait(nullptr);
      return;
    }
    second_pass_on = std::this_thread::get_id();
    waiter.Completed(Common::Error());
  };
}

TEST(TailRecursionController, BlockedLoopRunsThePendingWorkInlineWithoutService) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  auto chain = std::make_shared<Chain>();
  Async::WaitingHandler waiter(true);
  std::thread::id second_pass_on;
  BlockInWaitWhilePending(*chain, waiter, second_pass_on);
  chain->ProcessLoop();
  EXPECT_EQ(chain->passes.load(), 2);
  EXPECT_EQ(second_pass_on, std::this_thread::get_id());
}

TEST(TailRecursionControllerConcurrency, BlockedLoopHandsThePendingWorkToAWorker) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 2);
  auto chain = std::make_shared<Chain>();
  Async::WaitingHandler waiter(true);
  std::thread::id second_pass_on;
  BlockInWaitWhilePending(*chain, waiter, second_pass_on);
  chain->ProcessLoop();
  PlatformStandin::WaitAsyncIdle();
  EXPECT_EQ(chain->passes.load(), 2);
  EXPECT_NE(second_pass_on, std::this_thread::get_id());
  EXPECT_EQ(PlatformStandin::GetAsyncServiceCounts().works_run, 1u);
}

TEST(TailRecursionController, MillionReentrantCompletionsOnASmallStack) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  constexpr int kCompletions = 1000000;
  auto chain = std::make_shared<Chain>();
  chain->process = [&] {
    if (chain->passes.load() <= kCompletions) chain->Continue();
  };
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  auto body = [](void* argument) -> void* {
    static_cast<Chain*>(argument)->ProcessLoop();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, chain.get()), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(chain->passes.load(), kCompletions + 1);
  EXPECT_EQ(chain->nested.load(), 0);
}

// Completions posted from other threads while the loop processes: each is processed once, by
// one of the threads. Two threads may be inside Process together (a non-owner's Continue takes
// the flag while the loop thread processes), so Process keeps its own lock.
TEST(TailRecursionControllerConcurrency, CompletionsFromAnotherThreadAreProcessedOnce) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 2);
  auto chain = std::make_shared<Chain>();
  std::mutex mutex;
  std::vector<int> posted;
  std::vector<int> processed;
  chain->process = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    processed.insert(processed.end(), posted.begin(), posted.end());
    posted.clear();
  };
  chain->ProcessLoop();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  std::atomic<bool> done{false};
  int next = 0;
  std::thread poster([&] {
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        posted.push_back(next++);
      }
      chain->Continue();
    }
    done = true;
  });
  std::thread other([&] {
    while (!done.load()) chain->Continue();
  });
  poster.join();
  other.join();
  chain->Continue();
  PlatformStandin::WaitAsyncIdle();
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(processed.size(), static_cast<size_t>(next));
  for (int i = 0; i < next; ++i) ASSERT_EQ(processed[i], i);
}

}  // namespace
