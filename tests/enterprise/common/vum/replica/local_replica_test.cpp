// The replica without a client: it follows the stored activity objects with a listen job and
// ends when the wait for their completion does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/vum/replica/activity_replica.h"
#include "enterprise/common/vum/replica/replica.h"
#include "platform/activity_context_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/common/runtime/listen_test_support.h"
#include "tests/enterprise/common/vum/replica/client_test_support.h"
#include "tests/enterprise/common/vum/replica/replica_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using PlatformStandin::ActivityContextStandin;
using PlatformStandin::StoredActivitiesStandin;
using ReplicaTest::Dword;
using ReplicaTest::Failure;
using ReplicaTest::Id;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using UnitKind = PlatformStandin::ActivityContextStandin::UnitKind;

constexpr std::chrono::seconds kPatience(20);

struct Fixture {
  Fixture() {
    processor_component.Offer<Vum::MessageProcessor>(&processor);
    post_office_component.Offer<Zud::PostOffice>(&store.post_office);
    services.Register(304, &processor_component);
    services.Register(272, &post_office_component);
    context.SetServices(&services);
    store.activities.Connect(processor);
  }
  ~Fixture() { store.activities.WaitPlayed(); }

  // The activities of `pattern`, `count` of them to complete, into [first, last] of 100.
  static Vum::ReplicaParameters Parameters(const Zud::ViewSpec& view, uint32_t first = 20, uint32_t last = 60,
                                           uint32_t count = 1) {
    Vum::ReplicaParameters parameters;
    parameters.pattern = view.pattern;
    parameters.options = view.options;
    parameters.count = count;
    parameters.first = first;
    parameters.last = last;
    parameters.total = 100;
    return parameters;
  }

  // A step that returns once the listen job and the wait both wait for news, or the run is over.
  // The run ends with the wait's news; a step after this one reaches the listen job first, so
  // its notices are queued before the end.
  StoredActivitiesStandin::Step UntilListening() {
    return [this](StoredActivitiesStandin&) {
      const auto deadline = std::chrono::steady_clock::now() + kPatience;
      while (!run_over && std::chrono::steady_clock::now() < deadline &&
             !store.post_office.WaitForWaitingReads(2, std::chrono::milliseconds(1))) {
      }
    };
  }
  std::atomic<bool> run_over{false};

  ListenTest::Store store{false};
  PlatformStandin::MessageProcessorStandin processor;
  PlatformStandin::ComponentStandin processor_component;
  PlatformStandin::ComponentStandin post_office_component;
  PlatformStandin::ServiceProviderStandin services;
  ActivityContextStandin context;
};

size_t CancelTracesAtLevelOne(const TestSupport::TraceRecorder& traces) {
  size_t count = 0;
  for (const TestSupport::TracedError& traced : traces.Errors()) {
    if (traced.level == 1 && Async::ChainHoldsCode(traced.error, 0xF90002)) ++count;
  }
  return count;
}

