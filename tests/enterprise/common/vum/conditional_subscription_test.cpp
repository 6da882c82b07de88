// The wait for completion over the post office stand-in, and its stop conditions.
#include "enterprise/common/vum/conditional_subscription.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_match.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Unit = std::shared_ptr<const Lyx::View::Unit>;
using Vum::Util::WaitForCompletion;

constexpr std::chrono::seconds kPatience(20);

Unit Share(UnitPtr unit) { return Unit(std::move(unit)); }

// A stored activity: "Is" = the activity type, "ID" = a GUID of `id`, "State", "Name".
Unit Activity(uint8_t id, unsigned int state, std::u16string name = u"task") {
  return Share(WithTrait(Composite(Prop("ID", Guid(GuidOf({id}))), Prop("Name", Str(std::move(name))),
                                   Prop("State", DWord(state))),
                         "Is", Str(u"Vum::History::Plain::Activity")));
}

// The change from one form of an object to the next, as the object model's diff gives it.
Unit ChangeOf(const Unit& before, const Unit& after) { return Share(Lyx::Util::Diff(*before, *after, Factory())); }

// Every stored activity.
Zud::ViewSpec AllActivities() {
  return Zud::ViewSpec{Share(WithTrait(Composite(), "Is", Str(u"Vum::History::Plain::Activity"))), nullptr};
}

// The key pattern of one activity, marked "ObjectID".
Zud::ViewSpec OneActivity(uint8_t id) {
  UnitPtr pattern = WithTrait(Composite(Prop("ID", Guid(GuidOf({id})))), "Is", Str(u"Vum::History::Plain::Activity"));
  return Zud::ViewSpec{Share(WithTrait(std::move(pattern), "ObjectID", Nil())), nullptr};
}

// The object model's matcher; "ObjectID" marks a key, it is no test.
bool Selects(const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
  if (!Lyx::Util::HasTrait(pattern, "ObjectID")) return Lyx::MatchUnit(object, pattern);
  UnitPtr key = Lyx::Util::Copy(pattern, Factory());
  Lyx::Util::RemoveTrait(*key, "ObjectID");
  return Lyx::MatchUnit(object, *key);
}

void UseObjectModel(PlatformStandin::PostOfficeStandin& post_office) {
  post_office.SetMatcher(&Selects);
  post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
    return Unit(Lyx::Util::Merge(object, change, Factory()));
  });
}

// Records completions; Wait returns once one has come, or false after the patience.
class WaitableHandler final : public Async::ActionHandler {
 public:
  void Completed(const Common::Error& result) override {
    if (on_completed) on_completed();
    std::lock_guard<std::mutex> hold(mutex_);
    results_.push_back(result);
    done_.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> hold(mutex_);
    return done_.wait_for(hold, kPatience, [this] { return !results_.empty(); });
  }
  size_t Calls() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return results_.size();
  }
  Common::Error Result() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return results_.empty() ? Common::Error() : results_.front();
  }
  std::function<void()> on_completed;

 private:
  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::vector<Common::Error> results_;
};

class ConditionalSubscriptionTest : public ::testing::Test {
 protected:
  ConditionalSubscriptionTest() { UseObjectModel(post_office_); }

  std::shared_ptr<Async::Job> Wait(const Zud::ViewSpec& spec, uint32_t count) {
    return WaitForCompletion(CORE_ENTRY_POINT(), spec, count, post_office_, Factory(), handler_);
  }
  // Once the job waits for news after `reads` reads were asked for.
  void ExpectWaitingRead(size_t reads) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (post_office_.ReadNewsCount() < reads || post_office_.WaitingReads() == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no read waits";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(post_office_.ReadNewsCount(), reads);
    EXPECT_EQ(handler_.Calls(), 0u);
  }
  // The "State" of the pattern the job subscribed with.
  const Lyx::View::Unit& SubscribedState() {
    views_ = post_office_.SubscribeViews();
    return Lyx::Util::GetProperty(*views_.at(0).pattern, "State").GetValue();
  }

  PlatformStandin::PostOfficeStandin post_office_;
  WaitableHandler handler_;
  std::vector<Zud::ViewSpec> views_;
};

// A failure that completes the step before its Perform returned comes with the job's
// description (0xF90004) over it.
void ExpectFailureOfTheRun(const Common::Error& result, uint32_t code) {
  if (result.GetCode() == Async::kJobFailureCode) {
    EXPECT_THAT(result.GetReason(), HasCode(code));
  } else {
    EXPECT_THAT(result, HasCode(code));
  }
}

