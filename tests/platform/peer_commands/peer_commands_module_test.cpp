// The peer-commands module loaded beside the module code, as the host loads one: its runners
// and recording commands are offered through the feature-registry and facade stand-ins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/facade_standin.h"
#include "platform/feature_registry_standin.h"
#include "platform/peer_commands_control.h"
#include "platform/recording_command.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/enterprise/common/vum/command/sub_command_test_support.h"
#include "tests/platform/peer_commands/runner_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/peer_module.h"
#include "tests/support/scratch_dir.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;

// Differs from both runner ids, so a command found under it can be nothing but the recording one.
constexpr const char* kRecordedIdText = "5E1B7C20-4A93-4D8F-B6E2-0C9A3F71D548";

struct PeerCommandsModule : ::testing::Test {
  PeerCommandsModule()
      : peer(PEER_COMMANDS_PATH),
        control(static_cast<PlatformStandin::PeerCommandsControl*>(
            peer.Find("PN15PlatformStandin19PeerCommandsControlE"))),
        features(factories),
        facade(factories, &host.services) {}

  // Declared first: what the module made goes before it is unloaded.
  TestSupport::PeerModule peer;
  // Looked up by the mangled spelling of the pointer type. A constructor cannot hold an ASSERT, so
  // each test checks for null before its first use.
  PlatformStandin::PeerCommandsControl* control;
  CommandTest::Host host;
  // Shared with the recording factory: the test sets the behaviour here before the start and reads
  // the recorded runs afterwards.
  std::shared_ptr<PlatformStandin::RecordingScript> script = std::make_shared<PlatformStandin::RecordingScript>();
  // Must stay above features and facade, since members are built in declaration order and both
  // take a reference to it.
  PlatformStandin::CommandFactoriesStandin factories;
  PlatformStandin::FeatureRegistryStandin features;
  PlatformStandin::FacadeStandin facade;
};

TEST_F(PeerCommandsModule, OffersBothRunnersUnderTheirIds) {
  ASSERT_NE(control, nullptr);
  PlatformStandin::OfferRunners(*control, factories);
  for (const char* text : {"73417128-5DAC-4263-83CD-4332EF280E7B", "4446F25F-8209-41FD-8E50-A1091C2CB721"}) {
    std::shared_ptr<Vum::CommandFactory> found;
    EXPECT_THAT(features.FindInprocessFactory(SubCommandTest::Id(text), found), TestSupport::IsSuccess());
    // Ends the test here on null, because the next line dereferences the factory.
    ASSERT_NE(found, nullptr) << text;
    EXPECT_EQ(found->GetID(), SubCommandTest::Id(text));
  }
}

TEST_F(PeerCommandsModule, ItsRunnerRunsAProgramAndReportsItsExitStatus) {
  ASSERT_NE(control, nullptr);
  PlatformStandin::OfferRunners(*control, factories);
  const std::string work = TestSupport::FreshScratchFolder("peer_runner_work");
  const std::string output = work + "/out";
  ASSERT_TRUE(TestSupport::WriteWholeFile(output, ""));
  control->SetOutputPath(output);
  // Widens byte by byte, which gives the same path as long as the folder name is plain ASCII.
  const std::u16string directory(work.begin(), work.end());
  const Common::Guid pre = SubCommandTest::Id("73417128-5DAC-4263-83CD-4332EF280E7B");

  std::unique_ptr<Runtime::ActivityClient> echo =
      facade.StartActivity(RunnerTest::Request(pre, RunnerTest::Parameters(u"/bin/echo", u"a; touch x $(id)", directory)));
  (void)echo->GetResult();
  // The semicolon and $(id) come back as typed, so no shell read them; the newline is the one echo
  // adds.
  EXPECT_EQ(TestSupport::ReadWholeFile(output), "a; touch x $(id)\n");

  std::unique_ptr<Runtime::ActivityClient> failing =
      facade.StartActivity(RunnerTest::Request(pre, RunnerTest::Parameters(u"/bin/sh", u"-c \"exit 3\"", directory)));
  // The failure has two levels: the outer code says that the command failed, and its reason is the
  // runner's own error, which carries the exit status 3.
  const Common::Error thrown = ExpectThrows<Common::Error>([&] { (void)failing->GetResult(); });
  EXPECT_THAT(thrown, HasCode(0x01350016u));
  EXPECT_THAT(thrown.GetReason(), HasCode(0x0FFF0311u));
  EXPECT_EQ(thrown.GetReason().GetNumberParameter("ExitCode"), 3u);
}

TEST_F(PeerCommandsModule, ItsRecordingCommandFollowsTheScriptUnderAnyId) {
  ASSERT_NE(control, nullptr);
  const Common::Guid id = SubCommandTest::Id(kRecordedIdText);
  factories.Add(control->MakeRecordingFactory(id, script));
  // Set before the activity starts, so the command finds the switch on when it runs and stays
  // waiting until the cancel.
  script->SetWaitForCancel(true);
  std::unique_ptr<Runtime::ActivityClient> client =
      facade.StartActivity(RunnerTest::Request(id, RunnerTest::Parameters(u"c", u"a", u"d")));
  // Makes sure the command has reached its wait, so the cancel meets a running command and not one
  // still to start. On a timeout the test ends here.
  ASSERT_TRUE(script->WaitForWaiting(1, std::chrono::seconds(120)));
  client->Cancel();
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)client->GetResult(); }), HasCode(0x0135005Eu));
  // Checked with ASSERT because the lines below index the first run.
  ASSERT_EQ(script->Runs().size(), 1u);
  EXPECT_EQ(script->Runs()[0].command_id, id);
  EXPECT_THAT(SubCommandTest::Text(*script->Runs()[0].argument), ::testing::HasSubstr("WorkingDirectory"));
  EXPECT_TRUE(script->Runs()[0].cancelled);
}

}  // namespace
