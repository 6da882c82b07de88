// The semaphore: limits, queued starts on the completing thread in the performer's
// environment, the start loop, cancels, bound actions, and racing performs and completions.
#include "enterprise/common/async/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/service.h"
#include "enterprise/common/async/thread_environment_scope.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using AsyncTest::ScopedServiceMode;
using AsyncTest::ScriptedAction;
using AsyncTest::ScriptedJob;
using PlatformStandin::AsyncServiceMode;
using TestSupport::HasCode;

// An inner action that parks its handler and notes where it started.
struct Parked {
  // The action captures this struct by address, so a Parked has to outlive every action made from
  // it. The handler is stored after the plain fields are written, so a thread that takes it out of
  // the atomic also sees started_on and environment.
  std::unique_ptr<Async::Action> MakeAction() {
    return std::make_unique<ScriptedAction>([this](Async::ActionHandler& h) {
      started_on = std::this_thread::get_id();
      environment = PlatformStandin::CurrentEnvironmentLabel();
      performs.fetch_add(1);
      handler.store(&h);
      return job;
    });
  }
  // The exchange takes the handler out, so a second call, or a call before the action has been
  // performed, does nothing instead of completing twice.
  void Complete(const Common::Error& result = Common::Success) {
    if (Async::ActionHandler* h = handler.exchange(nullptr)) h->Completed(result);
  }
  std::atomic<Async::ActionHandler*> handler{nullptr};
  // Made up front and handed to whoever performs the action, so a test can count the cancels that
  // arrive at the inner job.
  std::shared_ptr<ScriptedJob> job = std::make_shared<ScriptedJob>();
  std::atomic<int> performs{0};
  std::thread::id started_on;
  std::string environment;
};

// Zero means no limit rather than no slots: no action is completed until all four have been
// performed.
TEST(Semaphore, ALimitOfZeroStartsEverythingAtOnce) {
  Async::Semaphore semaphore(0);
  Parked parked[4];
  std::vector<std::unique_ptr<Async::Action>> bound;
  std::vector<std::shared_ptr<Async::Job>> jobs;
  RecordingHandler handlers[4];
  for (int i = 0; i < 4; ++i) {
    bound.push_back(semaphore.Bind(parked[i].MakeAction()));
    jobs.push_back(bound.back()->Perform(handlers[i]));
    // Checked while the earlier actions are still parked, so at i = 3 the fourth starts with three
    // already running.
    EXPECT_EQ(parked[i].performs.load(), 1);
  }
  for (Parked& p : parked) p.Complete();
  for (const RecordingHandler& h : handlers) EXPECT_EQ(h.calls.load(), 1);
}

// The one slot is taken by the first action on the test thread, the second is queued under a
// labelled environment, and a third party thread completes the first. The second must then start
// on that thread but see the performer's label.
TEST(Semaphore, AQueuedActionStartsOnTheCompletingThreadInThePerformersEnvironment) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true);
  Async::Service* service = Async::GetServiceInstance();
  ASSERT_NE(service, nullptr);
  Async::Semaphore semaphore(1);
  Parked first, second;
  auto bound_first = semaphore.Bind(first.MakeAction());
  auto bound_second = semaphore.Bind(second.MakeAction());
  RecordingHandler first_handler, second_handler;
  const auto first_job = bound_first->Perform(first_handler);
  std::shared_ptr<Async::Job> second_job;
  {
    // The scope covers just the Perform call. The completing thread never enters it, so finding
    // the label there later shows that the environment travelled with the queued job.
    const Async::ThreadEnvironmentScope scope(&service->GetEnvironmentProvider(),
                                              PlatformStandin::MakeLabelledEnvironment("performer"));
    second_job = bound_second->Perform(second_handler);
  }
  EXPECT_EQ(second.performs.load(), 0);
  std::thread::id completer_id;
  std::thread completer([&] {
    completer_id = std::this_thread::get_id();
    // A failure frees the slot just as a success does; the error itself goes to the first handler.
    first.Complete(Common::Error(0x01490002, u"failed", COMMON_ERROR_LOCATION()));
  });
  // The join puts the completer's writes to completer_id, started_on and environment before the
  // reads below.
  completer.join();
  EXPECT_THAT(first_handler.Last(), HasCode(0x01490002u));  // passed through unchanged
  ASSERT_EQ(second.performs.load(), 1);
  EXPECT_EQ(second.started_on, completer_id);
  EXPECT_EQ(second.environment, "performer");
  second.Complete();
  EXPECT_EQ(second_handler.calls.load(), 1);
}