TEST_F(ConditionalSubscriptionTest, SpecWithoutPatternSucceedsAtOnceWithoutJob) {
  const auto job = Wait(Zud::ViewSpec{}, 3);
  EXPECT_EQ(job, nullptr);
  ASSERT_EQ(handler_.Calls(), 1u);
  EXPECT_THAT(handler_.Result(), IsSuccess());
  EXPECT_EQ(post_office_.SubscribeCount(), 0u);
}

TEST_F(ConditionalSubscriptionTest, CompletedObjectIdActivityEndsAfterTheSubscribe) {
  post_office_.Put(Activity(1, 5));
  post_office_.Put(Activity(2, 1));
  const Zud::ViewSpec spec = OneActivity(1);
  const auto job = Wait(spec, 7);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(handler_.Wait());
  EXPECT_THAT(handler_.Result(), IsSuccess());
  EXPECT_EQ(post_office_.SubscribeCount(), 1u);
  EXPECT_EQ(post_office_.ReadNewsCount(), 0u);
  // The given spec goes to the post office as it is.
  EXPECT_EQ(post_office_.SubscribeViews().at(0).pattern, spec.pattern);
  post_office_.WaitIdle();
  EXPECT_EQ(handler_.Calls(), 1u);
}

TEST_F(ConditionalSubscriptionTest, ObjectIdActivityEndsWhenAChangeBringsStateFive) {
  const Unit running = Activity(1, 1);
  const uint64_t key = post_office_.Put(running);
  const auto job = Wait(OneActivity(1), 0);
  ExpectWaitingRead(1);
  // A change without "State" leaves the condition as it was.
  const Unit renamed = Activity(1, 1, u"renamed");
  post_office_.Change(key, ChangeOf(running, renamed));
  ExpectWaitingRead(2);
  post_office_.Change(key, ChangeOf(renamed, Activity(1, 5, u"renamed")));
  ASSERT_TRUE(handler_.Wait());
  EXPECT_THAT(handler_.Result(), IsSuccess());
  post_office_.WaitIdle();
  EXPECT_EQ(post_office_.ReadNewsCount(), 2u);
}

TEST_F(ConditionalSubscriptionTest, CountTwoWithOneCompletedReadsUntilASecondCompletes) {
  post_office_.Put(Activity(1, 5));
  const Unit running = Activity(2, 1);
  const uint64_t key = post_office_.Put(running);
  post_office_.Put(Activity(3, 2));
  const auto job = Wait(AllActivities(), 2);
  ExpectWaitingRead(1);
  EXPECT_EQ(DWordOf(SubscribedState()), 5);
  post_office_.Change(key, ChangeOf(running, Activity(2, 5)));
  ASSERT_TRUE(handler_.Wait());
  EXPECT_THAT(handler_.Result(), IsSuccess());
  post_office_.WaitIdle();
  EXPECT_EQ(post_office_.ReadNewsCount(), 1u);
}

TEST_F(ConditionalSubscriptionTest, CountZeroEndsWhenTheUnfinishedActivitiesAreGone) {
  const Unit first = Activity(1, 1);
  const Unit second = Activity(2, 2);
  const uint64_t first_key = post_office_.Put(first);
  const uint64_t second_key = post_office_.Put(second);
  post_office_.Put(Activity(3, 5));
  const auto job = Wait(AllActivities(), 0);
  ExpectWaitingRead(1);
  const Lyx::View::Unit& state = SubscribedState();
  EXPECT_EQ(DWordOf(state), 0);
  ASSERT_TRUE(Lyx::Util::HasTrait(state, "ValueIn"));
  post_office_.Change(first_key, ChangeOf(first, Activity(1, 5)));
  ExpectWaitingRead(2);
  post_office_.Remove(second_key);
  ASSERT_TRUE(handler_.Wait());
  EXPECT_THAT(handler_.Result(), IsSuccess());
}

TEST_F(ConditionalSubscriptionTest, CountZeroWithNothingUnfinishedWaitsForALaterActivity) {
  post_office_.Put(Activity(1, 5));
  const auto job = Wait(AllActivities(), 0);
  ExpectWaitingRead(1);
  const Unit later = Activity(2, 0);
  const uint64_t key = post_office_.Put(later);
  ExpectWaitingRead(2);
  post_office_.Change(key, ChangeOf(later, Activity(2, 5)));
  ASSERT_TRUE(handler_.Wait());
  EXPECT_THAT(handler_.Result(), IsSuccess());
  EXPECT_EQ(post_office_.ReadNewsCount(), 2u);
}

