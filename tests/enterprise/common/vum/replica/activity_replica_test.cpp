#include "enterprise/common/vum/replica/activity_replica.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/activity_context_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/common/vum/replica/client_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using PlatformStandin::ActivityContextStandin;
using ReplicaTest::Dword;
using ReplicaTest::Factory;
using ReplicaTest::Failure;
using ReplicaTest::Id;
using ReplicaTest::NotifyCompletion;
using ReplicaTest::Record;
using ReplicaTest::ScriptedClient;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using UnitKind = PlatformStandin::ActivityContextStandin::UnitKind;

struct Fixture {
  explicit Fixture(bool with_processor = true, bool with_post_office = true) {
    processor_component.Offer<Vum::MessageProcessor>(&processor);
    post_office_component.Offer<Zud::PostOffice>(&post_office);
    // With a flag false the id stays unregistered, which is how the missing-service cases are set
    // up.
    if (with_processor) services.Register(304, &processor_component);
    if (with_post_office) services.Register(272, &post_office_component);
    context.SetServices(&services);
  }

  // The child owns the slice first..last of the caller's total of 100, by default 20..60.
  Vum::ReplicaParameters Parameters(std::shared_ptr<ScriptedClient> client, uint32_t first = 20,
                                    uint32_t last = 60) const {
    Vum::ReplicaParameters parameters;
    parameters.client = std::move(client);
    parameters.first = first;
    parameters.last = last;
    parameters.total = 100;
    return parameters;
  }

  PlatformStandin::MessageProcessorStandin processor;
  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::ComponentStandin processor_component;
  PlatformStandin::ComponentStandin post_office_component;
  PlatformStandin::ServiceProviderStandin services;
  ActivityContextStandin context;
};

ScriptedClient::Script CompletesAtOnce(uint8_t n) {
  // Captures n by value because the client keeps the script after this function has returned. The
  // completion arrives while Listen is still running, before the client has given out a handle.
  return [n](const std::shared_ptr<Runtime::ActivityListener>& l) { NotifyCompletion(*l, Id(n)); };
}

TEST(ActivityReplica, ListensWithoutProgressForAnEmptyRange) {
  struct RangeCase {
    uint32_t first, last, flags;
  };
  // With first == last there is no slice to fill and Listen gets flags 3; a range one step wide,
  // 0..1, already gets 7. The bit of value 4 is thus present only for a non-empty range.
  for (const RangeCase& c : {RangeCase{30, 30, 3}, RangeCase{0, 0, 3}, RangeCase{20, 60, 7}, RangeCase{0, 1, 7}}) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    Fixture fixture;
    auto client = std::make_shared<ScriptedClient>(Id(1), CompletesAtOnce(1));
    EXPECT_THAT(Vum::ActivityReplica::Run(COMMON_LINE_TAG(), fixture.Parameters(client, c.first, c.last),
                                          fixture.context),
                IsSuccess());
    EXPECT_THAT(client->Flags(), testing::ElementsAre(c.flags));
  }
}

// The child's 50 of 100 is scaled into the slice 20..60: 20 + 50 * (60 - 20) / 100 = 40, reported
// against the caller's total of 100. The child's result is passed on with its value unchanged.
TEST(ActivityReplica, ChildProgressFillsTheCallersSlice) {
  Fixture fixture;
  auto client = std::make_shared<ScriptedClient>(Id(1), [](const std::shared_ptr<Runtime::ActivityListener>& l) {
    l->OnProgress(Id(1), *ReplicaTest::Progress(50, 100));
    l->OnResult(Id(1), *Factory().CreateString(u"child result"));
    NotifyCompletion(*l, Id(1));
  });
  EXPECT_THAT(Vum::ActivityReplica::Run(COMMON_LINE_TAG(), fixture.Parameters(client), fixture.context), IsSuccess());
  const auto progress = fixture.context.Units(UnitKind::kProgress);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(Dword(*progress[0], "Current"), 40u);
  EXPECT_EQ(Dword(*progress[0], "Total"), 100u);
  const auto results = fixture.context.Units(UnitKind::kResult);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(*Lyx::Util::GetValue<Common::String>(*results[0]), u"child result");
  // No handler may stay behind on the context after a normal return.
  EXPECT_EQ(fixture.context.HandlerCount(), 0u);
}