// With no service there is no environment to carry over, but queueing must work all the same: the
// second action waits for the slot and starts inside first.Complete() with an empty label.
TEST(Semaphore, WithoutAServiceQueuedActionsStillStart) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, false);
  Async::Semaphore semaphore(1);
  Parked first, second;
  auto bound_first = semaphore.Bind(first.MakeAction());
  auto bound_second = semaphore.Bind(second.MakeAction());
  RecordingHandler h1, h2;
  const auto j1 = bound_first->Perform(h1);
  const auto j2 = bound_second->Perform(h2);
  EXPECT_EQ(second.performs.load(), 0);
  first.Complete();
  EXPECT_EQ(second.performs.load(), 1);
  EXPECT_EQ(second.environment, "");
  second.Complete();
  EXPECT_EQ(h2.calls.load(), 1);
}

TEST(Semaphore, TheStartLoopRunsOnAfterASynchronousCompletion) {
  Async::Semaphore semaphore(1);
  Parked first, third;
  std::vector<std::string> log;
  auto bound_first = semaphore.Bind(first.MakeAction());
  // This action completes inside its own start, so the slot it was given is free again before the
  // start returns, and the semaphore has to look at its queue once more.
  auto bound_second = semaphore.Bind(std::make_unique<ScriptedAction>([&](Async::ActionHandler& h) {
    log.push_back("second");
    return Async::CompleteImmediately(h, Common::Success);
  }));
  auto bound_third = semaphore.Bind(third.MakeAction());
  RecordingHandler h1, h2, h3;
  const auto j1 = bound_first->Perform(h1);
  const auto j2 = bound_second->Perform(h2);
  const auto j3 = bound_third->Perform(h3);
  // One call drives the whole queue: the first frees the slot, the second starts and finishes in
  // it, and the third starts and parks. Without the loop the third would stay queued with nobody
  // left to wake it.
  first.Complete();
  EXPECT_EQ(log, (std::vector<std::string>{"second"}));
  EXPECT_EQ(h2.calls.load(), 1);
  EXPECT_EQ(third.performs.load(), 1);
  EXPECT_EQ(third.started_on, std::this_thread::get_id());
  third.Complete();
}

TEST(Semaphore, CancellingAQueuedJobReportsAtOnceAndUsesNoSlot) {
  Async::Semaphore semaphore(1);
  Parked first, second, third;
  auto b1 = semaphore.Bind(first.MakeAction());
  auto b2 = semaphore.Bind(second.MakeAction());
  auto b3 = semaphore.Bind(third.MakeAction());
  RecordingHandler h1, h2, h3;
  const auto j1 = b1->Perform(h1);
  const auto j2 = b2->Perform(h2);
  const auto j3 = b3->Perform(h3);
  // The first still holds the slot, so the second has never started. Its cancel is reported from
  // within Cancel itself, without waiting for the slot.
  j2->Cancel();
  ASSERT_EQ(h2.calls.load(), 1);
  EXPECT_THAT(h2.Last(), HasCode(Async::kCancelledCode));
  j2->Cancel();  // once only
  EXPECT_EQ(h2.calls.load(), 1);
  // A running job's cancel reaches its inner action.
  j1->Cancel();
  // Cancelling a running job merely passes the request on. The scripted inner job does not
  // complete by itself, so the slot stays taken until first.Complete().
  EXPECT_EQ(first.job->cancels.load(), 1);
  // The freed slot must skip the cancelled second job and go to the third. Had the cancelled entry
  // used up the slot, the third would not start.
  first.Complete();
  EXPECT_EQ(second.performs.load(), 0);
  EXPECT_EQ(third.performs.load(), 1);
  third.Complete();
  EXPECT_EQ(h3.calls.load(), 1);
}

