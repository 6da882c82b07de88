// The bridge under races: host cancels against followed records and completions, and the
// withdrawal of a question against its answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/vum/replica/operational_context_bridge.h"
#include "platform/message_processor_standin.h"
#include "platform/operational_context_standin.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/vum/replica/client_test_support.h"

namespace {

using ReplicaTest::Failure;
using ReplicaTest::Id;
using ReplicaTest::Record;
using Unit = std::shared_ptr<const Lyx::View::Unit>;

// Upper bound for a wait, so a stuck escalation fails the test instead of hanging it. It has to
// stay well above the answer delay below, which can reach 1299 ms.
constexpr std::chrono::seconds kPatience(30);

std::unique_ptr<Vum::OperationalContextBridge> MakeBridge(PlatformStandin::OperationalContextStandin& context,
                                                          PlatformStandin::PostOfficeStandin& post_office,
                                                          PlatformStandin::MessageProcessorStandin& processor) {
  return std::make_unique<Vum::OperationalContextBridge>(COMMON_LINE_TAG(), &context, &LyxTest::Factory(), &post_office,
                                                         &processor);
}

// Activities 1..kCount are followed; each even one completes right after. A cancel from another
// thread lands anywhere: every odd activity gets exactly one cancel, an even one at most one.
TEST(BridgeConcurrency, HostCancelRacingRecordsAndCompletions) {
  constexpr uint8_t kCount = 40;
  // A fixed seed repeats the same cancel points on each run; only the interleaving of the threads
  // varies.
  std::mt19937 random(7);
  for (int round = 0; round < 30; ++round) {
    PlatformStandin::OperationalContextStandin context;
    PlatformStandin::PostOfficeStandin post_office;
    PlatformStandin::MessageProcessorStandin processor;
    auto bridge = MakeBridge(context, post_office, processor);
    // Ranges over 0..40: with 0 the cancel may come before the first record, with 40 it comes
    // after the last completion.
    const int cancel_after = static_cast<int>(random() % (kCount + 1));
    // Counts activities whose whole step is over, record and, for even ones, completion.
    std::atomic<int> followed{0};
    std::thread canceller([&] {
      while (followed.load() < cancel_after) std::this_thread::yield();
      (void)context.Cancel(Failure(0xE0000077));
    });
    // With cancel_after 10, activities 2, 4, 6, 8 and 10 have completed before the cancel and get
    // none. The odd ones up to 9 are still followed and are cancelled by it, and whatever is
    // followed afterwards is cancelled as it arrives.
    for (uint8_t n = 1; n <= kCount; ++n) {
      bridge->OnActivity(Record(Id(n)));
      if (n % 2 == 0) bridge->OnCompleted(Id(n));
      followed.fetch_add(1);
    }
    // Only after the join is the cancel sure to have run to its end, so the messages are read
    // after it.
    canceller.join();
    std::map<uint8_t, int> cancels;
    for (const Vum::ControlMessage& message : processor.Messages()) {
      EXPECT_EQ(message.Kind, 1u);
      // Id(n) carries n in its last byte, which turns the message back into the activity's number.
      ++cancels[message.ActivityId.Bytes()[15]];
    }
    // Indexing the map creates a zero for an activity without a message, so a lost cancel shows up
    // as 0 rather than being passed over.
    for (uint8_t n = 1; n <= kCount; ++n) {
      if (n % 2 == 1) {
        EXPECT_EQ(cancels[n], 1) << "activity " << int(n) << ", round " << round;
      } else {
        EXPECT_LE(cancels[n], 1) << "activity " << int(n) << ", round " << round;
      }
    }
    // The context outlives the bridge here, which lets the test see that the bridge took its
    // handler out again.
    bridge.reset();
    EXPECT_FALSE(context.HasHandler());
  }
}

// The activity leaves the escalated state while the answer comes: either the answer is sent or
// the question is withdrawn and nothing is sent; the escalation always ends.
TEST(BridgeConcurrency, WithdrawalRacingTheAnswer) {
  std::mt19937 random(11);
  // Few rounds, because a single one can last more than a second.
  for (int round = 0; round < 3; ++round) {
    PlatformStandin::OperationalContextStandin context;
    PlatformStandin::PostOfficeStandin post_office;
    PlatformStandin::MessageProcessorStandin processor;
    post_office.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
    post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Unit(Lyx::Util::Merge(object, change, LyxTest::Factory()));
    });
    // Builds a new unit on each call, differing only in State, so the diff of two of them is just
    // the change of State.
    auto activity = [](unsigned int state) {
      return Unit(LyxTest::WithTrait(
          LyxTest::Composite(LyxTest::Prop("ID", LyxTest::Guid(Id(5))), LyxTest::Prop("State", LyxTest::DWord(state))),
          "Is", LyxTest::Str(u"Vum::History::Plain::Activity")));
    };
    const Unit escalated = activity(2);
    const uint64_t key = post_office.Put(escalated);
    auto bridge = MakeBridge(context, post_office, processor);
    const Unit issue(LyxTest::Composite(LyxTest::Prop("Question", LyxTest::Str(u"retry?"))));
    // OnEscalation blocks until the question is settled, so it runs on a thread of its own. An
    // error counts as an end too: the test asks only that the call returns and what was sent.
    auto running = std::async(std::launch::async, [&] {
      try {
        bridge->OnEscalation(Id(5), *issue);
      } catch (const Common::Error&) {
      }
    });
    // Without this wait the state could change before there is a question to withdraw, and there
    // would be no race.
    ASSERT_TRUE(context.WaitForQuery(1, kPatience));
    // Delays of 0..1299 ms lie on both sides of the second or so for which a question outlives the
    // escalated state. An answer at 300 ms should still be sent, one at 1250 ms will mostly come
    // too late.
    const auto delay = std::chrono::milliseconds(random() % 1300);
    std::thread answerer([&] {
      std::this_thread::sleep_for(delay);
      context.AnswerQuery(Common::Error(), 0, {{"Answer", u"yes"}});
    });
    post_office.Change(key, Unit(Lyx::Util::Diff(*escalated, *activity(1), LyxTest::Factory())));
    ASSERT_EQ(running.wait_for(kPatience), std::future_status::ready);
    answerer.join();
    const std::vector<Vum::ControlMessage> messages = processor.Messages();
    // No message means the question was withdrawn first. Two would mean that one question was
    // settled twice.
    ASSERT_LE(messages.size(), 1u);
    if (!messages.empty()) {
      EXPECT_EQ(messages[0].Kind, 0u);
    }
    post_office.WaitIdle();
  }
}

}  // namespace
