#include "platform/recording_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error_location.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "platform/facade_standin.h"
#include "tests/enterprise/common/vum/command/sub_command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using SubCommandTest::Factory;
using SubCommandTest::Id;
using SubCommandTest::Shared;
using SubCommandTest::Text;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

constexpr const char* kIdText = "9A3E5C71-0B2D-4F68-8E1A-6C7D2B9F4E03";

// "current/total trait" of a progress unit.
std::string ProgressText(const Lyx::View::Unit& unit) {
  const auto read = [&](const char* name) {
    const Lyx::View::Property* property = Lyx::Util::FindProperty(unit, SubCommandTest::Name(name));
    return property == nullptr ? 0u : Lyx::Util::GetValue<unsigned int>(property->GetValue());
  };
  const std::string text = Text(unit);
  return std::to_string(read("Current")) + "/" + std::to_string(read("Total")) +
         (text.find("Core::Progress") != std::string::npos ? " Core::Progress" : "");
}

struct RecordingCommandTest : ::testing::Test {
  RecordingCommandTest()
      : script(std::make_shared<PlatformStandin::RecordingScript>()), facade(factories, &host.services) {
    factories.Add(std::make_shared<PlatformStandin::RecordingCommandFactory>(Id(kIdText), script));
  }

  std::unique_ptr<Runtime::ActivityClient> Start() {
    Vum::CommandActivityRequest request;
    request.CommandId = Id(kIdText);
    std::unique_ptr<Lyx::Construction::Unit> argument = Factory().CreateComposite();
    Lyx::Util::AddProperty(*argument, "Command", Factory().CreateString(u"/bin/true"), Factory());
    request.Argument = Shared(std::move(argument));
    std::unique_ptr<Lyx::Construction::Unit> environment = Factory().CreateComposite();
    Lyx::Util::AddProperty(*environment, "TaskId", Factory().CreateDWord(7), Factory());
    request.Environment = Shared(std::move(environment));
    return facade.StartActivity(request);
  }

  CommandTest::Host host;
  PlatformStandin::CommandFactoriesStandin factories;
  std::shared_ptr<PlatformStandin::RecordingScript> script;
  PlatformStandin::FacadeStandin facade;
};

TEST_F(RecordingCommandTest, RecordsItsUnitsReportsTheProgressAndSetsTheResult) {
  script->SetProgress({{30, 100}, {100, 100}});
  script->SetResult(Shared(Factory().CreateDWord(42)));
  std::unique_ptr<Runtime::ActivityClient> client = Start();
  EXPECT_EQ(Lyx::Util::GetValue<unsigned int>(client->GetResult()), 42u);
  ASSERT_TRUE(script->WaitForEnded(1, std::chrono::seconds(120)));
  const std::vector<PlatformStandin::RecordingScript::Run> runs = script->Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].command_id, Id(kIdText));
  ASSERT_NE(runs[0].argument, nullptr);
  EXPECT_EQ(Text(*runs[0].argument), Text(*facade.Requests()[0].Argument));
  EXPECT_THAT(Text(*runs[0].argument), ::testing::HasSubstr("/bin/true"));
  ASSERT_NE(runs[0].environment, nullptr);
  EXPECT_THAT(Text(*runs[0].environment), ::testing::HasSubstr("TaskId"));
  EXPECT_FALSE(runs[0].cancelled);
}

TEST_F(RecordingCommandTest, ReportsTheScriptedProgressInOrderThenTheResult) {
  script->SetProgress({{30, 100}, {100, 100}});
  script->SetResult(Shared(Factory().CreateDWord(42)));
  std::unique_ptr<Vum::Command> command;
  ASSERT_THAT(factories.Find(Id(kIdText))->CreateCommand(*Factory().CreateComposite(), command),
              TestSupport::IsSuccess());
  ASSERT_THAT(command->Execute(host.context), TestSupport::IsSuccess());
  std::vector<std::string> seen;
  for (const auto& received : host.context.Units()) {
    if (received.kind == PlatformStandin::ActivityContextStandin::UnitKind::kProgress) {
      seen.push_back(ProgressText(*received.unit));
    }
    if (received.kind == PlatformStandin::ActivityContextStandin::UnitKind::kResult) {
      seen.push_back("result " + std::to_string(Lyx::Util::GetValue<unsigned int>(*received.unit)));
    }
  }
  EXPECT_THAT(seen, ::testing::ElementsAre("30/100 Core::Progress", "100/100 Core::Progress", "result 42"));
  // No environment in this context.
  EXPECT_EQ(script->Runs()[0].environment, nullptr);
}

TEST_F(RecordingCommandTest, EndsWithTheScriptedErrorAsTheReasonOfTheCommandFailure) {
  script->SetError(Common::Error(0x0FFF0301u, u"scripted", COMMON_ERROR_LOCATION()));
  std::unique_ptr<Runtime::ActivityClient> client = Start();
  const Common::Error thrown = ExpectThrows<Common::Error>([&] { (void)client->GetResult(); });
  EXPECT_THAT(thrown, HasCode(0x01350016u));
  EXPECT_THAT(thrown.GetReason(), HasCode(0x0FFF0301u));
}

TEST_F(RecordingCommandTest, WaitsForItsCancelAndEndsCancelledByTheCanceller) {
  script->SetWaitForCancel(true);
  std::unique_ptr<Runtime::ActivityClient> client = Start();
  ASSERT_TRUE(script->WaitForWaiting(1, std::chrono::seconds(120)));
  EXPECT_EQ(script->Ended(), 0u);
  client->Cancel();
  const Common::Error thrown = ExpectThrows<Common::Error>([&] { (void)client->GetResult(); });
  EXPECT_THAT(thrown, HasCode(0x0135005Eu));
  EXPECT_EQ(Common::String(thrown.GetWideParameter("UserName")), u"facade");
  ASSERT_TRUE(script->WaitForEnded(1, std::chrono::seconds(120)));
  EXPECT_TRUE(script->Runs()[0].cancelled);
  EXPECT_EQ(script->Waiting(), 0u);
}

}  // namespace
