#include "platform/async_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/async/service.h"
#include "enterprise/common/async/thread_environment_scope.h"
#include "platform/async_service_control.h"
#include "tests/enterprise/common/async/async_test_support.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"

namespace {

using AsyncTest::RecordingHandler;
using AsyncTest::ScopedServiceMode;
using PlatformStandin::AsyncServiceMode;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

// Counts its runs, notes its order and returns `result`.
class CountingWork final : public Async::Work {
 public:
  explicit CountingWork(Common::Error result = Common::Error(), std::vector<int>* order = nullptr, int tag = 0)
      : result_(std::move(result)), order_(order), tag_(tag) {}
  Common::Error Run() override {
    runs.fetch_add(1);
    if (order_ != nullptr) order_->push_back(tag_);
    return result_;
  }
  void Interrupt() override {}
  std::atomic<int> runs{0};

 private:
  Common::Error result_;
  std::vector<int>* order_;
  int tag_;
};

TEST(AsyncServiceStandin, NoServiceLeavesTheSlotNull) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, false);
  Async::Service* slot = nullptr;
  GetAsyncService(&slot);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(Async::GetServiceInstance(), nullptr);
  PlatformStandin::SetAsyncServiceAvailable(true);
  EXPECT_NE(Async::GetServiceInstance(), nullptr);
}

TEST(AsyncServiceStandin, ManualWorksRunInOrderOnlyWhenAsked) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  Async::Service* service = Async::GetServiceInstance();
  std::vector<int> order;
  CountingWork first(Common::Error(0x00AB0600, COMMON_ERROR_LOCATION()), &order, 1);
  CountingWork second(Common::Error(), &order, 2);
  RecordingHandler first_handler;
  RecordingHandler second_handler;
  const std::shared_ptr<Async::Job> first_job = service->Execute(first, first_handler);
  service->Execute(second, second_handler);
  ASSERT_NE(first_job, nullptr);
  EXPECT_EQ(first.runs.load() + second.runs.load(), 0);
  EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(first_handler.calls.load(), 1);
  EXPECT_THAT(first_handler.Last(), HasCode(0x00AB0600));
  EXPECT_THAT(second_handler.Last(), IsSuccess());
  first_job->Cancel();  // after the run: changes nothing
  EXPECT_EQ(first_handler.calls.load(), 1);
  EXPECT_FALSE(PlatformStandin::RunAsyncWork());
  const PlatformStandin::AsyncServiceCounts counts = PlatformStandin::GetAsyncServiceCounts();
  EXPECT_EQ(counts.works_queued, 2u);
  EXPECT_EQ(counts.works_run, 2u);
  EXPECT_EQ(counts.works_cancelled, 0u);
}

TEST(AsyncServiceStandin, CancelBeforeTheStartReportsInsideCancel) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  Async::Service* service = Async::GetServiceInstance();
  CountingWork work;
  RecordingHandler handler;
  const std::shared_ptr<Async::Job> job = service->Execute(work, handler);
  job->Cancel();
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), HasCode(0xF90002));
  job->Cancel();
  EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), 0u);
  EXPECT_EQ(work.runs.load(), 0);
  EXPECT_EQ(handler.calls.load(), 1);
  EXPECT_EQ(PlatformStandin::GetAsyncServiceCounts().works_cancelled, 1u);
}

