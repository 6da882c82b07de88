// The operational-context replica: followed activities through the bridge to the context the
// host's library hands out, or through a null listener when there is none.
#include "enterprise/common/vum/replica/operational_context_replica.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "enterprise/core/workers/progresses/progress_common.h"
#include "platform/host_services_control.h"
#include "platform/message_processor_standin.h"
#include "platform/operational_context_standin.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/vum/replica/client_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using PlatformStandin::OperationalContextStandin;
using ReplicaTest::Factory;
using ReplicaTest::Failure;
using ReplicaTest::Id;
using ReplicaTest::NotifyCompletion;
using ReplicaTest::Record;
using ReplicaTest::ScriptedClient;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

// Installs the test's context as the process's for the fixture's life.
struct Fixture {
  explicit Fixture(bool with_context = true) {
    PlatformStandin::SetOperationalContext(&context);
    PlatformStandin::SetOperationalContextPresent(with_context);
  }
  // Both settings belong to the process. Presence goes back to true for the tests that follow, and
  // the pointer is cleared because the context is about to be destroyed.
  ~Fixture() {
    PlatformStandin::SetOperationalContextPresent(true);
    PlatformStandin::SetOperationalContext(nullptr);
  }

  // The replica lives only inside this call, so whatever its destruction does to the context is
  // visible once Run has returned.
  Common::Error Run(std::shared_ptr<ScriptedClient> client, uint32_t first, uint32_t last) {
    Vum::ReplicaParameters parameters;
    parameters.client = std::move(client);
    parameters.first = first;
    parameters.last = last;
    parameters.total = 100;
    Vum::OperationalContextReplica replica(COMMON_LINE_TAG(), parameters, post_office, Factory(), &processor);
    // The value given here arrives at the client as its flags, where a test can read it back.
    return replica.Execute(7);
  }

  OperationalContextStandin context;
  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::MessageProcessorStandin processor;
};

// Takes the current count first and the total second, and returns a unit the caller owns and can
// still alter.
std::unique_ptr<Lyx::Construction::Unit> WrittenProgress(uint32_t current, uint32_t total) {
  Core::Progress progress;
  progress.SetTotal(total);
  progress.SetCurrent(current);
  return Vum::MakeActivityProgressUnit(progress).Copy(Factory());
}

TEST(OperationalContextReplica, ProgressReachesTheContextScaledIntoTheRange) {
  Fixture fixture;
  // The script plays the activity: the replica runs it when it starts to listen, and the
  // completion at its end lets Execute return.
  auto client = std::make_shared<ScriptedClient>(Id(1), [](const std::shared_ptr<Runtime::ActivityListener>& l) {
    l->OnActivity(Record(Id(1)));
    l->OnProgress(Id(1), *WrittenProgress(40, 100));
    l->OnProgress(Id(1), *ReplicaTest::Progress(50, 100));  // not typed: ignored
    NotifyCompletion(*l, Id(1));
  });
  EXPECT_THAT(fixture.Run(client, 20, 65), IsSuccess());
  // A single entry also shows that the client was listened to just once.
  EXPECT_THAT(client->Flags(), testing::ElementsAre(7u));
  const auto calls = fixture.context.Progresses();
  // One call from two reports: the typed 40 of 100 becomes 20 + 45 * 40 / 100 = 38 in the range 20
  // to 65.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].total, 100u);
  EXPECT_EQ(calls[0].current, 38u);
  // The bridge is gone with the replica: no handler, a withdrawn query.
  EXPECT_FALSE(fixture.context.HasHandler());
  EXPECT_EQ(fixture.context.CancelQueryCount(), 1u);
}

