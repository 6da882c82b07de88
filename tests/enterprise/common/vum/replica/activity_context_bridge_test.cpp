#include "enterprise/common/vum/replica/activity_context_bridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/vum/replica/escalation_decision.h"
#include "platform/activity_context_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/common/vum/replica/client_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using PlatformStandin::ActivityContextStandin;
using ReplicaTest::Factory;
using ReplicaTest::Failure;
using ReplicaTest::Id;
using ReplicaTest::Record;
using TestSupport::HasCode;
using UnitKind = PlatformStandin::ActivityContextStandin::UnitKind;

struct Fixture {
  Fixture() { context.SetServices(&services); }

  PlatformStandin::ServiceProviderStandin services;
  ActivityContextStandin context;
  PlatformStandin::MessageProcessorStandin processor;
};

std::vector<uint8_t> MessageIds(const PlatformStandin::MessageProcessorStandin& processor) {
  std::vector<uint8_t> ids;
  for (const Vum::ControlMessage& message : processor.Messages()) {
    ids.push_back(message.ActivityId.Bytes()[15]);
  }
  return ids;
}

TEST(ActivityContextBridge, SetsProgressBottleneckAndResultAndNothingElse) {
  Fixture fixture;
  Vum::ActivityContextBridge bridge(COMMON_LINE_TAG(), fixture.context, &fixture.processor);
  const auto progress = ReplicaTest::Progress(3, 9);
  const auto bottleneck = Factory().CreateString(u"disk");
  const auto result = Factory().CreateString(u"done");
  const auto other = Factory().CreateString(u"other");
  bridge.OnStarted(Id(1));
  bridge.OnProgress(Id(1), *progress);
  bridge.OnCompletionResult(Id(1), *other);
  bridge.OnBottleneck(Id(1), *bottleneck);
  bridge.OnEscalationSolution(Id(1), *other);
  bridge.OnError(Failure(0xE0000001));
  bridge.OnResult(Id(1), *result);
  bridge.OnDeleted(Id(1));
  const std::vector<ActivityContextStandin::Received> units = fixture.context.Units();
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].kind, UnitKind::kProgress);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*units[0].unit, *progress));
  EXPECT_EQ(units[1].kind, UnitKind::kBottleneck);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*units[1].unit, *bottleneck));
  EXPECT_EQ(units[2].kind, UnitKind::kResult);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*units[2].unit, *result));
  EXPECT_TRUE(fixture.processor.Messages().empty());
}

TEST(ActivityContextBridge, CancelOfTheContextReachesFollowedActivities) {
  Fixture fixture;
  {
    Vum::ActivityContextBridge bridge(COMMON_LINE_TAG(), fixture.context, &fixture.processor);
    EXPECT_EQ(fixture.context.HandlerCount(), 1u);
    bridge.OnActivity(Record(Id(2)));
    bridge.OnActivity(Record(Id(1)));
    bridge.OnActivity(Record(Id(3)));
    bridge.OnCompleted(Id(3));
    bridge.OnCompleted(Id(4));
    EXPECT_TRUE(fixture.processor.Messages().empty());
    EXPECT_TRUE(fixture.context.Cancel(u"operator", Failure(0xE0000007, u"stopped by operator")));
    EXPECT_THAT(MessageIds(fixture.processor), testing::ElementsAre(2, 1));
    bridge.OnActivity(Record(Id(5)));
    EXPECT_THAT(MessageIds(fixture.processor), testing::ElementsAre(2, 1, 5));
    for (const Vum::ControlMessage& message : fixture.processor.Messages()) {
      EXPECT_EQ(message.Kind, 1u);
      ASSERT_NE(message.Payload, nullptr);
      EXPECT_THAT(*Lyx::Util::GetValue<Common::Error>(*message.Payload), HasCode(0xE0000007u));
    }
  }
  EXPECT_EQ(fixture.context.HandlerCount(), 0u);
  EXPECT_EQ(fixture.context.PopCount(), 1u);
}

TEST(ActivityContextBridge, RefusedPushStillRelaysButNeverCancels) {
  Fixture fixture;
  fixture.context.SetPushError(Failure(0xE0000008));
  fixture.context.SetPopError(Failure(0xE0000009));
  {
    Vum::ActivityContextBridge bridge(COMMON_LINE_TAG(), fixture.context, &fixture.processor);
    bridge.OnActivity(Record(Id(1)));
    (void)fixture.context.Cancel(u"operator", Failure(0xE0000007));
    bridge.OnActivity(Record(Id(2)));
    bridge.OnProgress(Id(1), *ReplicaTest::Progress(1, 2));
    bridge.OnResult(Id(1), *Factory().CreateString(u"done"));
  }
  EXPECT_EQ(fixture.context.Units().size(), 2u);
  EXPECT_TRUE(fixture.processor.Messages().empty());
}

// Counts its cancels.
class CountingHandler final : public Vum::CancelHandler {
 public:
  Common::Error Cancel(const Common::Error&) override {
    ++cancels;
    return Common::Error();
  }
  int cancels = 0;
};