// Cancels of the first, a middle and the last queued work, each before any run, and works
// queued after them: the others run in order, each cancelled one reports once and never runs.
TEST(AsyncServiceStandin, CancelsAnywhereInTheQueueLeaveTheOthersInOrder) {
  struct Case {
    const char* name;
    std::vector<int> cancelled;  // indexes of the first four works
    std::vector<int> order;      // tags run, the fifth work (tag 5) queued after the cancels
  };
  const Case cases[] = {
      {"first", {0}, {2, 3, 4, 5}},
      {"middle", {1, 2}, {1, 4, 5}},
      {"last", {3}, {1, 2, 3, 5}},
      {"all", {0, 1, 2, 3}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedServiceMode mode(AsyncServiceMode::kManual, true);
    Async::Service* service = Async::GetServiceInstance();
    std::vector<int> order;
    std::vector<std::unique_ptr<CountingWork>> works;
    std::vector<std::unique_ptr<RecordingHandler>> handlers;
    std::vector<std::shared_ptr<Async::Job>> jobs;
    for (int tag = 1; tag <= 5; ++tag) {
      works.push_back(std::make_unique<CountingWork>(Common::Error(), &order, tag));
      handlers.push_back(std::make_unique<RecordingHandler>());
      if (tag == 5) {
        for (const int index : c.cancelled) jobs[index]->Cancel();
      }
      jobs.push_back(service->Execute(*works.back(), *handlers.back()));
    }
    EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), c.order.size());
    EXPECT_EQ(order, c.order);
    for (const int index : c.cancelled) {
      EXPECT_EQ(works[index]->runs.load(), 0);
      ASSERT_EQ(handlers[index]->calls.load(), 1);
      EXPECT_THAT(handlers[index]->Last(), HasCode(0xF90002));
    }
    for (const auto& handler : handlers) EXPECT_EQ(handler->calls.load(), 1);
    const PlatformStandin::AsyncServiceCounts counts = PlatformStandin::GetAsyncServiceCounts();
    EXPECT_EQ(counts.works_queued, 5u);
    EXPECT_EQ(counts.works_run, c.order.size());
    EXPECT_EQ(counts.works_cancelled, c.cancelled.size());
  }
}

// Works posted after earlier ones completed and their jobs were dropped reuse the memory of
// those: nothing is allocated, and the new jobs carry nothing of the old ones. A job kept from
// the earlier round still answers as before.
TEST(AsyncServiceStandin, ReusedMemoryOfDoneWorksHoldsNothingOfThem) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  Async::Service* service = Async::GetServiceInstance();
  constexpr size_t kEarlier = 3000;
  constexpr size_t kLater = 1000;
  std::vector<CountingWork> earlier_works(kEarlier);
  std::vector<RecordingHandler> earlier_handlers(kEarlier);
  std::set<uint64_t> ids;
  std::shared_ptr<Async::Job> kept;
  for (size_t i = 0; i < kEarlier; ++i) {
    const std::shared_ptr<Async::Job> job = service->Execute(earlier_works[i], earlier_handlers[i]);
    ids.insert(job->GetId());
    if (i == kEarlier / 2) kept = job;
  }
  const uint64_t kept_id = kept->GetId();
  EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), kEarlier);

  std::vector<CountingWork> later_works(kLater);
  std::vector<RecordingHandler> later_handlers(kLater);
  std::vector<std::shared_ptr<Async::Job>> later_jobs(kLater);
  {
    TestSupport::AllocationCounter allocations;
    for (size_t i = 0; i < kLater; ++i) later_jobs[i] = service->Execute(later_works[i], later_handlers[i]);
    EXPECT_EQ(allocations.Count(), 0u);
  }
  for (const std::shared_ptr<Async::Job>& job : later_jobs) ids.insert(job->GetId());
  EXPECT_EQ(ids.size(), kEarlier + kLater);
  for (size_t i = 0; i < kLater; i += 3) later_jobs[i]->Cancel();
  kept->Cancel();  // after its run: changes nothing
  EXPECT_EQ(kept->GetId(), kept_id);
  EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), kLater - (kLater + 2) / 3);

  for (size_t i = 0; i < kEarlier; ++i) {
    ASSERT_EQ(earlier_works[i].runs.load(), 1) << i;
    ASSERT_EQ(earlier_handlers[i].calls.load(), 1) << i;
    ASSERT_THAT(earlier_handlers[i].Last(), IsSuccess()) << i;
  }
  for (size_t i = 0; i < kLater; ++i) {
    const bool cancelled = i % 3 == 0;
    ASSERT_EQ(later_works[i].runs.load(), cancelled ? 0 : 1) << i;
    ASSERT_EQ(later_handlers[i].calls.load(), 1) << i;
    if (cancelled) {
      ASSERT_THAT(later_handlers[i].Last(), HasCode(0xF90002)) << i;
    } else {
      ASSERT_THAT(later_handlers[i].Last(), IsSuccess()) << i;
    }
  }
  const PlatformStandin::AsyncServiceCounts counts = PlatformStandin::GetAsyncServiceCounts();
  EXPECT_EQ(counts.works_queued, kEarlier + kLater);
  EXPECT_EQ(counts.works_cancelled, (kLater + 2) / 3);
}