TEST_F(ConditionalSubscriptionTest, CancelWhileReadingEndsWithTheCancelError) {
  post_office_.Put(Activity(1, 1));
  const auto job = Wait(AllActivities(), 0);
  ExpectWaitingRead(1);
  job->Cancel();
  ASSERT_TRUE(handler_.Wait());
  // The job control puts the job's description around a result that comes after a cancel.
  EXPECT_TRUE(Async::ChainHoldsCode(handler_.Result(), 0xF90002u)) << handler_.Result().GetCode();
  post_office_.WaitIdle();
  EXPECT_EQ(handler_.Calls(), 1u);
  EXPECT_EQ(post_office_.ReadNewsCount(), 1u);
}

TEST_F(ConditionalSubscriptionTest, FailuresOfTheDataLayerEndTheJob) {
  struct FailureCase {
    const char* label;
    std::function<void(PlatformStandin::PostOfficeStandin&, Common::Error)> arrange;
    uint32_t code;
    size_t reads;
  };
  const FailureCase cases[] = {
      {"subscribe", [](auto& post_office, Common::Error e) { post_office.FailNextSubscribe(e); }, 0x00fc0031u, 0u},
      {"news read", [](auto& post_office, Common::Error e) { post_office.FailNextReadNews(e); }, 0x00fc0001u, 1u},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    PlatformStandin::PostOfficeStandin post_office;
    UseObjectModel(post_office);
    post_office.Put(Activity(1, 1));
    c.arrange(post_office, Common::Error(c.code, u"Data layer failed", COMMON_ERROR_LOCATION()));
    WaitableHandler handler;
    const auto job = WaitForCompletion(CORE_ENTRY_POINT(), AllActivities(), 0, post_office, Factory(), handler);
    ASSERT_TRUE(handler.Wait());
    ExpectFailureOfTheRun(handler.Result(), c.code);
    post_office.WaitIdle();
    EXPECT_EQ(handler.Calls(), 1u);
    EXPECT_EQ(post_office.ReadNewsCount(), c.reads);
  }
}

TEST_F(ConditionalSubscriptionTest, StateOfAnotherKindEndsWithTheTypeMismatch) {
  post_office_.Put(Share(WithTrait(Composite(Prop("ID", Guid(GuidOf({1}))), Prop("State", Str(u"5"))), "Is",
                                   Str(u"Vum::History::Plain::Activity"))));
  const auto job = Wait(OneActivity(1), 0);
  ASSERT_TRUE(handler_.Wait());
  ExpectFailureOfTheRun(handler_.Result(), 0xfa000au);
}

TEST_F(ConditionalSubscriptionTest, SubscribesWithTheCallersEntryPointAndEndsItsSubscriptionWhenReleased) {
  post_office_.Put(Activity(1, 1));
  const Core::EntryPoint caller(0x1234, "tests/caller.cpp", 77);
  auto job = WaitForCompletion(caller, AllActivities(), 0, post_office_, Factory(), handler_);
  ExpectWaitingRead(1);
  const std::vector<Core::EntryPoint> entries = post_office_.SubscribeEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id, 0x1234u);
  EXPECT_EQ(entries[0].file, "tests/caller.cpp");
  EXPECT_EQ(entries[0].line, 77u);
  job->Cancel();
  ASSERT_TRUE(handler_.Wait());
  EXPECT_EQ(post_office_.LiveSubscriptions(), 1u);
  job.reset();
  EXPECT_EQ(post_office_.LiveSubscriptions(), 0u);
}

// The stop conditions, notice by notice.
enum class Notice { kCreated, kChanged, kDeleted };
struct Step {
  Notice notice;
  unsigned int state;  // of the object, or of the change; 99: a change without "State"
  bool met_after;
};

void Feed(Vum::Util::Detail::StopCondition& condition, const Step& step) {
  const UnitPtr unit = step.state == 99 ? Composite(Prop("Name", Str(u"x"))) : Composite(Prop("State", DWord(step.state)));
  switch (step.notice) {
    case Notice::kCreated:
      condition.ObjectCreated(*unit);
      break;
    case Notice::kChanged:
      condition.ObjectChanged(*Composite(Prop("State", DWord(5))), *unit);
      break;
    case Notice::kDeleted:
      condition.ObjectDeleted(*unit);
      break;
  }
}

struct ConditionCase {
  const char* label;
  bool state;  // StateEquality(5); otherwise QuantityEquality(expected)
  unsigned int expected;
  std::vector<Step> steps;
};

