/*
 * Checks how CancelLogic turns one cancel into control messages for the followed activities.
 * Follow and Unfollow keep an ordered list of ids, and Cancel sends a message for each entry, with
 * the reason as payload. From then on the first reason stays in force: a later Follow sends its
 * message at once, and a second Cancel has no effect. The table covers the sequential rules, and
 * the concurrency test checks that they also hold when follows and cancels race.
 */
#include "enterprise/common/vum/replica/cancel_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/vum/replica/guid_order.h"
#include "platform/message_processor_standin.h"
#include "tests/enterprise/common/vum/replica/client_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using ReplicaTest::Failure;
using ReplicaTest::Id;
using TestSupport::HasCode;
using TestSupport::TextIs;

// The reason a cancel message carries.
Common::Error PayloadError(const Vum::ControlMessage& message) {
  // The marker code makes a missing payload fail the caller's comparison instead of dereferencing
  // null.
  if (message.Payload == nullptr) return Failure(0xEEEEEEEE, u"no payload");
  return *Lyx::Util::GetValue<Common::Error>(*message.Payload);
}

// One step on a logic: Follow, Unfollow, or Cancel with the reason whose code is `value`.
struct Step {
  char operation;  // 'F', 'U', 'C'
  uint32_t value;  // the id's number, or the reason's code
};
struct SentMessage {
  uint8_t id;
  uint32_t reason;
};
// Steps are applied in order to a fresh logic; sent lists the expected messages in sending order.
struct FollowCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<SentMessage> sent;
};

TEST(CancelLogic, SendsOneCancelPerFollowedIdWithTheFirstReason) {
  // The list keeps duplicates. Following 1, 2, 1 and cancelling sends 1, 2, 1; with an Unfollow(1)
  // before the cancel only the front entry goes, which leaves 2, 1. In the second-cancel case id 2
  // is followed after both cancels and still gets 0xE1, the first reason.
  const FollowCase cases[] = {
      {"cancel before any record", {{'C', 0xE1}}, {}},
      {"a record after the cancel", {{'C', 0xE1}, {'F', 1}}, {{1, 0xE1}}},
      {"two ids in follow order", {{'F', 2}, {'F', 1}, {'C', 0xE1}}, {{2, 0xE1}, {1, 0xE1}}},
      {"an id followed twice", {{'F', 1}, {'F', 2}, {'F', 1}, {'C', 0xE1}}, {{1, 0xE1}, {2, 0xE1}, {1, 0xE1}}},
      {"a second cancel is ignored",
       {{'F', 1}, {'C', 0xE1}, {'C', 0xE2}, {'F', 2}},
       {{1, 0xE1}, {2, 0xE1}}},
      {"a completed id", {{'F', 1}, {'F', 2}, {'U', 1}, {'C', 0xE1}}, {{2, 0xE1}}},
      {"a completion never followed", {{'F', 1}, {'U', 3}, {'C', 0xE1}}, {{1, 0xE1}}},
      {"only the first equal entry goes", {{'F', 1}, {'F', 2}, {'F', 1}, {'U', 1}, {'C', 0xE1}}, {{2, 0xE1}, {1, 0xE1}}},
      {"unfollow after the cancel changes nothing", {{'F', 1}, {'C', 0xE1}, {'U', 1}, {'F', 1}}, {{1, 0xE1}, {1, 0xE1}}},
  };
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformStandin::MessageProcessorStandin processor;
    Vum::CancelLogic logic(&processor);
    for (const Step& step : c.steps) {
      if (step.operation == 'F') logic.Follow(Id(static_cast<uint8_t>(step.value)));
      if (step.operation == 'U') logic.Unfollow(Id(static_cast<uint8_t>(step.value)));
      if (step.operation == 'C') logic.Cancel(Failure(step.value));
    }
    const std::vector<Vum::ControlMessage> messages = processor.Messages();
    // Must stop here on a mismatch, because the loop indexes c.sent by message position.
    ASSERT_EQ(messages.size(), c.sent.size());
    for (size_t i = 0; i < messages.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(messages[i].ActivityId, Id(c.sent[i].id));
      EXPECT_EQ(messages[i].Kind, 1u);
      EXPECT_EQ(messages[i].Target, Common::Guid());
      EXPECT_THAT(PayloadError(messages[i]), HasCode(c.sent[i].reason));
    }
  }
}