// A chain of works, each posting the next one while it runs; every tenth also posts a second
// one and cancels the first of the two before it ran.
class PostingChain {
 public:
  PostingChain(Async::Service& service, int works) : service_(service), works_(works), handlers_(works), jobs_(works) {
    for (int tag = 0; tag < works; ++tag) works_[tag].Bind(*this, tag);
  }
  void Post() {
    if (next_ == static_cast<int>(works_.size())) return;
    const int tag = next_++;
    jobs_[tag] = service_.Execute(works_[tag], handlers_[tag]);
  }
  const std::vector<int>& order() const { return order_; }
  const RecordingHandler& handler(int tag) const { return handlers_[tag]; }

 private:
  class Link final : public Async::Work {
   public:
    void Bind(PostingChain& chain, int tag) {
      chain_ = &chain;
      tag_ = tag;
    }
    Common::Error Run() override {
      chain_->Ran(tag_);
      return Common::Error();
    }
    void Interrupt() override {}

   private:
    PostingChain* chain_ = nullptr;
    int tag_ = 0;
  };
  void Ran(int tag) {
    order_.push_back(tag);
    Post();
    if (tag % 10 == 0 && next_ < static_cast<int>(works_.size())) {
      const int cancelled = next_;
      Post();
      Post();
      jobs_[cancelled]->Cancel();
    }
  }

  Async::Service& service_;
  std::vector<Link> works_;
  std::vector<RecordingHandler> handlers_;
  std::vector<std::shared_ptr<Async::Job>> jobs_;
  std::vector<int> order_;
  int next_ = 0;
};

// Over several blocks of the queue, the queue runs dry in a block still being filled and takes
// up again when the running work posts; the works run in the order posted, and a cancel of a
// queued work drops only that one.
TEST(AsyncServiceStandin, WorksPostedWhileRunningKeepTheirOrderAcrossBlocks) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  constexpr int kWorks = 2000;
  PostingChain chain(*Async::GetServiceInstance(), kWorks);
  chain.Post();
  // The queue's model: a FIFO of the tags posted and not cancelled.
  std::vector<int> expected{0};
  std::vector<int> cancelled;
  int next = 1;
  for (size_t i = 0; i < expected.size(); ++i) {
    const int tag = expected[i];
    if (next < kWorks) expected.push_back(next++);
    if (tag % 10 == 0 && next < kWorks) {
      cancelled.push_back(next++);
      if (next < kWorks) expected.push_back(next++);
    }
  }
  ASSERT_GT(cancelled.size(), 100u);
  EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), expected.size());
  EXPECT_EQ(chain.order(), expected);
  for (const int tag : cancelled) {
    ASSERT_EQ(chain.handler(tag).calls.load(), 1) << tag;
    EXPECT_THAT(chain.handler(tag).Last(), HasCode(0xF90002)) << tag;
  }
  const PlatformStandin::AsyncServiceCounts counts = PlatformStandin::GetAsyncServiceCounts();
  EXPECT_EQ(counts.works_queued, static_cast<uint64_t>(kWorks));
  EXPECT_EQ(counts.works_cancelled, cancelled.size());
}

