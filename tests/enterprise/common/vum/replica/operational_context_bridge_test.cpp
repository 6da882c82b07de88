// The operational-context bridge over the context, post office and message processor stand-ins.
#include "enterprise/common/vum/replica/operational_context_bridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "enterprise/common/vum/escalation_utils.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "platform/message_processor_standin.h"
#include "platform/operational_context_standin.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/vum/replica/client_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using PlatformStandin::OperationalContextStandin;
using ReplicaTest::Failure;
using ReplicaTest::Id;
using ReplicaTest::Record;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Unit = std::shared_ptr<const Lyx::View::Unit>;

// Bounds the waits for the other thread; a wait that succeeds does not take this long.
constexpr std::chrono::seconds kPatience(20);
// Compared as a whole with the file recorded in the bridge's errors, which carries no extension.
constexpr char kBridgeFile[] = "enterprise/common/vum/replica/operational_context_bridge";

struct Fixture {
  // Matching and merging are set before a bridge exists, so its first use of the post office
  // already finds them.
  Fixture() {
    post_office.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
    post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Unit(Lyx::Util::Merge(object, change, LyxTest::Factory()));
    });
  }
  std::unique_ptr<Vum::OperationalContextBridge> MakeBridge() {
    return std::make_unique<Vum::OperationalContextBridge>(COMMON_LINE_TAG(), &context, &LyxTest::Factory(),
                                                           &post_office, &processor);
  }

  OperationalContextStandin context;
  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::MessageProcessorStandin processor;
};

// Takes the total first and the current count second. The unit comes from the production writer,
// so it has the typing the bridge looks for, unlike a composite put together from the same
// properties.
Lyx::Unit WrittenProgress(uint32_t total, uint32_t current, const char16_t* message = u"") {
  Core::Progress progress;
  progress.SetTotal(total);
  progress.SetCurrent(current);
  progress.SetMessage(message);
  return Vum::MakeActivityProgressUnit(progress);
}

// Keeps the order of sending, so tests can check sequence as well as membership. Id(n) has n in
// byte 15.
std::vector<uint8_t> MessageIds(const PlatformStandin::MessageProcessorStandin& processor) {
  std::vector<uint8_t> ids;
  for (const Vum::ControlMessage& message : processor.Messages()) ids.push_back(message.ActivityId.Bytes()[15]);
  return ids;
}

// The bridge passes on units it recognises as progress and silently drops others, even when these
// hold the same Total and Current.
TEST(OperationalContextBridge, ProgressReachesTheContextAsTheUnitHasIt) {
  using LyxTest::Composite;
  using LyxTest::DWord;
  using LyxTest::Prop;
  using LyxTest::Str;
  using LyxTest::WithTrait;
  struct Case {
    const char* name;
    Unit unit;
    // Total, current, message of the one SetProgress; none when empty.
    std::optional<OperationalContextStandin::ProgressCall> expected;
  };
  // The infinite unit arrives as 0 of 0 with a message of its own. The last case shows that an
  // "Is" trait naming the infinite type is not enough: with 3 of 10 under that trait, nothing is
  // set.
  const Case kCases[] = {
      {"written progress", Unit(WrittenProgress(100, 38, u"copying").Copy(LyxTest::Factory())),
       OperationalContextStandin::ProgressCall{100, 38, u"copying", {}}},
      {"written without message or data", Unit(WrittenProgress(10, 3).Copy(LyxTest::Factory())),
       OperationalContextStandin::ProgressCall{10, 3, u"", {}}},
      {"infinite", Unit(Vum::MakeInfiniteProgressUnit().Copy(LyxTest::Factory())),
       OperationalContextStandin::ProgressCall{0, 0, u"__IPM", {}}},
      {"bare composite", Unit(Composite(Prop("Total", DWord(10)), Prop("Current", DWord(3)))), std::nullopt},
      {"typed only as infinite",
       Unit(WithTrait(Composite(Prop("Total", DWord(10)), Prop("Current", DWord(3))), "Is",
                      Str(u"Vum::History::Plain::InfiniteProgress"))),
       std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new context for each case, so the count of calls starts from zero.
    Fixture fixture;
    auto bridge = fixture.MakeBridge();
    bridge->OnProgress(Id(1), *c.unit);
    const auto calls = fixture.context.Progresses();
    if (!c.expected) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].total, c.expected->total);
    EXPECT_EQ(calls[0].current, c.expected->current);
    EXPECT_EQ(calls[0].message, c.expected->message);
    // Checked directly for each forwarded case; the last field of the expected call is not
    // compared.
    EXPECT_TRUE(calls[0].application_data.empty());
  }
}

