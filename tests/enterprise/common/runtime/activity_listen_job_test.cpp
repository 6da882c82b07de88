// The listen job and its event translator over the activity stand-in: the calls a target
// listener gets, in order, and how the job ends.
#include "enterprise/common/runtime/activity_listen_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "tests/enterprise/common/runtime/listen_test_support.h"
#include "tests/enterprise/common/vum/replica/replica_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"
#include "tests/support/waitable_handler.h"

namespace {

using ListenTest::Factory;
using ListenTest::OneActivity;
using ListenTest::Store;
using ListenTest::UnitPointer;
using ReplicaTest::Id;
using ReplicaTest::RecordingListener;
using TestSupport::HasCode;
using TestSupport::TextIs;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Unit = std::unique_ptr<Lyx::Construction::Unit>;

constexpr uint32_t kTranslatorFailureCode = 0x017e0001;

Common::Error Failure(uint32_t code) { return Common::Error(code, u"failed", COMMON_ERROR_LOCATION()); }

Unit Text(const char16_t* text) { return Factory().CreateString(text); }

// A listen job over an inline store: every step of the test is translated inside its call.
class ListenFixture {
 public:
  explicit ListenFixture(bool inline_mode = true) : store_(inline_mode) {}
  ~ListenFixture() { Stop(); }

  PlatformStandin::StoredActivitiesStandin& Activities() { return store_.activities; }
  PlatformStandin::PostOfficeStandin& PostOffice() { return store_.post_office; }

  void Listen(const Zud::ViewSpec& view, uint32_t flags) {
    job_ = std::make_shared<Runtime::ActivityListenJob>(view, listener, store_.post_office, Factory(), flags);
    job_->Start(handler);
  }
  // Cancels the job and waits for its end; the result.
  Common::Error Stop() {
    if (job_ == nullptr) return Common::Error();
    job_->Cancel();
    const Common::Error result = handler.Wait();
    job_.reset();
    return result;
  }

  RecordingListener listener;
  TestSupport::WaitableHandler handler;

 private:
  Store store_;
  std::shared_ptr<Runtime::ActivityListenJob> job_;
};

std::vector<std::string> Names(const std::vector<ReplicaTest::Call>& calls) {
  std::vector<std::string> names;
  for (const ReplicaTest::Call& call : calls) names.push_back(call.operation);
  return names;
}

// An activity stored with every watched property set before the job subscribes.
struct ReportedCase {
  const char* name;
  uint32_t flags;
  uint32_t state;
  bool failed_completion;
  std::vector<std::string> expected;
};

TEST(ActivityEventTranslator, ReportedActivityGivesItsPropertiesInTableOrder) {
  const ReportedCase cases[] = {
      {"completed with a failure", 7, 5, true,
       {"OnActivity", "OnProgress", "OnResult", "OnCompletionResult", "OnCompleted", "OnBottleneck"}},
      {"running with a failure", 7, 1, true,
       {"OnActivity", "OnProgress", "OnResult", "OnCompletionResult", "OnStarted", "OnBottleneck"}},
      {"completed with success", 7, 5, false, {"OnActivity", "OnProgress", "OnResult", "OnCompleted", "OnBottleneck"}},
      {"no progress watched", 3, 1, false, {"OnActivity", "OnResult", "OnStarted", "OnBottleneck"}},
      {"only the state watched", 1, 1, false, {"OnActivity", "OnResult", "OnStarted", "OnBottleneck"}},
      {"nothing watched", 0, 5, true, {"OnActivity"}},
      {"an unknown state", 7, 3, false, {"OnActivity", "OnProgress", "OnResult", "OnBottleneck"}},
  };
  for (const ReportedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListenFixture fixture;
    const uint64_t key = fixture.Activities().Add(Id(1), c.state);
    fixture.Activities().Edit(key, [&](Lyx::Construction::Unit& object, const Lyx::Construction::UnitFactory& f) {
      Lyx::Util::AddProperty(object, "Result", Text(u"done"), f);
      Lyx::Util::AddProperty(object, "CompletionResult",
                             f.CreateError(c.failed_completion ? Failure(0xE0000101) : Common::Error()), f);
    });
    fixture.Listen(OneActivity(Id(1)), c.flags);
    EXPECT_THAT(fixture.listener.Operations(), ElementsAreArray(c.expected));
    for (const ReplicaTest::Call& call : fixture.listener.Calls()) {
      if (call.operation == "OnActivity") continue;
      EXPECT_EQ(call.activity, Id(1)) << call.operation;
      if (call.operation == "OnResult") {
        EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(*call.unit), u"done");
      }
      if (call.operation == "OnCompletionResult") {
        EXPECT_THAT(*Lyx::Util::GetValue<Common::Error>(*call.unit), HasCode(0xE0000101u));
      }
    }
    EXPECT_TRUE(Async::ChainHoldsCode(fixture.Stop(), 0xF90002));
  }
}