// With nothing kept for reuse, on a thread that never posted, the pending works of a round
// take the heap a few hundred at a time, not one by one, for a small round and a large one.
TEST(AsyncServiceStandin, PendingWorksTakeTheHeapInBlocksOfMany) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  Async::Service* service = Async::GetServiceInstance();
  for (const size_t works : {size_t{1000}, size_t{20000}}) {
    SCOPED_TRACE(works);
    uint64_t allocated = 0;
    std::thread([&] {
      PlatformStandin::ReleaseIdleAsyncSlabs();
      std::vector<CountingWork> posted(works);
      RecordingHandler handler;
      std::vector<std::shared_ptr<Async::Job>> jobs(works);
      {
        TestSupport::AllocationCounter allocations;
        for (size_t i = 0; i < works; ++i) jobs[i] = service->Execute(posted[i], handler);
        allocated = allocations.Count();
      }
      EXPECT_EQ(PlatformStandin::RunAsyncUntilIdle(), works);
      EXPECT_EQ(handler.calls.load(), static_cast<int>(works));
    }).join();
    EXPECT_GE(allocated, 1u);
    EXPECT_LE(allocated, works / 100);
  }
  // Idle once both rounds' jobs are dropped: the blocks went back for reuse.
  EXPECT_GE(PlatformStandin::ReleaseIdleAsyncSlabs(), 1u);
}

TEST(AsyncServiceStandin, TicksFollowTheVirtualClock) {
  ScopedServiceMode mode(AsyncServiceMode::kManual, true);
  Async::Service* service = Async::GetServiceInstance();
  const std::shared_ptr<Async::Metronome> short_one = service->GetTimerSource().CreateMetronome(60);
  const std::shared_ptr<Async::Metronome> long_one = service->GetTimerSource().CreateMetronome(100);
  std::vector<int> order;
  RecordingHandler late;
  late.on_completed = [&](const Common::Error&) { order.push_back(100); };
  RecordingHandler early;
  early.on_completed = [&](const Common::Error&) { order.push_back(60); };
  long_one->Tick(late);
  short_one->Tick(early);
  PlatformStandin::AdvanceAsyncClock(59);
  EXPECT_TRUE(order.empty());
  PlatformStandin::AdvanceAsyncClock(41);
  EXPECT_EQ(order, (std::vector<int>{60, 100}));
  EXPECT_THAT(early.Last(), IsSuccess());

  RecordingHandler cancelled;
  const std::shared_ptr<Async::Job> tick = short_one->Tick(cancelled);
  tick->Cancel();
  ASSERT_EQ(cancelled.calls.load(), 1);
  EXPECT_THAT(cancelled.Last(), HasCode(0xF90002));
  PlatformStandin::AdvanceAsyncClock(60);
  EXPECT_EQ(cancelled.calls.load(), 1);
  const PlatformStandin::AsyncServiceCounts counts = PlatformStandin::GetAsyncServiceCounts();
  EXPECT_EQ(counts.metronomes, 2u);
  EXPECT_EQ(counts.ticks_started, 3u);
  EXPECT_EQ(counts.ticks_fired, 2u);
  EXPECT_EQ(counts.ticks_cancelled, 1u);
}