// The caller is cancelled by "operator" while the child runs: each followed activity gets one
// cancel message, in follow order, with the reason; the child ends cancelled and Run returns
// that result.
TEST(ActivityReplica, CallersCancelReachesTheFollowedActivities) {
  Fixture fixture;
  std::shared_ptr<Runtime::ActivityListener> child_listener;
  std::thread canceller;
  auto client = std::make_shared<ScriptedClient>(Id(1), [&](const std::shared_ptr<Runtime::ActivityListener>& l) {
    // Stored before the canceller thread starts, so the cancel hook finds a listener to complete.
    child_listener = l;
    l->OnActivity(Record(Id(1)));
    l->OnActivity(Record(Id(2)));
    l->OnProgress(Id(1), *ReplicaTest::Progress(10, 100));
    // The cancel comes from a second thread because this script runs inside Listen, on the thread
    // that called Run; the script can then return and let Run wait for the child.
    canceller = std::thread([&] {
      // Once the progress is in the context, both records have been followed.
      while (fixture.context.Units(UnitKind::kProgress).empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      (void)fixture.context.Cancel(u"operator", Failure(0xE0000077, u"operator"));
    });
  });
  // Only the message for Id(1), the client's own activity, ends the child. Run must therefore
  // return this chain, 0xE0000088 with the inner reason 0xF90002, and not the caller's 0xE0000077.
  fixture.processor.SetCancelHook([&](const Vum::ControlMessage& message) {
    if (message.ActivityId == Id(1)) NotifyCompletion(*child_listener, Id(1), ReplicaTest::Chain(0xE0000088, 0xF90002));
  });
  const Common::Error outcome =
      Vum::ActivityReplica::Run(COMMON_LINE_TAG(), fixture.Parameters(client), fixture.context);
  // Run may return once Id(1) has completed, while the canceller is still busy with Id(2); joining
  // first makes the message count below final. It also has to precede the ASSERT lines, since
  // destroying a joinable std::thread terminates the process.
  canceller.join();
  EXPECT_THAT(outcome, HasCode(0xE0000088u));
  EXPECT_THAT(outcome.GetReason(), HasCode(0xF90002u));
  const std::vector<Vum::ControlMessage> messages = fixture.processor.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].ActivityId, Id(1));
  EXPECT_EQ(messages[1].ActivityId, Id(2));
  for (const Vum::ControlMessage& message : messages) {
    EXPECT_EQ(message.Kind, 1u);
    ASSERT_NE(message.Payload, nullptr);
    EXPECT_THAT(*Lyx::Util::GetValue<Common::Error>(*message.Payload), HasCode(0xE0000077u));
  }
  EXPECT_EQ(fixture.context.HandlerCount(), 0u);
}

TEST(ActivityReplica, RefusedPushRelaysProgressButNoCancel) {
  Fixture fixture;
  // The context refuses the handler, so the cancel issued in the script finds nobody to forward
  // it, although Id(1) has been recorded by then. Run goes on regardless: progress still arrives
  // and the child's success is returned.
  fixture.context.SetPushError(Failure(0xE0000008));
  auto client = std::make_shared<ScriptedClient>(Id(1), [&](const std::shared_ptr<Runtime::ActivityListener>& l) {
    l->OnActivity(Record(Id(1)));
    (void)fixture.context.Cancel(u"operator", Failure(0xE0000077));
    l->OnProgress(Id(1), *ReplicaTest::Progress(50, 100));
    NotifyCompletion(*l, Id(1));
  });
  EXPECT_THAT(Vum::ActivityReplica::Run(COMMON_LINE_TAG(), fixture.Parameters(client), fixture.context), IsSuccess());
  EXPECT_EQ(fixture.context.Units(UnitKind::kProgress).size(), 1u);
  EXPECT_TRUE(fixture.processor.Messages().empty());
}

TEST(ActivityReplica, MissingServicesAreThrownBeforeListening) {
  struct ServiceCase {
    bool processor, post_office;
    uint32_t code;
  };
  // The first case leaves out the message processor, the second the post office; each has its own
  // error code.
  for (const ServiceCase& c : {ServiceCase{false, true, 0x17e000f}, ServiceCase{true, false, 0x17e000b}}) {
    SCOPED_TRACE(c.code);
    Fixture fixture(c.processor, c.post_office);
    auto client = std::make_shared<ScriptedClient>(Id(1), CompletesAtOnce(1));
    try {
      (void)Vum::ActivityReplica::Run(COMMON_LINE_TAG(), fixture.Parameters(client), fixture.context);
      // Reached only if Run did not throw; the catch below would otherwise never be checked.
      ADD_FAILURE() << "Run returned";
    } catch (const Common::Error& error) {
      EXPECT_THAT(error, HasCode(c.code));
    }
    // No recorded flags means Listen was not called, and a push count of 0 means the context was
    // not touched either.
    EXPECT_TRUE(client->Flags().empty());
    EXPECT_EQ(fixture.context.PushCount(), 0u);
  }
}

TEST(ActivityReplica, ThrowingListenLeavesRunAndPopsTheBridge) {
  Fixture fixture;
  auto client = std::make_shared<ScriptedClient>(Id(1));
  client->ThrowOnListen(Failure(0xE0000044));
  EXPECT_THROW((void)Vum::ActivityReplica::Run(COMMON_LINE_TAG(), fixture.Parameters(client), fixture.context),
               Common::Error);
  // One push and no remaining handler show that the handler was registered before Listen and
  // removed while the exception passed through Run.
  EXPECT_EQ(fixture.context.PushCount(), 1u);
  EXPECT_EQ(fixture.context.HandlerCount(), 0u);
}

}  // namespace