// A completed activity loses its translator inside the report that completed it: later news
// of it reach nobody.
TEST(ActivityEventTranslator, CompletionInTheFirstReportRemovesTheTranslator) {
  ListenFixture fixture;
  const uint64_t key = fixture.Activities().Add(Id(1), 5);
  fixture.Listen(OneActivity(Id(1)), 7);
  fixture.Activities().SetProperty(key, "Result", *Text(u"late"));
  fixture.Activities().SetState(key, 1);
  fixture.Activities().Remove(key);
  const std::vector<std::string> operations = fixture.listener.Operations();
  EXPECT_EQ(std::count(operations.begin(), operations.end(), "OnCompleted"), 1);
  EXPECT_EQ(std::count(operations.begin(), operations.end(), "OnResult"), 1);
  EXPECT_THAT(operations, testing::Not(testing::Contains("OnStarted")));
  EXPECT_THAT(operations, testing::Not(testing::Contains("OnDeleted")));
}

// A change is translated against the state before it: only properties that differ.
TEST(ActivityEventTranslator, ChangesGiveOnlyWhatDiffers) {
  ListenFixture fixture;
  const uint64_t key = fixture.Activities().Add(Id(1), 0);
  fixture.Listen(OneActivity(Id(1)), 1);
  const size_t reported = fixture.listener.Calls().size();
  fixture.Activities().SetProperty(key, "Name", *Text(u"unwatched"));
  fixture.Activities().SetProgress(key, 10, 100);  // progress not watched with flags 1
  EXPECT_EQ(fixture.listener.Calls().size(), reported);
  fixture.Activities().Start(key);
  fixture.Activities().SetState(key, 2);
  fixture.Activities().SetState(key, 1);  // back from an escalation: no start
  fixture.Activities().SetState(key, 0);
  fixture.Activities().SetState(key, 1);
  fixture.Activities().Complete(key, Text(u"result").get(), Common::Error());
  fixture.Activities().SetProperty(key, "Result", *Text(u"after"));
  const std::vector<std::string> operations = fixture.listener.Operations();
  EXPECT_THAT(std::vector<std::string>(operations.begin() + reported, operations.end()),
              ElementsAre("OnStarted", "OnStarted", "OnResult", "OnCompleted"));
}

TEST(ActivityEventTranslator, EscalationGivesTheNewestIssue) {
  struct EscalationCase {
    const char* name;
    uint32_t flags;
    int issues;
    bool expected;
  };
  const EscalationCase cases[] = {
      {"three issues", 3, 3, true},
      {"one issue", 7, 1, true},
      {"escalations not watched", 1, 3, false},
  };
  for (const EscalationCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListenFixture fixture;
    const uint64_t key = fixture.Activities().Add(Id(1), 1);
    fixture.Listen(OneActivity(Id(1)), c.flags);
    const size_t reported = fixture.listener.Calls().size();
    for (int i = 1; i <= c.issues; ++i) {
      std::u16string text = u"issue ";
      text += static_cast<char16_t>(u'0' + i);
      if (i < c.issues) {
        // The earlier issues are added without a change of "State".
        fixture.Activities().Edit(key, [&](Lyx::Construction::Unit& object, const Lyx::Construction::UnitFactory& f) {
          Lyx::Construction::Property* issues = Lyx::Util::FindProperty(object, "EscalatedIssue");
          Lyx::AppendArrayElement(issues->GetValue(), f.CreateString(text));
        });
      } else {
        fixture.Activities().Escalate(key, *Factory().CreateString(text));
      }
    }
    const std::vector<ReplicaTest::Call> calls = fixture.listener.Calls();
    const std::vector<ReplicaTest::Call> changed(calls.begin() + reported, calls.end());
    if (!c.expected) {
      EXPECT_TRUE(changed.empty());
      continue;
    }
    ASSERT_THAT(Names(changed), ElementsAre("OnEscalation"));
    std::u16string newest = u"issue ";
    newest += static_cast<char16_t>(u'0' + c.issues);
    EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(*changed[0].unit), newest);
  }
}