TEST(AsyncServiceStandin, EnvironmentsSwitchOnTheCallingThread) {
  Async::Service* service = Async::GetServiceInstance();
  Async::EnvironmentProvider& provider = service->GetEnvironmentProvider();
  const std::shared_ptr<Async::Environment> own = provider.GetCurrentEnvironment();
  EXPECT_EQ(PlatformStandin::CurrentEnvironmentLabel(), "");
  const std::shared_ptr<Async::Environment> a = PlatformStandin::MakeLabelledEnvironment("a");
  const std::shared_ptr<Async::Environment> b = PlatformStandin::MakeLabelledEnvironment("b");
  a->Enter();
  EXPECT_EQ(PlatformStandin::CurrentEnvironmentLabel(), "a");
  EXPECT_EQ(provider.GetCurrentEnvironment(), a);
  std::string other_thread;
  std::thread([&] { other_thread = PlatformStandin::CurrentEnvironmentLabel(); }).join();
  EXPECT_EQ(other_thread, "");
  b->Enter();
  EXPECT_EQ(PlatformStandin::CurrentEnvironmentLabel(), "b");
  b->Leave();
  EXPECT_EQ(PlatformStandin::CurrentEnvironmentLabel(), "a");
  a->Leave();
  EXPECT_EQ(PlatformStandin::CurrentEnvironmentLabel(), "");
  b->Resume();
  EXPECT_EQ(PlatformStandin::CurrentEnvironmentLabel(), "b");
  own->Resume();
  EXPECT_EQ(PlatformStandin::CurrentEnvironmentLabel(), "");
  EXPECT_EQ(provider.GetCurrentEnvironment(), own);
}

// Scopes over the thread's own environment nest: each Leave finds its environment current and
// the stack of entered environments ends empty.
TEST(AsyncServiceStandin, NestedScopesOverTheOwnEnvironmentUnwind) {
  Async::EnvironmentProvider& provider = Async::GetServiceInstance()->GetEnvironmentProvider();
  const std::shared_ptr<Async::Environment> own = provider.GetCurrentEnvironment();
  const std::shared_ptr<Async::Environment> a = PlatformStandin::MakeLabelledEnvironment("a");
  testing::internal::CaptureStderr();
  {
    Async::ThreadEnvironmentScope outer(&provider, own);
    {
      Async::ThreadEnvironmentScope inner(&provider, own);
      Async::ThreadEnvironmentScope in_a(&provider, a);
      EXPECT_EQ(PlatformStandin::CurrentEnvironmentLabel(), "a");
    }
    EXPECT_EQ(provider.GetCurrentEnvironment(), own);
  }
  EXPECT_EQ(provider.GetCurrentEnvironment(), own);
  // Nothing is left entered: a Leave without an Enter is reported, once.
  own->Leave();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "async service stand-in: Leave of an environment that is not current\n");
}

// A callback that records its calls and answers `stop`.
class ListedCallback final : public Async::SynchronizationCallback {
 public:
  ListedCallback(std::vector<int>& calls, int tag, bool stop) : calls_(calls), tag_(tag), stop_(stop) {}
  Async::SynchronizationCallback* GetNext() const override { return next_; }
  void SetNext(Async::SynchronizationCallback* next) override { next_ = next; }
  bool Synchronize(Async::Job*) override {
    calls_.push_back(tag_);
    return stop_;
  }

 private:
  std::vector<int>& calls_;
  int tag_;
  bool stop_;
  Async::SynchronizationCallback* next_ = nullptr;
};

TEST(AsyncServiceStandin, OwnCallbackStorageIsPerThread) {
  Async::SynchronizationCallbackStorage& storage = Async::GetServiceInstance()->GetCallbackStorage();
  std::vector<int> calls;
  ListedCallback oldest(calls, 1, false);
  ListedCallback stopper(calls, 2, true);
  ListedCallback newest(calls, 3, false);
  storage.Push(&oldest);
  storage.Push(&stopper);
  storage.Push(&newest);
  EXPECT_EQ(storage.Top(), &newest);
  Async::SynchronizationCallback* other_top = &newest;
  std::thread([&] { other_top = storage.Top(); }).join();
  EXPECT_EQ(other_top, nullptr);
  storage.Run(nullptr);
  EXPECT_EQ(calls, (std::vector<int>{3, 2}));
  EXPECT_EQ(storage.Pop(), &newest);
  EXPECT_EQ(storage.Pop(), &stopper);
  EXPECT_EQ(storage.Pop(), &oldest);
  EXPECT_EQ(storage.Pop(), nullptr);
}