// The text and the nested reason must survive the trip into the payload, not just the code.
TEST(CancelLogic, PayloadIsTheWholeReason) {
  PlatformStandin::MessageProcessorStandin processor;
  Vum::CancelLogic logic(&processor);
  logic.Follow(Id(1));
  Common::Error reason = Failure(0xE0000001, u"operator");
  reason.SetReason(Failure(0xF90002, u"cancelled"));
  logic.Cancel(reason);
  ASSERT_EQ(processor.Messages().size(), 1u);
  const Common::Error sent = PayloadError(processor.Messages()[0]);
  EXPECT_THAT(sent, TextIs("operator"));
  EXPECT_THAT(sent.GetReason(), HasCode(0xF90002u));
}

TEST(CancelLogic, RefusedSendIsTracedAtLevelThreeAndNotRetried) {
  TestSupport::TraceRecorder traces;
  PlatformStandin::MessageProcessorStandin processor;
  processor.SetSendError(Failure(0xE0000066));
  Vum::CancelLogic logic(&processor);
  logic.Follow(Id(1));
  logic.Follow(Id(2));
  logic.Cancel(Failure(0xE1));
  EXPECT_EQ(processor.Messages().size(), 2u);
  int refusals = 0;
  for (const TestSupport::TracedError& traced : traces.Errors()) {
    // Traces with other codes are skipped, so only the refusals are counted and checked for their
    // level.
    if (traced.error.GetCode() != 0xE0000066) continue;
    ++refusals;
    EXPECT_EQ(traced.level, 3u);
  }
  EXPECT_EQ(refusals, 2);
}

// Follows racing two cancels: each id gets exactly one message, all with the winner's reason.
TEST(CancelLogicConcurrency, RacingCancelsSendOneMessagePerId) {
  constexpr uint8_t kIds = 40;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Bounded by 300 rounds or 2 seconds, whichever ends first.
  for (int round = 0; round < 300 && std::chrono::steady_clock::now() < deadline; ++round) {
    PlatformStandin::MessageProcessorStandin processor;
    Vum::CancelLogic logic(&processor);
    std::thread follower([&] {
      for (uint8_t n = 1; n <= kIds; ++n) logic.Follow(Id(n));
    });
    std::thread first([&] {
      // The two delays wrap at different lengths, so the cancels change places between rounds: in
      // round 35 this one waits 35 microseconds and the other 5. The lambdas may read round by
      // reference because the threads are joined before it changes.
      std::this_thread::sleep_for(std::chrono::microseconds(round % 40));
      logic.Cancel(Failure(0xE1));
    });
    std::thread second([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(round % 30));
      logic.Cancel(Failure(0xE2));
    });
    follower.join();
    first.join();
    second.join();
    const std::vector<Vum::ControlMessage> messages = processor.Messages();
    // An id followed before the winning cancel gets its message from Cancel, a later one from
    // Follow, so the total is 40 wherever the cancel lands.
    ASSERT_EQ(messages.size(), kIds);
    std::map<Common::Guid, int, Vum::GuidLess> per_id;
    for (const Vum::ControlMessage& message : messages) {
      ++per_id[message.ActivityId];
      // Which cancel wins is open; the messages only have to agree with the first one.
      EXPECT_EQ(PayloadError(message).GetCode(), PayloadError(messages[0]).GetCode());
    }
    // 40 messages over 40 distinct ids leave exactly one for each.
    EXPECT_EQ(per_id.size(), kIds);
    if (HasFailure()) break;
  }
}

}  // namespace