TEST(ActivityEventTranslator, EscalatedStateWithoutAnIssueGivesNothing) {
  struct IssueCase {
    const char* name;
    bool set_empty_array;
  };
  for (const IssueCase& c : {IssueCase{"an empty array", true}, IssueCase{"unset", false}}) {
    SCOPED_TRACE(c.name);
    ListenFixture fixture;
    const uint64_t key = fixture.Activities().Add(Id(1), 1);
    if (!c.set_empty_array) {
      fixture.Activities().Edit(key, [](Lyx::Construction::Unit& object, const Lyx::Construction::UnitFactory& f) {
        Lyx::Util::AddProperty(object, "EscalatedIssue", f.CreateNil(), f);
        Lyx::Util::AddFlagTraitToProperty(object, "EscalatedIssue", "Nil", f);
      });
    }
    fixture.Listen(OneActivity(Id(1)), 7);
    const size_t reported = fixture.listener.Calls().size();
    fixture.Activities().SetState(key, 2);
    EXPECT_EQ(fixture.listener.Calls().size(), reported);
  }
}

TEST(ActivityEventTranslator, SolutionsNeedAnArrayWithAnElement) {
  ListenFixture fixture;
  const uint64_t key = fixture.Activities().Add(Id(1), 2);
  fixture.Listen(OneActivity(Id(1)), 3);
  const size_t reported = fixture.listener.Calls().size();
  fixture.Activities().SetProperty(key, "EscalationSolution", *Text(u"not an array"));
  fixture.Activities().SetProperty(key, "EscalationSolution", *Factory().CreateArray());
  EXPECT_EQ(fixture.listener.Calls().size(), reported);
  fixture.Activities().Solve(key, *Text(u"retry"));
  const std::vector<ReplicaTest::Call> calls = fixture.listener.Calls();
  ASSERT_THAT(Names({calls.begin() + reported, calls.end()}), ElementsAre("OnEscalationSolution"));
  ASSERT_EQ(Lyx::GetArraySize(*calls.back().unit), 1u);
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(*Lyx::GetArrayElement(*calls.back().unit, 0)), u"retry");
}

// A "State" that is no number is traced with its cause and the table goes on.
TEST(ActivityEventTranslator, UninterpretableStateIsTracedAndTheRestHandled) {
  struct PathCase {
    const char* name;
    bool reported;  // in the first report, else in a change
    const char* function;
    uint32_t line;
  };
  for (const PathCase& c : {PathCase{"change", false, "InterpretProperty", 204},
                            PathCase{"new object", true, "InterpertProperty", 181}}) {
    SCOPED_TRACE(c.name);
    ListenFixture fixture;
    TestSupport::TraceRecorder traces;
    const uint64_t key = fixture.Activities().Add(Id(1), 1);
    auto edit = [](Lyx::Construction::Unit& object, const Lyx::Construction::UnitFactory& f) {
      Lyx::Util::AddProperty(object, "State", f.CreateString(u"five"), f);
      Lyx::Util::AddProperty(object, "Bottleneck", f.CreateString(u"disk"), f);
    };
    if (c.reported) fixture.Activities().Edit(key, edit);
    fixture.Listen(OneActivity(Id(1)), 7);
    const size_t reported = c.reported ? 0 : fixture.listener.Calls().size();
    if (!c.reported) fixture.Activities().Edit(key, edit);
    const std::vector<ReplicaTest::Call> calls = fixture.listener.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().operation, "OnBottleneck");
    EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(*calls.back().unit), u"disk");
    if (!c.reported) {
      EXPECT_THAT(Names({calls.begin() + reported, calls.end()}), ElementsAre("OnBottleneck"));
    }
    std::vector<TestSupport::TracedError> failures;
    for (const TestSupport::TracedError& traced : traces.Errors()) {
      if (traced.error.GetCode() == kTranslatorFailureCode) failures.push_back(traced);
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].level, 4u);
    EXPECT_THAT(failures[0].error, TextIs("[ActivityEventTranslator] Failed to interpret property 'State'"));
    EXPECT_STREQ(failures[0].error.GetLocation().function, c.function);
    EXPECT_EQ(failures[0].error.GetLocation().line, c.line);
    EXPECT_EQ(failures[0].error.GetNumberParameter("TraceLevel"), 1u);
    EXPECT_THAT(failures[0].error.GetReason(), HasCode(0xfa000au));
    EXPECT_TRUE(Async::ChainHoldsCode(fixture.Stop(), 0xF90002));
  }
}