TEST(LocalReplica, ProgressReachesTheCallersSliceAndTheRunEndsWithTheCompletion) {
  Fixture fixture;
  TestSupport::TraceRecorder traces;
  const uint64_t key = fixture.store.activities.Add(Id(1), 0);
  auto context_has = [&fixture](UnitKind kind, std::function<bool(const Lyx::View::Unit&)> test) {
    return [&fixture, kind, test](StoredActivitiesStandin&) {
      const auto deadline = std::chrono::steady_clock::now() + kPatience;
      while (std::chrono::steady_clock::now() < deadline) {
        const auto units = fixture.context.Units(kind);
        if (!units.empty() && test(*units.back())) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
  };
  fixture.store.activities.Play(
      {fixture.UntilListening(), [key](StoredActivitiesStandin& a) { a.Start(key); },
       [key](StoredActivitiesStandin& a) { a.SetProgress(key, 50, 100); },
       context_has(UnitKind::kProgress, [](const Lyx::View::Unit& u) { return Dword(u, "Current") == 40; }),
       [key](StoredActivitiesStandin& a) {
         a.SetProperty(key, "Result", *ListenTest::Factory().CreateString(u"child result"));
       },
       context_has(UnitKind::kResult, [](const Lyx::View::Unit& u) { return Lyx::Util::GetValueTypeIndex(u) == 13; }),
       [key](StoredActivitiesStandin& a) { a.Complete(key, nullptr, Common::Error()); }});
  const Common::Error outcome = Vum::ActivityReplica::Run(
      COMMON_LINE_TAG(), Fixture::Parameters(ListenTest::OneActivity(Id(1))), fixture.context);
  EXPECT_THAT(outcome, IsSuccess());
  // The listen job has ended, cancelled, before Run returns: destruction waited for it.
  EXPECT_EQ(CancelTracesAtLevelOne(traces), 1u);
  const auto progress = fixture.context.Units(UnitKind::kProgress);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(Dword(*progress.back(), "Current"), 40u);
  EXPECT_EQ(Dword(*progress.back(), "Total"), 100u);
  const auto results = fixture.context.Units(UnitKind::kResult);
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(*results.back()), u"child result");
  EXPECT_EQ(fixture.context.HandlerCount(), 0u);
  const auto subscribes = fixture.store.post_office.SubscribeEntries();
  ASSERT_EQ(subscribes.size(), 2u);
  for (const Core::EntryPoint& entry : subscribes) {
    EXPECT_THAT(entry.file, testing::AnyOf(testing::EndsWith("runtime/activity_listen_job.cpp"),
                                           testing::EndsWith("vum/replica/replica.cpp")));
  }
}

TEST(LocalReplica, EmptyRangeListensWithoutProgress) {
  Fixture fixture;
  const uint64_t key = fixture.store.activities.Add(Id(1), 1);
  fixture.store.activities.Play({fixture.UntilListening(), [key](StoredActivitiesStandin& a) { a.SetProgress(key, 50, 100); },
                                 fixture.UntilListening(),
                                 [key](StoredActivitiesStandin& a) { a.Complete(key, nullptr, Common::Error()); }});
  EXPECT_THAT(Vum::ActivityReplica::Run(COMMON_LINE_TAG(), Fixture::Parameters(ListenTest::OneActivity(Id(1)), 30, 30),
                                        fixture.context),
              IsSuccess());
  EXPECT_TRUE(fixture.context.Units(UnitKind::kProgress).empty());
}

// What ends the run, and what Run returns.
struct OutcomeCase {
  const char* name;
  std::function<void(Fixture&, uint64_t key)> arrange;  // before Run
  std::function<void(StoredActivitiesStandin&, uint64_t key)> step;  // once listening
  uint32_t outcome;
  size_t failures_at_level_three;
};

TEST(LocalReplica, OutcomesOfTheRun) {
  const OutcomeCase cases[] = {
      {"completed with success", nullptr,
       [](StoredActivitiesStandin& a, uint64_t key) { a.Complete(key, nullptr, Common::Error()); }, 0, 0},
      {"completed with a failure", nullptr,
       [](StoredActivitiesStandin& a, uint64_t key) { a.Complete(key, nullptr, Failure(0xE0000301)); }, 0xE0000301, 0},
      {"the listen job fails",
       [](Fixture& f, uint64_t) {
         f.store.post_office.FailNth(PlatformStandin::PostOfficeStandin::RequestKind::kSubscribe, 1,
                                     Failure(0xE0000302));
       },
       nullptr, 0xE0000302, 1},
      {"the wait fails",
       [](Fixture& f, uint64_t) {
         f.store.post_office.FailNth(PlatformStandin::PostOfficeStandin::RequestKind::kSubscribe, 2,
                                     Failure(0xE0000305));
       },
       nullptr, 0xE0000305, 0},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fixture;
    TestSupport::TraceRecorder traces;
    auto listener = std::make_shared<ReplicaTest::RecordingListener>();
    const uint64_t key = fixture.store.activities.Add(Id(1), 1);
    if (c.arrange) c.arrange(fixture, key);
    if (c.step) {
      // The completion result is told before the activity completes, so that the notice is
      // queued before the end of the run.
      auto told = [listener](StoredActivitiesStandin&) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
          const std::vector<std::string> operations = listener->Operations();
          if (std::find(operations.begin(), operations.end(), "OnCompletionResult") != operations.end()) return;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      };
      std::vector<StoredActivitiesStandin::Step> script{fixture.UntilListening()};
      if (c.outcome != 0) {
        script.push_back([key, &c](StoredActivitiesStandin& a) {
          a.SetProperty(key, "CompletionResult", *ListenTest::Factory().CreateError(Failure(c.outcome)));
        });
        script.push_back(told);
      }
      script.push_back([&c, key](StoredActivitiesStandin& a) { c.step(a, key); });
      fixture.store.activities.Play(std::move(script));
    }
    Common::Error outcome;
    {
      Vum::Replica replica(COMMON_LINE_TAG(), Fixture::Parameters(ListenTest::OneActivity(Id(1))),
                           fixture.store.post_office, listener, ListenTest::Factory());
      outcome = replica.Execute(7);
    }
    // A failure the store reports inside the request's call comes described by the jobs it
    // passed; the cause is in the chain.
    if (c.outcome == 0) {
      EXPECT_THAT(outcome, IsSuccess());
    } else {
      EXPECT_TRUE(Async::ChainHoldsCode(outcome, c.outcome)) << Common::Error::GetDescriptionUtf8(outcome);
    }
    size_t at_level_three = 0;
    for (const TestSupport::TracedError& traced : traces.Errors()) {
      if (traced.level == 3 && c.outcome != 0 && Async::ChainHoldsCode(traced.error, c.outcome)) ++at_level_three;
    }
    EXPECT_EQ(at_level_three, c.failures_at_level_three);
    // A listen job that failed is not cancelled again.
    EXPECT_EQ(CancelTracesAtLevelOne(traces), c.failures_at_level_three == 0 ? 1u : 0u);
  }
}