// The bridge refuses a progress unit it cannot read; the replica traces that at level 1 and
// goes on, so later progress still reaches the context.
TEST(OperationalContextReplica, UnreadableProgressIsTracedAndTheRunGoesOn) {
  Fixture fixture;
  // Has to exist before the run to record what is traced during it.
  TestSupport::TraceRecorder traces;
  auto client = std::make_shared<ScriptedClient>(Id(1), [](const std::shared_ptr<Runtime::ActivityListener>& l) {
    std::unique_ptr<Lyx::Construction::Unit> bad = WrittenProgress(10, 100);
    // The unit is a properly typed progress until Message becomes a number, so it reaches the
    // bridge's reading step and fails there.
    Lyx::Util::AddProperty(*bad, "Message", Factory().CreateDWord(1), Factory());
    l->OnProgress(Id(1), *bad);
    l->OnProgress(Id(1), *WrittenProgress(100, 100));
    NotifyCompletion(*l, Id(1));
  });
  EXPECT_THAT(fixture.Run(client, 0, 100), IsSuccess());
  const auto calls = fixture.context.Progresses();
  ASSERT_EQ(calls.size(), 1u);
  // The value comes from the second report; the 10 of the unreadable one was never set.
  EXPECT_EQ(calls[0].current, 100u);
  bool traced = false;
  for (const TestSupport::TracedError& traced_error : traces.Errors()) {
    // Other errors may be traced in the same run and are passed over; the flag afterwards makes
    // sure that the wanted one did appear.
    if (traced_error.error.GetCode() != 0x01350001u) continue;
    traced = true;
    EXPECT_EQ(traced_error.level, 1u);
    EXPECT_STREQ(traced_error.error.GetLocation().function, "OnProgress");
    // The same pair of codes the bridge gives when called directly, so the trace shows its error
    // unchanged.
    EXPECT_THAT(traced_error.error.GetReason(), HasCode(0x01350019u));
  }
  EXPECT_TRUE(traced);
}

TEST(OperationalContextReplica, ContextCancelReachesTheFollowedActivity) {
  Fixture fixture;
  // Kept outside the script so that the hook can complete the activity once the cancel gets there.
  std::shared_ptr<Runtime::ActivityListener> listener;
  auto client = std::make_shared<ScriptedClient>(Id(1), [&](const std::shared_ptr<Runtime::ActivityListener>& l) {
    // Stored before the record is handed over: a cancel already pending is sent as soon as the
    // activity is followed, and the hook then needs the listener.
    listener = l;
    l->OnActivity(Record(Id(1)));
  });
  // Stands in for an activity that obeys: a cancel message makes it complete with an error. The
  // script itself never completes, so only the cancel can end this run.
  fixture.processor.SetCancelHook([&](const Vum::ControlMessage& message) {
    NotifyCompletion(*listener, message.ActivityId, ReplicaTest::Chain(0xE0000088, 0xF90002));
  });
  // Cancels as soon as the bridge's handler is in the context; before or after the record is
  // followed, the activity gets one cancel.
  std::atomic<bool> done{false};
  std::thread canceller([&] {
    // Cancel returns false until a handler is in place, so the loop keeps trying. The flag stops
    // it if the run ends without a cancel having been accepted.
    while (!done.load() && !fixture.context.Cancel(Failure(0xE0000077, u"operator"))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const Common::Error outcome = fixture.Run(client, 0, 100);
  // Set before the join, or a cancel that is never accepted would keep the thread and the test
  // going.
  done.store(true);
  canceller.join();
  // The outcome is what the activity completed with, not the operator's 0xE0000077.
  EXPECT_THAT(outcome, HasCode(0xE0000088u));
  const std::vector<Vum::ControlMessage> messages = fixture.processor.Messages();
  // Exactly one, although the cancel and the record may meet in either order.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].ActivityId, Id(1));
  EXPECT_EQ(messages[0].Kind, 1u);
}

TEST(OperationalContextReplica, WithoutAContextTheOutcomeIsStillReturned) {
  Fixture fixture(false);
  auto client = std::make_shared<ScriptedClient>(Id(1), [](const std::shared_ptr<Runtime::ActivityListener>& l) {
    l->OnActivity(Record(Id(1)));
    l->OnProgress(Id(1), *WrittenProgress(40, 100));
    NotifyCompletion(*l, Id(1), Failure(0xE0000042));
  });
  // The failure of the completion comes back as it would with a context; only the reporting falls
  // away.
  EXPECT_THAT(fixture.Run(client, 0, 100), HasCode(0xE0000042u));
  EXPECT_TRUE(fixture.context.Progresses().empty());
  // The bridge sets a handler when it is made, so a count of zero shows that none was made for
  // this context.
  EXPECT_EQ(fixture.context.SetHandlerCount(), 0u);
}

}  // namespace