TEST(AsyncServiceStandinConcurrency, WorkersRunWorksSideBySide) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 2);
  Async::Service* service = Async::GetServiceInstance();
  // Each work waits until the other has started: only two workers at once let both finish.
  std::atomic<int> started{0};
  class MeetingWork final : public Async::Work {
   public:
    explicit MeetingWork(std::atomic<int>& started) : started_(started) {}
    Common::Error Run() override {
      started_.fetch_add(1);
      while (started_.load() < 2) std::this_thread::yield();
      thread = std::this_thread::get_id();
      return Common::Error();
    }
    void Interrupt() override {}
    std::thread::id thread;

   private:
    std::atomic<int>& started_;
  };
  MeetingWork first(started);
  MeetingWork second(started);
  RecordingHandler first_handler;
  RecordingHandler second_handler;
  service->Execute(first, first_handler);
  service->Execute(second, second_handler);
  PlatformStandin::WaitAsyncIdle();
  EXPECT_EQ(first_handler.calls.load(), 1);
  EXPECT_EQ(second_handler.calls.load(), 1);
  EXPECT_NE(first.thread, second.thread);
  EXPECT_NE(first.thread, std::this_thread::get_id());
  EXPECT_EQ(PlatformStandin::GetAsyncServiceCounts().works_run, 2u);
}

TEST(AsyncServiceStandinConcurrency, TickCompletesOnTheTimerThreadAfterItsDelay) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 1);
  Async::Service* service = Async::GetServiceInstance();
  const std::shared_ptr<Async::Metronome> metronome = service->GetTimerSource().CreateMetronome(20);
  RecordingHandler handler;
  std::thread::id fired_on;
  handler.on_completed = [&](const Common::Error&) { fired_on = std::this_thread::get_id(); };
  const auto start = std::chrono::steady_clock::now();
  metronome->Tick(handler);
  PlatformStandin::WaitAsyncIdle();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  ASSERT_EQ(handler.calls.load(), 1);
  EXPECT_THAT(handler.Last(), IsSuccess());
  EXPECT_NE(fired_on, std::this_thread::get_id());

  RecordingHandler cancelled;
  const std::shared_ptr<Async::Job> tick = service->GetTimerSource().CreateMetronome(10000)->Tick(cancelled);
  tick->Cancel();
  EXPECT_THAT(cancelled.Last(), HasCode(0xF90002));
  PlatformStandin::WaitAsyncIdle();
  EXPECT_EQ(cancelled.calls.load(), 1);
}

TEST(AsyncServiceStandinConcurrency, OnlyATickEndingEarlierWakesTheTimerThread) {
  ScopedServiceMode mode(AsyncServiceMode::kThreaded, true, 1);
  Async::Service* service = Async::GetServiceInstance();
  RecordingHandler first;
  const std::shared_ptr<Async::Job> first_tick = service->GetTimerSource().CreateMetronome(10000)->Tick(first);
  PlatformStandin::ResetAsyncServiceCounts();
  const std::shared_ptr<Async::Metronome> later = service->GetTimerSource().CreateMetronome(20000);
  for (int i = 0; i < 100; ++i) {
    RecordingHandler handler;
    const std::shared_ptr<Async::Job> tick = later->Tick(handler);
    tick->Cancel();
    ASSERT_EQ(handler.calls.load(), 1);
  }
  // At most the one for the first tick, when the thread had gone to sleep without an end.
  EXPECT_LE(PlatformStandin::GetAsyncServiceCounts().timer_wakeups, 1u);

  // A tick that ends before the thread would wake still fires in time.
  RecordingHandler early;
  service->GetTimerSource().CreateMetronome(20)->Tick(early);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (early.calls.load() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(early.calls.load(), 1);
  EXPECT_THAT(early.Last(), IsSuccess());
  EXPECT_EQ(first.calls.load(), 0);
  first_tick->Cancel();
  PlatformStandin::WaitAsyncIdle();
  EXPECT_EQ(first.calls.load(), 1);
}

}  // namespace