// Hands the store the listen job's subscribe only after the wait's, so that the store serves
// the wait's news of a change first.
class WaitFirstPostOffice final : public Zud::PostOffice {
 public:
  explicit WaitFirstPostOffice(Zud::PostOffice& target) : target_(target) {}

  std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint& entry, const Zud::ViewSpec& view,
                                        std::shared_ptr<Zud::ReportReader> reader,
                                        std::unique_ptr<Zud::Subscription>& slot,
                                        Async::ActionHandler& handler) override {
    if (std::string(entry.file).ends_with("activity_listen_job.cpp")) {
      held_ = [=, this, &slot, &handler] { job_->inner = target_.Subscribe(entry, view, reader, slot, handler); };
      return job_;
    }
    std::shared_ptr<Async::Job> job = target_.Subscribe(entry, view, std::move(reader), slot, handler);
    if (held_) std::exchange(held_, nullptr)();
    return job;
  }
  std::shared_ptr<Async::Job> Report(const Core::EntryPoint& entry, const Zud::ViewSpec& view,
                                     std::shared_ptr<Zud::ReportReader> reader,
                                     Async::ActionHandler& handler) override {
    return target_.Report(entry, view, std::move(reader), handler);
  }

 private:
  // The held subscribe's job, forwarding a cancel once the store has the request.
  struct LateJob final : Async::Job {
    Async::WorkDescription Describe() const override { return inner->Describe(); }
    uint64_t GetId() const override { return inner ? inner->GetId() : 0; }
    void Cancel() override {
      if (inner) inner->Cancel();
    }
    std::shared_ptr<Async::Job> inner;
  };

  Zud::PostOffice& target_;
  std::function<void()> held_;
  std::shared_ptr<LateJob> job_ = std::make_shared<LateJob>();
};

// The wait reads news of its own, and the store may serve them before the listen job's: a
// failure and a result told in the change that completes the activity still reach the run.
TEST(LocalReplica, NoticesOfTheCompletingChangeComeBeforeTheEnd) {
  Fixture fixture;
  WaitFirstPostOffice post_office(fixture.store.post_office);
  const uint64_t key = fixture.store.activities.Add(Id(1), 1);
  const std::shared_ptr<const Lyx::View::Unit> result = ListenTest::Factory().CreateString(u"partial");
  fixture.store.activities.Play({fixture.UntilListening(), [key, &result](StoredActivitiesStandin& a) {
                                   a.Complete(key, result.get(), Failure(0xE0000303));
                                 }});
  auto listener = std::make_shared<ReplicaTest::RecordingListener>();
  Common::Error outcome;
  {
    Vum::Replica replica(COMMON_LINE_TAG(), Fixture::Parameters(ListenTest::OneActivity(Id(1))), post_office,
                         listener, ListenTest::Factory());
    outcome = replica.Execute(7);
  }
  EXPECT_TRUE(Async::ChainHoldsCode(outcome, 0xE0000303)) << Common::Error::GetDescriptionUtf8(outcome);
  const std::vector<std::string> operations = listener->Operations();
  EXPECT_NE(std::find(operations.begin(), operations.end(), "OnResult"), operations.end());
  const auto subscribes = fixture.store.post_office.SubscribeEntries();
  ASSERT_EQ(subscribes.size(), 2u);
  EXPECT_THAT(subscribes[0].file, testing::EndsWith("vum/replica/replica.cpp"));
}