TEST(ActivityContextBridge, RefusedPushLeavesTheCallersHandlerInPlace) {
  Fixture fixture;
  CountingHandler callers;
  ASSERT_TRUE(fixture.context.PushCancelHandler(callers).IsSuccess());
  fixture.context.SetPushError(Failure(0xE0000008));
  {
    Vum::ActivityContextBridge bridge(COMMON_LINE_TAG(), fixture.context, &fixture.processor);
    fixture.context.SetPushError(Common::Error());
  }
  EXPECT_EQ(fixture.context.PopCount(), 0u);
  EXPECT_EQ(fixture.context.HandlerCount(), 1u);
  EXPECT_TRUE(fixture.context.Cancel(u"operator", Failure(0xE0000007)));
  EXPECT_EQ(callers.cancels, 1);
  EXPECT_TRUE(fixture.context.PopCancelHandler().IsSuccess());
}

// A bridge whose context's services hold a post office with one stored activity in State 2.
struct EscalationFixture {
  EscalationFixture() {
    post_office.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
    component.Offer<Zud::PostOffice>(&post_office);
    services.Register(272, &component);
    context.SetServices(&services);
    std::unique_ptr<Lyx::Construction::Unit> activity = Factory().CreateComposite();
    Lyx::Util::AddProperty(*activity, "ID", Factory().CreateGuid(Id(5)), Factory());
    Lyx::Util::AddProperty(*activity, "State", Factory().CreateDWord(2), Factory());
    Lyx::Util::AddTrait(*activity, "Is", Factory().CreateString(u"Vum::History::Plain::Activity"), Factory());
    post_office.Put(std::shared_ptr<const Lyx::View::Unit>(std::move(activity)));
    std::unique_ptr<Lyx::Construction::Unit> question = Factory().CreateComposite();
    Lyx::Util::AddProperty(*question, "Question", Factory().CreateString(u"retry?"), Factory());
    issue = std::move(question);
  }

  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::ComponentStandin component;
  PlatformStandin::ServiceProviderStandin services;
  ActivityContextStandin context;
  PlatformStandin::MessageProcessorStandin processor;
  std::shared_ptr<const Lyx::View::Unit> issue;
};

TEST(ActivityContextBridge, EscalationAnsweredWithASolutionSendsACopyOfIt) {
  EscalationFixture fixture;
  Vum::ActivityContextBridge bridge(COMMON_LINE_TAG(), fixture.context, &fixture.processor);
  const std::shared_ptr<const Lyx::View::Unit> solution = Factory().CreateString(u"retry");
  fixture.context.AnswerEscalation(Common::Error(), Vum::EscalationDecision{Vum::kDecisionSolve, solution});
  bridge.OnEscalation(Id(5), *fixture.issue);
  ASSERT_TRUE(fixture.context.WaitForEscalation(1, std::chrono::milliseconds(0)));
  const auto issues = fixture.context.EscalatedIssues();
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*issues[0], *fixture.issue));
  const std::vector<Vum::ControlMessage> messages = fixture.processor.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].ActivityId, Id(5));
  EXPECT_EQ(messages[0].Kind, 0u);
  EXPECT_EQ(messages[0].Target, Common::Guid());
  ASSERT_NE(messages[0].Payload, nullptr);
  EXPECT_NE(messages[0].Payload.get(), solution.get());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*messages[0].Payload, *solution));
  EXPECT_EQ(fixture.context.CancelEscalationCount(), 0u);
  fixture.post_office.WaitIdle();
  EXPECT_EQ(fixture.post_office.LiveSubscriptions(), 0u);
}

TEST(ActivityContextBridge, EscalationAnsweredWithAFailureIsThrown) {
  EscalationFixture fixture;
  Vum::ActivityContextBridge bridge(COMMON_LINE_TAG(), fixture.context, &fixture.processor);
  fixture.context.AnswerEscalation(Failure(0xE0000061, u"operator refused"), Vum::EscalationDecision{});
  const Common::Error thrown =
      TestSupport::ExpectThrows<Common::Error>([&] { bridge.OnEscalation(Id(5), *fixture.issue); });
  EXPECT_THAT(thrown, HasCode(0x01350033u));
  EXPECT_THAT(thrown.GetReason(), HasCode(0xE0000061u));
  EXPECT_THAT(thrown.GetReason(), TestSupport::TextIs("operator refused"));
  EXPECT_TRUE(fixture.processor.Messages().empty());
}

TEST(ActivityContextBridge, EscalationWithoutPostOfficeThrowsTheMissingService) {
  Fixture fixture;
  Vum::ActivityContextBridge bridge(COMMON_LINE_TAG(), fixture.context, &fixture.processor);
  const auto issue = Factory().CreateString(u"retry?");
  const Common::Error thrown = TestSupport::ExpectThrows<Common::Error>([&] { bridge.OnEscalation(Id(5), *issue); });
  EXPECT_THAT(thrown, HasCode(0x17e000bu));
  EXPECT_FALSE(fixture.context.WaitForEscalation(1, std::chrono::milliseconds(0)));
  EXPECT_TRUE(fixture.processor.Messages().empty());
}

}  // namespace
