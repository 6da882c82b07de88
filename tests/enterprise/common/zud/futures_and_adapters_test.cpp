/*
 * Checks how actions pass values to each other and how long they keep their data alive. A future's
 * slot is shared by its copies: one action fills it, and another reads it when it is performed.
 * Data held for an action must live until the job pointer that Perform returned is released, even
 * where that pointer is null. The lifetime tests measure this with an object that counts its
 * destructions, the last of them with several threads releasing copies at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/detail/keep_alive.h"
#include "enterprise/common/async/future.h"
#include "enterprise/common/async/synchronous_action.h"
#include "enterprise/common/zud/view_spec.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::IsSuccess;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

// Counts its destructions.
struct Counted {
  // Only borrows the counter, which must outlive the object. The tests hold it through a
  // shared_ptr, so a count of 1 means that the one object was freed once.
  explicit Counted(std::atomic<int>* count) : count(count) {}
  ~Counted() { count->fetch_add(1); }
  std::atomic<int>* count;
};

TEST(Futures, ReadTheDefaultUntilFilledAndCopiesShareTheSlot) {
  Async::Future<unsigned int> count;
  Async::Future<Zud::ViewSpec> view;
  Async::Future<Shared> unit;
  EXPECT_EQ(*count.GetSlot(), 0u);
  EXPECT_EQ(view.GetSlot()->pattern, nullptr);
  EXPECT_EQ(view.GetSlot()->options, nullptr);
  EXPECT_EQ(*unit.GetSlot(), nullptr);

  const Async::Future<unsigned int> copy = count;
  const Shared pattern(DWord(3));
  // The action captures the slots, not the futures. It stores min(0 + 7, 5) = 5, and the copy made
  // before the run reads that same 5.
  Async::Detail::SilentSynchronousActionAdapter store(
      [slot = count.GetSlot(), view_slot = view.GetSlot(), pattern] {
        *slot = std::min(*slot + 7, 5u);
        view_slot->pattern = pattern;
      },
      count.GetSlot());
  AsyncTest::RecordingHandler handler;
  // A null job means that the action finished inside the call, so the handler already has its
  // result.
  EXPECT_EQ(store.Perform(handler), nullptr);
  EXPECT_THAT(handler.Last(), IsSuccess());
  EXPECT_EQ(*copy.GetSlot(), 5u);
  EXPECT_EQ(view.GetSlot()->pattern, pattern);
}

TEST(ActionAdaptorData, LivesUntilTheReturnedPointerIsReleased) {
  for (const bool at_once : {true, false}) {
    SCOPED_TRACE(at_once);
    std::atomic<int> freed{0};
    AsyncTest::RecordingHandler handler;
    std::shared_ptr<Async::Job> job;
    {
      auto perform = [at_once](Async::ActionHandler& h) -> std::shared_ptr<Async::Job> {
        if (at_once) return Async::CompleteImmediatelyWithSuccess(h);
        return std::make_shared<AsyncTest::ScriptedJob>();
      };
      // The action goes out of scope at the end of this block, which leaves the returned pointer
      // as the sole owner of the counted object.
      Async::Detail::ActionAdaptor<decltype(perform), std::shared_ptr<Counted>> action(
          perform, std::make_shared<Counted>(&freed));
      job = action.Perform(handler);
    }
    // A shared_ptr may compare equal to null and still own something. When the action completes at
    // once, job is such a pointer: there is no job to cancel, yet the data stays alive until the
    // reset below.
    EXPECT_EQ(job == nullptr, at_once);
    EXPECT_EQ(freed.load(), 0);
    job.reset();
    EXPECT_EQ(freed.load(), 1);
  }
}

// Notes the unit passed to each Make call; the list is mutable because Make is const.
struct Facade {
  std::unique_ptr<Async::Action> Make(Shared unit) const {
    seen.push_back(unit);
    return std::make_unique<Async::ImmediateResultAction>(Common::Success);
  }
  mutable std::vector<Shared> seen;
};

// The slot is still empty when the action is created and changes between the two performs, so
// seeing first and then second shows that the value is fetched at each Perform.
TEST(FactoringAction, ReadsTheFutureAtEachPerform) {
  auto facade = std::make_shared<Facade>();
  Async::Future<Shared> future;
  const std::unique_ptr<Async::Action> action =
      Async::Detail::CreateActionFactoryExecutorAction<Facade, Shared>(facade, &Facade::Make, future);
  const Shared first(DWord(1));
  const Shared second(DWord(2));
  AsyncTest::RecordingHandler handler;
  *future.GetSlot() = first;
  EXPECT_EQ(action->Perform(handler), nullptr);
  *future.GetSlot() = second;
  EXPECT_EQ(action->Perform(handler), nullptr);
  // Compares pointers, so the very units placed in the slot must have arrived, not equal copies.
  EXPECT_EQ(facade->seen, (std::vector<Shared>{first, second}));
  EXPECT_EQ(handler.calls.load(), 2);
}

TEST(KeepAliveConcurrency, CopiesReleasedOnSeveralThreadsFreeTheDataOnceAfterTheLast) {
  constexpr int kThreads = 8;
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> freed{0};
    std::shared_ptr<Async::Job> job = Async::Detail::KeepAliveHeld(
        [] { return std::make_shared<AsyncTest::ScriptedJob>(); }, std::make_shared<Counted>(&freed));
    // Once the original is reset, these eight copies are the only owners.
    std::vector<std::shared_ptr<Async::Job>> copies(kThreads, job);
    job.reset();
    // Lets the threads go together, so that their releases really compete.
    std::barrier start(kThreads);
    std::atomic<int> freed_early{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        // This thread still holds its own copy here, so the data cannot have been freed yet,
        // whatever the others have done.
        if (freed.load() != 0) freed_early.fetch_add(1);
        // Each thread resets just its own element, so the vector needs no lock.
        copies[i].reset();
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(freed.load(), 1);
    EXPECT_EQ(freed_early.load(), 0);
  }
}

}  // namespace
