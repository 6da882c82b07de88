#include "enterprise/common/vum/replica/activity_context_bridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/vum/replica/escalation_decision.h"
#include "platform/activity_context_standin.h"
#include "platform/message_processor_standin.h"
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

}  // namespace