TEST(Semaphore, ABoundActionGivesUpItsInnerActionAtItsFirstPerform) {
  Async::Semaphore semaphore(1);
  std::weak_ptr<int> inner_alive;
  auto marker = std::make_shared<int>(1);
  inner_alive = marker;
  // The inner lambda holds a copy of the marker, so the weak pointer tells whether the inner
  // action still exists.
  auto bound = semaphore.Bind(std::make_unique<ScriptedAction>(
      [marker](Async::ActionHandler& h) { return Async::CompleteImmediately(h, Common::Success); }));
  marker.reset();
  RecordingHandler first, second;
  EXPECT_FALSE(inner_alive.expired());
  (void)bound->Perform(first);
  // The bound action is still alive here, so the inner one was really given up and not just
  // destroyed along with its owner.
  EXPECT_TRUE(inner_alive.expired());
  EXPECT_TRUE(first.Last().IsSuccess());
  // With nothing left to start, a repeated perform returns no job, yet it still calls its handler
  // once, so a caller waiting for a completion is not left hanging.
  EXPECT_EQ(bound->Perform(second), nullptr);
  ASSERT_EQ(second.calls.load(), 1);
  EXPECT_THAT(second.Last(), HasCode(Async::kUndefinedResultCode));
}

TEST(Semaphore, AJobReleasedByItsPerformersCompletionLivesToTheEndOfIt) {
  // The job control that performed the bound action holds the only pointer to the semaphore's
  // job and lets it go inside the completion; the completion then still reads the job.
  Async::Semaphore semaphore(1);
  Parked parked;
  auto bound = semaphore.Bind(parked.MakeAction());
  auto control = std::make_unique<Async::JobControl>();
  RecordingHandler handler;
  control->Perform(*bound, handler, nullptr);
  // Dropping the bound action first makes sure it is not what keeps the job alive during the
  // completion.
  bound.reset();
  std::thread completer([&] { parked.Complete(); });
  completer.join();
  EXPECT_EQ(handler.calls.load(), 1);
  // The slot is free again.
  Parked next;
  auto bound_next = semaphore.Bind(next.MakeAction());
  RecordingHandler next_handler;
  // If the completion had lost the slot, this perform would be queued and next.performs would stay
  // 0.
  const auto job = bound_next->Perform(next_handler);
  EXPECT_EQ(next.performs.load(), 1);
  next.Complete();
}