// The "Is" trait gets the unit past the type check, and only then does Message, a number instead
// of a string, fail to read. A unit without the trait would have been ignored without an error.
TEST(OperationalContextBridge, UnreadableProgressIsThrownAndNotSet) {
  Fixture fixture;
  auto bridge = fixture.MakeBridge();
  const Unit unit(LyxTest::WithTrait(
      LyxTest::Composite(LyxTest::Prop("Total", LyxTest::DWord(10)), LyxTest::Prop("Current", LyxTest::DWord(3)),
                         LyxTest::Prop("Message", LyxTest::DWord(1))),
      "Is", LyxTest::Str(u"Core::Progress")));
  const Common::Error thrown = ExpectThrows<Common::Error>([&] { bridge->OnProgress(Id(1), *unit); });
  EXPECT_THAT(thrown, HasCode(0x01350001u));
  EXPECT_FALSE(thrown.GetText().empty());
  // The location is compared exactly, line included, so a change to what the bridge records there
  // has to be matched here.
  EXPECT_STREQ(thrown.GetLocation().file, kBridgeFile);
  EXPECT_STREQ(thrown.GetLocation().function, "OnProgress");
  EXPECT_EQ(thrown.GetLocation().line, 158u);
  // The thrown error wraps the failure that came from reading the unit, which stays available as
  // its reason.
  EXPECT_THAT(thrown.GetReason(), HasCode(0x01350019u));
  // The counts 3 of 10 were readable, yet no part of the unit is passed on once one property
  // fails.
  EXPECT_TRUE(fixture.context.Progresses().empty());
}

// Covers the whole life of the list of followed activities: double entries, completions, the
// cancel and a late arrival.
TEST(OperationalContextBridge, CancelOfTheContextReachesFollowedActivities) {
  Fixture fixture;
  auto bridge = fixture.MakeBridge();
  EXPECT_TRUE(fixture.context.HasHandler());
  // Followed as 2, 1, 3 on purpose: the messages must come in this order, which a list sorted by
  // id would not give.
  bridge->OnActivity(Record(Id(2)));
  bridge->OnActivity(Record(Id(1)));
  bridge->OnActivity(Record(Id(3)));
  // A second entry for the same activity. The completion below takes out one of them, so activity
  // 3 is still followed and gets a single cancel.
  bridge->OnActivity(Record(Id(3)));
  bridge->OnCompleted(Id(3));  // one of the two entries
  bridge->OnCompleted(Id(4));  // never followed
  EXPECT_TRUE(fixture.processor.Messages().empty());
  // The reason given here is the one kept. Activity 5, followed only after the second cancel,
  // still receives 0xE0000007 and not 0xE0000008.
  EXPECT_TRUE(fixture.context.Cancel(Failure(0xE0000007, u"stopped")));
  EXPECT_THAT(MessageIds(fixture.processor), testing::ElementsAre(2, 1, 3));
  // A second cancel changes nothing; an activity followed later is cancelled at once.
  EXPECT_TRUE(fixture.context.Cancel(Failure(0xE0000008, u"again")));
  bridge->OnActivity(Record(Id(5)));
  EXPECT_THAT(MessageIds(fixture.processor), testing::ElementsAre(2, 1, 3, 5));
  for (const Vum::ControlMessage& message : fixture.processor.Messages()) {
    EXPECT_EQ(message.Kind, 1u);
    EXPECT_EQ(message.Target, Common::Guid());
    ASSERT_NE(message.Payload, nullptr);
    // The reason travels as an error unit in the payload, so it is read back before its code is
    // compared.
    EXPECT_THAT(*Lyx::Util::GetValue<Common::Error>(*message.Payload), HasCode(0xE0000007u));
  }
  // Starts as a failure, so that a success afterwards shows it was overwritten.
  Common::Error woken = Failure(1);
  EXPECT_TRUE(fixture.context.Wake(woken));
  EXPECT_THAT(woken, IsSuccess());
}