TEST(ConditionalSubscriptionConditions, MetOnlyByEqualityAfterANoticeAndNeverUnset) {
  const ConditionCase cases[] = {
      {"state: created running, then completed",
       true,
       5,
       {{Notice::kCreated, 1, false}, {Notice::kChanged, 5, true}}},
      {"state: a change without State, the first unit aside",
       true,
       5,
       {{Notice::kCreated, 2, false}, {Notice::kChanged, 99, false}}},
      {"state: five, then changed again", true, 5, {{Notice::kChanged, 5, true}, {Notice::kChanged, 1, true}}},
      {"state: a deletion changes nothing", true, 5, {{Notice::kDeleted, 5, false}}},
      {"quantity 2: a removal after the second creation",
       false,
       2,
       {{Notice::kCreated, 5, false}, {Notice::kCreated, 5, true}, {Notice::kDeleted, 5, true}}},
      {"quantity 2: a third creation before any read is still met",
       false,
       2,
       {{Notice::kCreated, 5, false}, {Notice::kCreated, 5, true}, {Notice::kCreated, 5, true}}},
      {"quantity 2: changes do not count",
       false,
       2,
       {{Notice::kCreated, 5, false}, {Notice::kChanged, 5, false}, {Notice::kChanged, 5, false}}},
      {"quantity 0: up and back down",
       false,
       0,
       {{Notice::kCreated, 1, false}, {Notice::kCreated, 1, false}, {Notice::kDeleted, 1, false},
        {Notice::kDeleted, 1, true}}},
      {"quantity 1: a removal first wraps below zero",
       false,
       1,
       {{Notice::kDeleted, 1, false}, {Notice::kCreated, 1, false}, {Notice::kCreated, 1, true}}},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<Vum::Util::Detail::StopCondition> condition;
    if (c.state) {
      condition = std::make_unique<Vum::Util::Detail::StateEquality>(c.expected);
    } else {
      condition = std::make_unique<Vum::Util::Detail::QuantityEquality>(c.expected);
    }
    EXPECT_FALSE(condition->IsMet());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      Feed(*condition, c.steps[i]);
      EXPECT_EQ(condition->IsMet(), c.steps[i].met_after);
    }
  }
}

TEST(ConditionalSubscriptionConditions, StateEqualityReadsOnlyDwordStates) {
  Vum::Util::Detail::StateEquality condition(5);
  // An empty diff is a nil and holds no "State".
  condition.ObjectChanged(*Composite(), *WithTrait(Nil(), "EmptyDiff", Nil()));
  EXPECT_FALSE(condition.IsMet());
  const auto e = TestSupport::ExpectThrows<Common::Error>([&] { condition.ObjectCreated(*Composite(Prop("State", QWord(5)))); });
  EXPECT_THAT(e, HasCode(0xfa000au));
  EXPECT_FALSE(condition.IsMet());
}

// News from several threads while the job steps, and a cancel racing them.
TEST(ConditionalSubscriptionConcurrency, RacingNewsAndCancelReportOnceAndReadNoMore) {
  const auto stop_at = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int round = 0; round < 200 && std::chrono::steady_clock::now() < stop_at; ++round) {
    SCOPED_TRACE(round);
    PlatformStandin::PostOfficeStandin post_office;
    UseObjectModel(post_office);
    const Unit first = Activity(1, 1);
    const uint64_t first_key = post_office.Put(first);
    WaitableHandler handler;
    std::atomic<size_t> reads_at_end{0};
    handler.on_completed = [&] { reads_at_end = post_office.ReadNewsCount(); };
    auto job = WaitForCompletion(CORE_ENTRY_POINT(), AllActivities(), 0, post_office, Factory(), handler);

    std::vector<std::thread> writers;
    for (uint8_t t = 0; t < 3; ++t) {
      writers.emplace_back([&post_office, &first, first_key, t] {
        for (uint8_t i = 0; i < 4; ++i) {
          const uint8_t id = static_cast<uint8_t>(10 + t * 10 + i);
          const Unit running = Activity(id, 1);
          const uint64_t key = post_office.Put(running);
          if (i % 2 == 0) {
            post_office.Change(key, ChangeOf(running, Activity(id, 5)));
          } else {
            post_office.Remove(key);
          }
        }
        // With every activity finished the wait may also end with success.
        if (t == 0) post_office.Change(first_key, ChangeOf(first, Activity(1, 5)));
      });
    }
    std::thread canceller([&job, round] {
      if (round % 3 != 0) std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 7)));
      job->Cancel();
    });
    for (auto& writer : writers) writer.join();
    canceller.join();

    ASSERT_TRUE(handler.Wait());
    post_office.WaitIdle();
    EXPECT_EQ(handler.Calls(), 1u);
    const Common::Error result = handler.Result();
    EXPECT_TRUE(result.IsSuccess() || Async::ChainHoldsCode(result, Async::kCancelledCode)) << result.GetCode();
    EXPECT_EQ(post_office.ReadNewsCount(), reads_at_end.load());
    job.reset();
    EXPECT_EQ(post_office.LiveSubscriptions(), 0u);
  }
}

}  // namespace
