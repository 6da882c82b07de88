#include "enterprise/common/vum/command/lock_batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using CommandTest::Failure;
using CommandTest::Host;
using CommandTest::ScriptedCommand;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CommandLocks, TakenInNameOrderOnceEachAndReleasedNewestFirst) {
  Host host;
  ScriptedCommand command;
  command.locks = {{u"B", u"first"}, {u"A", u"second"}, {u"B", u"third"}};
  std::vector<std::string> held_in_body;
  command.body = [&](Vum::ActivityContext&) {
    held_in_body = host.locks.HeldLocks();
    return Common::Error();
  };
  EXPECT_THAT(command.Execute(host.context), IsSuccess());
  EXPECT_THAT(held_in_body, ElementsAre("A", "B"));
  EXPECT_THAT(host.locks.Events(),
              ElementsAre("lock B", "annotate B first", "lock A", "annotate A second", "lock B", "annotate B third",
                          "acquire A", "granted A", "acquire B", "granted B", "release B", "release A"));
  EXPECT_THAT(host.locks.HeldLocks(), IsEmpty());
}

TEST(CommandLocks, NamesOrderByUnsignedUnitsWithPrefixesFirst) {
  Host host;
  ScriptedCommand command;
  command.locks = {{u"\xFFFF", u""}, {u"ab", u""}, {u"a", u""}, {u"Z", u""}};
  EXPECT_THAT(command.Execute(host.context), IsSuccess());
  std::vector<std::string> acquired;
  for (const std::string& event : host.locks.Events()) {
    if (event.rfind("acquire ", 0) == 0) acquired.push_back(event.substr(8));
  }
  EXPECT_THAT(acquired, ElementsAre("Z", "a", "ab", "\xFF"));
}

TEST(CommandLocks, WithoutLocksOnlyTheServiceIsLookedUp) {
  Host host;
  ScriptedCommand command;
  EXPECT_THAT(command.Execute(host.context), IsSuccess());
  EXPECT_THAT(host.locks.Events(), IsEmpty());
  EXPECT_THAT(host.services.Lookups(), ElementsAre(185u, 527u));
  EXPECT_EQ(host.context.PushCount(), 1u);
  EXPECT_EQ(host.context.PopCount(), 1u);
}

TEST(CommandLocks, MissingOrMistypedLockServiceFailsTheRun) {
  {
    Host host;
    host.services.Remove(527);
    ScriptedCommand command;
    const Common::Error result = command.Execute(host.context);
    EXPECT_THAT(result, HasCode(0x01350016u));
    EXPECT_THAT(result.GetReason(), HasCode(0xac0002u));
    EXPECT_THAT(result.GetReason(), TestSupport::TextContains("527"));
    EXPECT_EQ(command.body_runs.load(), 0);
  }
  {
    Host host;
    PlatformStandin::ComponentStandin wrong;
    host.services.Register(527, &wrong);
    ScriptedCommand command;
    const Common::Error result = command.Execute(host.context);
    EXPECT_THAT(result.GetReason(), HasCode(0x17e0019u));
    EXPECT_THAT(result.GetReason(), TestSupport::TextContains("N7Locking11LockManagerE"));
  }
}

TEST(CommandLocks, FailedSecondAcquisitionReleasesTheFirst) {
  Host host;
  host.locks.FailNextAcquisition(u"B", Failure(0x00fc0009, u"busy"));
  ScriptedCommand command;
  command.locks = {{u"A", u""}, {u"B", u""}};
  const Common::Error result = command.Execute(host.context);
  EXPECT_THAT(result, HasCode(0x01350016u));
  const Common::Error lock_error = result.GetReason();
  EXPECT_THAT(lock_error, HasCode(0x01350040u));
  EXPECT_EQ(lock_error.GetLocation().id, 0xe0a0f0fe7726e99cull);
  EXPECT_STREQ(lock_error.GetLocation().function, "OnError");
  EXPECT_THAT(lock_error, TextIs("The lock \"B\" cannot be acquired."));
  EXPECT_THAT(lock_error.GetReason(), HasCode(0x00fc0009u));
  EXPECT_EQ(command.body_runs.load(), 0);
  EXPECT_THAT(host.locks.Events(), ElementsAre("lock A", "annotate A ", "lock B", "annotate B ", "acquire A",
                                               "granted A", "acquire B", "failed B", "release A"));
  EXPECT_THAT(host.locks.HeldLocks(), IsEmpty());
}

TEST(CommandLocks, ThrowingReleaseIsTracedOnceAndTheOthersAreReleased) {
  CommandTest::TraceRecorder traces;
  Host host;
  host.locks.ThrowOnNextRelease(u"B", Failure(0x00fc000a, u"release failed"));
  ScriptedCommand command;
  command.locks = {{u"A", u""}, {u"B", u""}, {u"C", u""}};
  EXPECT_THAT(command.Execute(host.context), IsSuccess());
  const std::vector<std::string> events = host.locks.Events();
  EXPECT_THAT(std::vector<std::string>(events.end() - 3, events.end()),
              ElementsAre("release C", "release B", "release A"));
  EXPECT_THAT(host.locks.HeldLocks(), IsEmpty());
  ASSERT_EQ(traces.Errors().size(), 1u);
  const CommandTest::TracedError traced = traces.Errors()[0];
  EXPECT_EQ(traced.level, 1u);
  EXPECT_THAT(traced.error, HasCode(0x01350047u));
  EXPECT_EQ(traced.error.GetLocation().id, 0x8d165e86fb819690ull);
  EXPECT_STREQ(traced.error.GetLocation().function, "Release");
  EXPECT_THAT(traced.error, TextIs("The lock \"B\" cannot be released."));
  EXPECT_THAT(traced.error.GetReason(), HasCode(0x00fc000au));
}

TEST(CommandLocks, CancelFirstTakesNoLockAndRunsNoBody) {
  Host host;
  host.context.Cancel(u"operator");
  ScriptedCommand command;
  command.locks = {{u"A", u""}};
  const Common::Error result = command.Execute(host.context);
  EXPECT_THAT(result, HasCode(0x0135005Eu));
  EXPECT_EQ(ConvertToUtf8(Common::String(result.GetWideParameter("UserName"))), "operator");
  EXPECT_EQ(command.body_runs.load(), 0);
  host.locks.WaitIdle();
  EXPECT_THAT(host.locks.HeldLocks(), IsEmpty());
  EXPECT_EQ(host.locks.PendingCount(), 0u);
}

TEST(CommandLocks, CancelDuringTheWaitWithdrawsTheAcquisition) {
  Host host;
  host.locks.HoldGrants(true);
  host.locks.SetCancelError(Failure(0x00fc000b, u"withdrawn"));
  ScriptedCommand command;
  command.locks = {{u"A", u""}};
  std::thread canceller([&] {
    while (host.locks.PendingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    host.context.Cancel(u"operator");
  });
  const Common::Error result = command.Execute(host.context);
  canceller.join();
  EXPECT_THAT(result, HasCode(0x0135005Eu));
  EXPECT_TRUE(result.GetReason().IsFailure());
  EXPECT_EQ(command.body_runs.load(), 0);
  host.locks.WaitIdle();
  EXPECT_THAT(host.locks.HeldLocks(), IsEmpty());
  EXPECT_EQ(host.locks.PendingCount(), 0u);
}

}  // namespace