TEST(ActivityListenJob, ReportedThenChangedWithStateFlagOnly) {
  ListenFixture fixture;
  const uint64_t key = fixture.Activities().Add(Id(1), 1);
  fixture.Listen(OneActivity(Id(1)), 1);
  EXPECT_THAT(fixture.listener.Operations(), ElementsAre("OnActivity", "OnResult", "OnStarted", "OnBottleneck"));
  fixture.Activities().SetState(key, 5);
  fixture.Activities().SetProperty(key, "Result", *Text(u"late"));
  EXPECT_THAT(fixture.listener.Operations(),
              ElementsAre("OnActivity", "OnResult", "OnStarted", "OnBottleneck", "OnCompleted"));
}

// Two objects with one ID: each report gives a fresh translator, and removing one object
// leaves the translator for the other's news.
TEST(ActivityListenJob, SecondObjectOfAnIdAndARemoval) {
  ListenFixture fixture;
  const uint64_t first = fixture.Activities().Add(Id(1), 0);
  fixture.Listen(ListenTest::AllActivities(), 1);
  const uint64_t second = fixture.Activities().Add(Id(1), 0);
  fixture.Activities().Remove(first);
  fixture.Activities().Start(second);
  EXPECT_THAT(fixture.listener.Operations(),
              ElementsAre("OnActivity", "OnResult", "OnBottleneck", "OnActivity", "OnResult", "OnBottleneck",
                          "OnDeleted", "OnStarted"));
  const std::vector<ReplicaTest::Call> calls = fixture.listener.Calls();
  EXPECT_EQ(calls[6].activity, Id(1));
  EXPECT_EQ(calls[7].activity, Id(1));
}

TEST(ActivityListenJob, ObjectsWithoutIdAndUnknownIdsAreDropped) {
  ListenFixture fixture;
  std::unique_ptr<Lyx::Construction::Unit> anonymous = Factory().CreateComposite();
  Lyx::Util::AddTrait(*anonymous, "Is", Factory().CreateString(u"Vum::History::Plain::Activity"), Factory());
  Lyx::Util::AddProperty(*anonymous, "State", Factory().CreateDWord(1), Factory());
  fixture.Activities().AddObject(Id(9), UnitPointer(std::move(anonymous)));
  fixture.Listen(ListenTest::AllActivities(), 7);
  EXPECT_TRUE(fixture.listener.Calls().empty());
  // A completed activity has no translator any more: its news reach the null reader.
  const uint64_t done = fixture.Activities().Add(Id(2), 5);
  fixture.Activities().SetState(done, 1);
  fixture.Activities().Remove(done);
  EXPECT_THAT(fixture.listener.Operations(),
              ElementsAre("OnActivity", "OnProgress", "OnResult", "OnCompleted", "OnBottleneck"));
  EXPECT_TRUE(Async::ChainHoldsCode(fixture.Stop(), 0xF90002));
}

// A key that holds no GUID fails the news read, and with it the job.
TEST(ActivityListenJob, NonGuidKeyFailsTheNotice) {
  ListenFixture fixture;
  const uint64_t key = fixture.Activities().Add(Id(1), 0);
  fixture.Listen(ListenTest::AllActivities(), 7);
  // The key of an object is its first unit marked "PrimaryKey": a string from now on.
  fixture.Activities().Edit(key, [](Lyx::Construction::Unit& object, const Lyx::Construction::UnitFactory& f) {
    std::unique_ptr<Lyx::Construction::Unit> text_key = f.CreateString(u"not a guid");
    Lyx::Util::AddFlagTrait(*text_key, "PrimaryKey", f);
    Lyx::Util::AddProperty(object, "ID", std::move(text_key), f);
  });
  EXPECT_THAT(fixture.handler.Wait(), HasCode(0xfa000au));
  const std::vector<ReplicaTest::Call> calls = fixture.listener.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().operation, "OnError");
  EXPECT_THAT(calls.back().error, HasCode(0xfa000au));
}

TEST(ActivityListenJob, CancelEndsWithoutOnError) {
  ListenFixture fixture(false);
  fixture.Activities().Add(Id(1), 1);
  fixture.Listen(OneActivity(Id(1)), 7);
  ASSERT_TRUE(fixture.PostOffice().WaitForWaitingReads(1, std::chrono::seconds(20)));
  const Common::Error result = fixture.Stop();
  EXPECT_TRUE(Async::ChainHoldsCode(result, 0xF90002));
  EXPECT_EQ(fixture.handler.Calls(), 1u);
  EXPECT_THAT(fixture.listener.Operations(), testing::Not(testing::Contains("OnError")));
}