// With nothing to cancel, the request is accepted and remembered instead of being lost.
TEST(OperationalContextBridge, CancelBeforeAnyActivityCancelsTheFirstOneAtOnce) {
  Fixture fixture;
  auto bridge = fixture.MakeBridge();
  EXPECT_TRUE(fixture.context.Cancel(Failure(0xE0000007)));
  EXPECT_TRUE(fixture.processor.Messages().empty());
  bridge->OnActivity(Record(Id(9)));
  EXPECT_THAT(MessageIds(fixture.processor), testing::ElementsAre(9));
}

TEST(OperationalContextBridge, EndWithdrawsTheQueryAndRemovesTheHandler) {
  Fixture fixture;
  auto bridge = fixture.MakeBridge();
  EXPECT_EQ(fixture.context.SetHandlerCount(), 1u);
  EXPECT_EQ(fixture.context.EmptySetHandlerCount(), 0u);
  // Destroying the bridge is what ends it; there is no separate call for that.
  bridge.reset();
  // The query is withdrawn even though this bridge never asked a question.
  EXPECT_EQ(fixture.context.CancelQueryCount(), 1u);
  EXPECT_EQ(fixture.context.EmptySetHandlerCount(), 1u);
  EXPECT_FALSE(fixture.context.HasHandler());
  // Once the handler is gone the context reports that the cancel reached nobody.
  EXPECT_FALSE(fixture.context.Cancel(Failure(0xE0000007)));
  EXPECT_TRUE(fixture.processor.Messages().empty());
}

// A bridge whose post office holds activity 5 in State 2, escalated with a question.
class OperationalBridgeEscalation : public ::testing::Test {
 protected:
  // The activity is stored before the bridge is made and before an escalation starts, so the
  // bridge finds it in State 2.
  OperationalBridgeEscalation() {
    stored_ = Activity(2);
    key_ = fixture_.post_office.Put(stored_);
    bridge_ = fixture_.MakeBridge();
  }
  ~OperationalBridgeEscalation() override {
    fixture_.context.AnswerQuery(Common::Error(), 0, {});
    if (running_.valid()) running_.wait();
  }

  static Unit Activity(unsigned int state) {
    return Unit(LyxTest::WithTrait(
        LyxTest::Composite(LyxTest::Prop("ID", LyxTest::Guid(Id(5))), LyxTest::Prop("State", LyxTest::DWord(state))),
        "Is", LyxTest::Str(u"Vum::History::Plain::Activity")));
  }
  // Runs the blocking call on another thread and hands a thrown error back as a value, so that
  // Result can return success and failure alike.
  void Start() {
    running_ = std::async(std::launch::async, [this]() -> Common::Error {
      try {
        bridge_->OnEscalation(Id(5), *issue_);
        return Common::Error();
      } catch (const Common::Error& error) {
        return error;
      }
    });
  }
  // A run that does not end in time yields 0xdead, a code no test expects, so the test fails and
  // does not hang. The value is taken out of the future, so call this once for each Start.
  Common::Error Result() {
    if (running_.wait_for(kPatience) != std::future_status::ready) return Common::Error(0xdead, COMMON_ERROR_LOCATION());
    return running_.get();
  }
  // Sends only the difference from the last known state, then remembers the new unit, so that a
  // further change is again computed against what the post office holds.
  void SetState(unsigned int state) {
    const Unit next = Activity(state);
    fixture_.post_office.Change(key_, Unit(Lyx::Util::Diff(*stored_, *next, LyxTest::Factory())));
    stored_ = next;
  }

  Fixture fixture_;
  std::unique_ptr<Vum::OperationalContextBridge> bridge_;
  // Carries the "StringMap" trait with a nil value, the same form in which an answer is sent back.
  const Unit issue_ = Unit(LyxTest::WithTrait(LyxTest::Composite(LyxTest::Prop("Question", LyxTest::Str(u"retry?"))),
                                              "StringMap", LyxTest::Nil()));
  Unit stored_;
  // Names the stored activity in the post office for later changes.
  uint64_t key_ = 0;
  std::future<Common::Error> running_;
};