// Several threads perform, cancel and complete; completions release their job inside the
// handler. Never more running than the limit, each handler once, and with one slot each
// performer's jobs start in the order it performed them.
void RaceSemaphore(uint32_t limit) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  int rounds = 0;
  // Runs for at least 300 ms and at least five rounds, so a slow machine still repeats the race.
  while (std::chrono::steady_clock::now() < end || rounds < 5) {
    ++rounds;
    constexpr int kPerformers = 3;
    constexpr int kEach = 60;
    struct Entry {
      int performer = 0;
      // Counts from 1, so the 0 that last_started gives a performer without an earlier start is
      // below every real index.
      int index = 0;
      std::shared_ptr<Async::Job> job;
      std::mutex job_mutex;
      std::atomic<int> calls{0};
      std::atomic<bool> started{false};
    };
    // Entries hold mutexes and atomics and cannot be moved; the deque builds them in place and
    // their addresses stay fixed for the handlers and actions.
    std::deque<Entry> entries(kPerformers * kEach);
    std::atomic<int> running{0};
    std::atomic<int> violations{0};
    std::mutex pending_mutex;
    std::condition_variable pending_signal;
    std::deque<Async::ActionHandler*> pending;
    std::mutex order_mutex;
    std::map<int, int> last_started;
    std::atomic<bool> stop{false};

    class Handler final : public Async::ActionHandler {
     public:
      explicit Handler(Entry& e) : entry_(e) {}
      void Completed(const Common::Error&) override {
        entry_.calls.fetch_add(1);
        std::lock_guard<std::mutex> lock(entry_.job_mutex);
        entry_.job.reset();  // often the last owner
      }

     private:
      Entry& entry_;
    };
    std::deque<Handler> handlers;
    for (Entry& e : entries) handlers.emplace_back(e);

    Async::Semaphore semaphore(limit);
    auto make_inner = [&](Entry& e) {
      return std::make_unique<ScriptedAction>([&](Async::ActionHandler& h) {
        // fetch_add returns the old count, so adding 1 includes this start: with limit 3, a fourth
        // start sees 4 and is a violation.
        if (running.fetch_add(1) + 1 > static_cast<int>(limit)) violations.fetch_add(1);
        e.started.store(true);
        {
          std::lock_guard<std::mutex> lock(order_mutex);
          int& last = last_started[e.performer];
          // Checked for one slot only, because with more slots two starts can reach order_mutex in
          // either order. Cancelled jobs leave gaps, so the index must not go down but may jump.
          if (limit == 1 && e.index < last) violations.fetch_add(1);
          last = e.index;
        }
        if (e.index % 5 == 0) {  // completes inside its start
          // The count has to drop before the completion, which may itself start the next action;
          // that one would otherwise be counted on top of this one.
          running.fetch_sub(1);
          return Async::CompleteImmediately(h, Common::Success);
        }
        {
          std::lock_guard<std::mutex> lock(pending_mutex);
          // From here a completer may finish the action, even before this start has returned.
          pending.push_back(&h);
        }
        pending_signal.notify_one();
        return std::shared_ptr<Async::Job>();
      });
    };
    std::vector<std::thread> completers;
    for (int c = 0; c < 2; ++c) {
      completers.emplace_back([&] {
        for (;;) {
          Async::ActionHandler* h = nullptr;
          {
            std::unique_lock<std::mutex> lock(pending_mutex);
            pending_signal.wait(lock, [&] { return stop.load() || !pending.empty(); });
            // Checked after the wait, so a stop request ends the thread only once the pending
            // handlers are used up.
            if (pending.empty()) return;
            h = pending.front();
            pending.pop_front();
          }
          running.fetch_sub(1);
          // Called without pending_mutex, since the completion can start a queued action that
          // locks the same mutex to park its handler.
          h->Completed(Common::Success);
        }
      });
    }
    std::vector<std::thread> performers;
    for (int p = 0; p < kPerformers; ++p) {
      performers.emplace_back([&, p] {
        for (int i = 0; i < kEach; ++i) {
          Entry& e = entries[p * kEach + i];
          e.performer = p;
          e.index = i + 1;
          auto bound = semaphore.Bind(make_inner(e));
          std::shared_ptr<Async::Job> job = bound->Perform(handlers[p * kEach + i]);
          {
            std::lock_guard<std::mutex> lock(e.job_mutex);
            // The handler counts its call before it takes job_mutex. If calls is still 0 here, its
            // reset comes later and releases this job; if not, the reset may be over, and storing
            // the job would keep it past its completion.
            if (e.calls.load() == 0) e.job = job;
          }
          // Hits i = 3, 10, 17 and so on, nine jobs for each performer, which may be queued,
          // running or already finished. The local pointer keeps the job alive even if the handler
          // has released its own.
          if (i % 7 == 3) job->Cancel();
        }
      });
    }
    for (std::thread& t : performers) t.join();
    // Everything not cancelled completes; wait for the queue to drain.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      bool all = true;
      for (const Entry& e : entries) all = all && e.calls.load() == 1;
      if (all) break;
      if (std::chrono::steady_clock::now() > give_up) {
        ADD_FAILURE() << "handlers not called";
        break;
      }
      std::this_thread::yield();
    }
    {
      std::lock_guard<std::mutex> lock(pending_mutex);
      // Set under the mutex so that a completer between its check and its sleep cannot miss the
      // wake-up.
      stop.store(true);
    }
    pending_signal.notify_all();
    // A handler's count rises before its completion has returned, so the completers must be joined
    // before the semaphore and the entries go away. The counts are then checked again, which
    // catches a late second call.
    for (std::thread& t : completers) t.join();
    ASSERT_EQ(violations.load(), 0) << "round " << rounds;
    for (const Entry& e : entries) ASSERT_EQ(e.calls.load(), 1);
  }
}

TEST(SemaphoreConcurrency, OneSlot) { RaceSemaphore(1); }
TEST(SemaphoreConcurrency, ThreeSlots) { RaceSemaphore(3); }

}  // namespace