// A handler that notes how many calls the listener had when the job ended.
class NotingHandler final : public Async::ActionHandler {
 public:
  explicit NotingHandler(const RecordingListener& listener) : listener_(listener) {}
  void Completed(const Common::Error& result) override {
    calls_at_end = listener_.Calls().size();
    inner.Completed(result);
  }
  size_t calls_at_end = 0;
  TestSupport::WaitableHandler inner;

 private:
  const RecordingListener& listener_;
};

TEST(ActivityListenJob, FailingSubscribeGivesOnErrorThenTheHandler) {
  Store store(false);
  RecordingListener listener;
  NotingHandler handler(listener);
  store.post_office.FailNextSubscribe(Failure(0xE0000201));
  auto job = std::make_shared<Runtime::ActivityListenJob>(OneActivity(Id(1)), listener, store.post_office, Factory(), 7);
  job->Start(handler);
  // A failure that arrives while the step is still being performed comes wrapped in the job's
  // 0xF90004; which one it is depends on the stand-in's thread.
  EXPECT_TRUE(Async::ChainHoldsCode(handler.inner.Wait(), 0xE0000201u));
  const std::vector<ReplicaTest::Call> calls = listener.Calls();
  ASSERT_THAT(Names(calls), ElementsAre("OnError"));
  EXPECT_TRUE(Async::ChainHoldsCode(calls[0].error, 0xE0000201u));
  EXPECT_EQ(handler.calls_at_end, 1u);
}

TEST(ActivityListenJob, ListenActionKeepsItsListenerAndRunsOnce) {
  Store store(false);
  store.activities.Add(Id(1), 1);
  auto listener = std::make_shared<RecordingListener>();
  const std::weak_ptr<RecordingListener> watched = listener;
  auto action = Runtime::CreateListenAction(OneActivity(Id(1)), listener, store.post_office, Factory(), 7);
  listener.reset();
  TestSupport::WaitableHandler first;
  std::shared_ptr<Async::Job> job = action->Perform(first);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(store.post_office.WaitForWaitingReads(1, std::chrono::seconds(20)));
  EXPECT_FALSE(watched.expired());
  TestSupport::WaitableHandler second;
  EXPECT_EQ(action->Perform(second), nullptr);
  EXPECT_EQ(second.Calls(), 1u);
  EXPECT_THAT(second.Wait(), HasCode(0xF90001u));
  EXPECT_THAT(second.Wait(), TextIs("Pending job is empty"));
  job->Cancel();
  EXPECT_TRUE(Async::ChainHoldsCode(first.Wait(), 0xF90002));
  action.reset();
  EXPECT_FALSE(watched.expired());
  job.reset();
  store.post_office.WaitIdle();
  EXPECT_TRUE(watched.expired());
}

// Several activities live on stand-in threads while another thread cancels the job: the
// handler is called once, nothing reaches the listener after it, and the job ends.
TEST(ListenJobConcurrency, NewsOnStandinThreadsAndARacingCancel) {
  constexpr int kActivities = 3;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int round = 0; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
    Store store(false);
    RecordingListener listener;
    NotingHandler handler(listener);
    std::vector<uint64_t> keys;
    for (uint8_t n = 1; n <= kActivities; ++n) keys.push_back(store.activities.Add(Id(n), 0));
    auto job = std::make_shared<Runtime::ActivityListenJob>(ListenTest::AllActivities(), listener, store.post_office,
                                                            Factory(), 7);
    job->Start(handler);
    for (uint64_t key : keys) {
      store.activities.Play({[key](PlatformStandin::StoredActivitiesStandin& a) { a.Start(key); },
                             [key](PlatformStandin::StoredActivitiesStandin& a) { a.SetProgress(key, 10, 100); },
                             [key](PlatformStandin::StoredActivitiesStandin& a) { a.SetInfiniteProgress(key); },
                             [key](PlatformStandin::StoredActivitiesStandin& a) {
                               a.Complete(key, Factory().CreateString(u"r").get(), Common::Error());
                             },
                             [key](PlatformStandin::StoredActivitiesStandin& a) { a.Remove(key); }});
    }
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(round % 40 * 10));
      job->Cancel();
    });
    const Common::Error result = handler.inner.Wait();
    canceller.join();
    store.activities.WaitPlayed();
    store.post_office.WaitIdle();
    EXPECT_NE(result.GetCode(), 0xdeadu) << "the job did not end";
    EXPECT_TRUE(Async::ChainHoldsCode(result, 0xF90002));
    EXPECT_EQ(handler.inner.Calls(), 1u);
    EXPECT_EQ(listener.Calls().size(), handler.calls_at_end);
    job.reset();
    if (HasFailure()) break;
  }
}

}  // namespace