TEST_F(OperationalBridgeEscalation, TheIssueIsQueriedAsAStringMap) {
  Start();
  ASSERT_TRUE(fixture_.context.WaitForQuery(1, kPatience));
  // The expected map comes from the production conversion. The literal check of "Question" below
  // guards against both sides being wrong in the same way.
  Vum::StringMap expected;
  Vum::UnitToStringMap(*issue_, expected);
  const auto requests = fixture_.context.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], expected);
  EXPECT_EQ(requests[0].at("Question"), u"retry?");
  // The escalation stays open until it is answered; without this, Result would run into its time
  // limit.
  fixture_.context.AnswerQuery(Common::Error(), 0, {{"Answer", u"yes"}});
  EXPECT_THAT(Result(), IsSuccess());
}

// Codes 0 and 2 send the answer on as a message of kind 0. Code 1 sends kind 1 and drops the
// answer's values, though the same values are given in all three cases.
TEST_F(OperationalBridgeEscalation, AnswerCodesChooseTheMessage) {
  struct Case {
    uint32_t code;
    uint32_t kind;
    bool with_payload;
  };
  const Case kCases[] = {{0, 0, true}, {2, 0, true}, {1, 1, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    Fixture fixture;
    fixture.post_office.Put(Activity(2));
    auto bridge = fixture.MakeBridge();
    // The answer is in place before the question is asked, so OnEscalation can run on the test's
    // own thread without blocking it.
    fixture.context.AnswerQuery(Common::Error(), c.code, {{"Answer", u"yes"}, {"Count", u"3"}});
    bridge->OnEscalation(Id(5), *issue_);
    const std::vector<Vum::ControlMessage> messages = fixture.processor.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].ActivityId, Id(5));
    EXPECT_EQ(messages[0].Kind, c.kind);
    if (!c.with_payload) {
      EXPECT_EQ(messages[0].Payload, nullptr);
      continue;
    }
    ASSERT_NE(messages[0].Payload, nullptr);
    // The values stay strings: "3" is expected as text and not as a number.
    const Unit expected(LyxTest::WithTrait(LyxTest::Composite(LyxTest::Prop("Answer", LyxTest::Str(u"yes")),
                                                              LyxTest::Prop("Count", LyxTest::Str(u"3"))),
                                           "StringMap", LyxTest::Nil()));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*messages[0].Payload, *expected));
  }
}

TEST_F(OperationalBridgeEscalation, AFailedQueryFailsTheEscalation) {
  // Set before the start, so the query fails at once and no answer is needed.
  fixture_.context.SetQueryFailure(Failure(0xE0000031, u"no operator"));
  Start();
  const Common::Error result = Result();
  // Three layers are checked from the outside in: the failed escalation, the failed call inside
  // Execute, and the context's own error as the innermost reason.
  EXPECT_THAT(result, HasCode(0x01350033u));
  const Common::Error execute = result.GetReason();
  EXPECT_THAT(execute, HasCode(0x01350001u));
  EXPECT_STREQ(execute.GetLocation().file, kBridgeFile);
  EXPECT_STREQ(execute.GetLocation().function, "Execute");
  EXPECT_EQ(execute.GetLocation().line, 59u);
  EXPECT_THAT(execute.GetReason(), HasCode(0xE0000031u));
  EXPECT_TRUE(fixture_.processor.Messages().empty());
}

TEST_F(OperationalBridgeEscalation, LeavingTheEscalatedStateWithdrawsTheQuery) {
  Start();
  ASSERT_TRUE(fixture_.context.WaitForQuery(1, kPatience));
  // Taken before the change, so the time measured below can only be longer than the real hold,
  // never shorter.
  const auto left = std::chrono::steady_clock::now();
  SetState(1);
  ASSERT_TRUE(fixture_.context.WaitForCancelQuery(1, kPatience));
  // The question stays with the caller about a second after the activity left.
  EXPECT_GE(std::chrono::steady_clock::now() - left, std::chrono::milliseconds(900));
  // A withdrawn question is a normal end: no error and no message to the activity.
  EXPECT_THAT(Result(), IsSuccess());
  EXPECT_TRUE(fixture_.processor.Messages().empty());
}

}  // namespace