// Without "ObjectID" the run waits for `count` completions: the second one's failure, told in
// its completing change, is the outcome.
TEST(LocalReplica, ACountedRunEndsAfterTheLastCompletionsNotices) {
  Fixture fixture;
  WaitFirstPostOffice post_office(fixture.store.post_office);
  const uint64_t first = fixture.store.activities.Add(Id(1), 1);
  const uint64_t second = fixture.store.activities.Add(Id(2), 1);
  fixture.store.activities.Play({fixture.UntilListening(),
                                 [first](StoredActivitiesStandin& a) { a.Complete(first, nullptr, Common::Error()); },
                                 [second](StoredActivitiesStandin& a) {
                                   a.Complete(second, nullptr, Failure(0xE0000304));
                                 }});
  auto listener = std::make_shared<ReplicaTest::RecordingListener>();
  Common::Error outcome;
  {
    Vum::Replica replica(COMMON_LINE_TAG(), Fixture::Parameters(ListenTest::AllActivities(), 20, 60, 2), post_office,
                         listener, ListenTest::Factory());
    outcome = replica.Execute(7);
  }
  EXPECT_TRUE(Async::ChainHoldsCode(outcome, 0xE0000304)) << Common::Error::GetDescriptionUtf8(outcome);
  const std::vector<std::string> operations = listener->Operations();
  EXPECT_EQ(std::count(operations.begin(), operations.end(), "OnCompleted"), 2);
}

// A replica destroyed right after its run has waited for the listen job: the job's listener,
// the replica's event provider, is never reached afterwards.
TEST(LocalReplica, DestructionWaitsForTheListenJob) {
  Fixture fixture;
  TestSupport::TraceRecorder traces;
  const uint64_t key = fixture.store.activities.Add(Id(1), 1);
  auto listener = std::make_shared<ReplicaTest::RecordingListener>();
  fixture.store.activities.Play({fixture.UntilListening(),
                                 [key](StoredActivitiesStandin& a) { a.Complete(key, nullptr, Common::Error()); }});
  {
    Vum::Replica replica(COMMON_LINE_TAG(), Fixture::Parameters(ListenTest::OneActivity(Id(1))),
                         fixture.store.post_office, listener, ListenTest::Factory());
    EXPECT_THAT(replica.Execute(3), IsSuccess());
  }
  EXPECT_EQ(CancelTracesAtLevelOne(traces), 1u);
  fixture.store.activities.WaitPlayed();
  fixture.store.post_office.WaitIdle();
  EXPECT_EQ(fixture.store.post_office.LiveSubscriptions(), 0u);
}

// Activities live on stand-in threads while the caller's context is cancelled at a random
// moment: the run ends once, its listen job is over when Run returns, and the context gets
// nothing afterwards.
TEST(LocalReplicaConcurrency, NewsOnStandinThreadsAndARacingContextCancel) {
  constexpr uint8_t kActivities = 3;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int round = 0; round < 100 && std::chrono::steady_clock::now() < deadline; ++round) {
    Fixture fixture;
    TestSupport::TraceRecorder traces;
    std::vector<uint64_t> keys;
    for (uint8_t n = 1; n <= kActivities; ++n) keys.push_back(fixture.store.activities.Add(Id(n), 0));
    for (uint64_t key : keys) {
      fixture.store.activities.Play({fixture.UntilListening(), [key](StoredActivitiesStandin& a) { a.Start(key); },
                                     [key](StoredActivitiesStandin& a) { a.SetProgress(key, 30, 100); },
                                     [key](StoredActivitiesStandin& a) { a.Complete(key, nullptr, Common::Error()); }});
    }
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(round % 30 * 50));
      (void)fixture.context.Cancel(u"operator", Failure(0xE0000303));
    });
    const Common::Error outcome = Vum::ActivityReplica::Run(
        COMMON_LINE_TAG(), Fixture::Parameters(ListenTest::AllActivities(), 0, 90, kActivities), fixture.context);
    fixture.run_over = true;
    const size_t received = fixture.context.Units().size();
    canceller.join();
    fixture.store.activities.WaitPlayed();
    fixture.store.post_office.WaitIdle();
    EXPECT_EQ(fixture.context.Units().size(), received);
    EXPECT_EQ(fixture.context.HandlerCount(), 0u);
    EXPECT_EQ(CancelTracesAtLevelOne(traces), 1u);
    // Success, or the cancelled activities' completion results.
    if (outcome.IsFailure()) {
      EXPECT_THAT(outcome, testing::AnyOf(HasCode(0xE0000C01u), HasCode(0x01350035u)));
    }
    if (HasFailure()) break;
  }
}

}  // namespace
