#include "enterprise/common/vum/command/command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/vum/command/activity_context_delegate.h"
#include "enterprise/common/vum/command/activity_context_stub.h"
#include "tests/enterprise/common/vum/command/command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using CommandTest::Failure;
using CommandTest::Host;
using CommandTest::ScriptedCommand;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using TestSupport::TextIs;

constexpr const char* kCommandIdText = "8F01AC13-F59E-4851-9204-DE1FD77E36B4";

const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

std::shared_ptr<const Lyx::View::Unit> Environment(const char16_t* agent) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  Lyx::Util::AddProperty(*unit, "MessageID", Factory().CreateString(u"m-1"), Factory());
  if (agent != nullptr) {
    Lyx::Util::AddProperty(*unit, "{ABD33027-EF4E-487e-83C3-E632AD9F8B4B}", Factory().CreateString(agent), Factory());
  }
  return std::shared_ptr<const Lyx::View::Unit>(std::move(unit));
}

Common::Error Chain(uint32_t head, uint32_t inner) {
  Common::Error error = Failure(head);
  error.SetReason(Failure(inner));
  return error;
}

std::string Wide(const char16_t* text) { return text == nullptr ? "(null)" : ConvertToUtf8(Common::String(text)); }

enum class Environ { kNone, kWithAgent, kWithoutAgent, kThrows };

// Forwards to the host's context, but its GetEnvironment throws.
class EnvironmentThrowingContext final : public Vum::ActivityContextDelegate {
 public:
  using ActivityContextDelegate::ActivityContextDelegate;
  std::shared_ptr<const Lyx::View::Unit> GetEnvironment() override { throw Failure(0x00fc0009, u"no environment"); }
};
enum class CancelAt { kNever, kBeforeRun, kInBody };
enum class Body { kSucceeds, kReturns, kThrows };

struct RunCase {
  const char* name;
  Environ environment;
  CancelAt cancel;
  bool cancelled_by_fails;
  Body body;
  Common::Error body_error;
  uint32_t code;
  uint64_t location_id;
  const char* parameter_names;
  std::optional<std::string> agent_name;
  std::optional<std::string> user_name;
  uint32_t reason_code;  // 0: none
  const char* text;
  int body_runs;
};

TEST(CommandRun, ResultsFollowTheRules) {
  const Common::Error body_failure = Failure(0x00fc0001, u"body failed");
  const RunCase cases[] = {
      {"failing body", Environ::kNone, CancelAt::kNever, false, Body::kReturns, body_failure, 0x01350016,
       0x8d165e86fb8195ca, "CommandID,$module", std::nullopt, std::nullopt, 0x00fc0001,
       "The command \"Scripted\" failed.", 1},
      {"throwing body", Environ::kNone, CancelAt::kNever, false, Body::kThrows, body_failure, 0x01350016,
       0x8d165e86fb8195ca, "CommandID,$module", std::nullopt, std::nullopt, 0x00fc0001,
       "The command \"Scripted\" failed.", 1},
      {"environment with agent", Environ::kWithAgent, CancelAt::kNever, false, Body::kReturns, body_failure,
       0x01350016, 0x8d165e86fb8195d1, "CommandID,AgentName,$module", "agent-7", std::nullopt, 0x00fc0001,
       "The command \"Scripted\" failed.", 1},
      {"environment without agent", Environ::kWithoutAgent, CancelAt::kNever, false, Body::kReturns, body_failure,
       0x01350016, 0x8d165e86fb8195d1, "CommandID,AgentName,$module", "", std::nullopt, 0x00fc0001,
       "The command \"Scripted\" failed.", 1},
      {"throwing environment", Environ::kThrows, CancelAt::kNever, false, Body::kReturns, body_failure, 0x01350016,
       0x8d165e86fb8195ca, "CommandID,$module", std::nullopt, std::nullopt, 0x00fc0001,
       "The command \"Scripted\" failed.", 1},
      {"cancelled first", Environ::kWithAgent, CancelAt::kBeforeRun, false, Body::kSucceeds, {}, 0x0135005E,
       0x8d165e86fb8195bd, "CommandID,UserName,$module", std::nullopt, "operator", 0,
       "The command was cancelled by operator.", 0},
      {"cancelled first, no canceller", Environ::kNone, CancelAt::kBeforeRun, true, Body::kSucceeds, {}, 0x01350032,
       0x8d165e86fb8195c4, "CommandID,$module", std::nullopt, std::nullopt, 0, "The command was cancelled.", 0},
      {"cancelled in a failing body", Environ::kWithAgent, CancelAt::kInBody, false, Body::kReturns, body_failure,
       0x0135005E, 0x8d165e86fb8195bd, "CommandID,UserName,$module", std::nullopt, "operator", 0x00fc0001,
       "The command was cancelled by operator.", 1},
      {"cancelled in a succeeding body", Environ::kNone, CancelAt::kInBody, false, Body::kSucceeds, {}, 0, 0, "",
       std::nullopt, std::nullopt, 0, "", 1},
      {"succeeding body", Environ::kWithAgent, CancelAt::kNever, false, Body::kSucceeds, {}, 0, 0, "", std::nullopt,
       std::nullopt, 0, "", 1},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    ScriptedCommand command;
    if (c.environment == Environ::kWithAgent) host.context.SetEnvironment(Environment(u"agent-7"));
    if (c.environment == Environ::kWithoutAgent) host.context.SetEnvironment(Environment(nullptr));
    if (c.cancelled_by_fails) host.context.SetCancelledByError(Failure(0x00fc0002));
    if (c.cancel == CancelAt::kBeforeRun) host.context.Cancel(u"operator");
    command.body = [&](Vum::ActivityContext& context) {
      EXPECT_EQ(command.GetActivityContext(), &context);
      if (c.cancel == CancelAt::kInBody) host.context.Cancel(u"operator");
      if (c.body == Body::kThrows) throw c.body_error;
      return c.body_error;
    };
    EnvironmentThrowingContext throwing(host.context);
    Vum::ActivityContext& context =
        c.environment == Environ::kThrows ? static_cast<Vum::ActivityContext&>(throwing) : host.context;
    const Common::Error result = command.Execute(context);
    EXPECT_EQ(command.body_runs.load(), c.body_runs);
    EXPECT_EQ(command.GetActivityContext(), &Vum::GetActivityContextStub());
    EXPECT_EQ(host.context.HandlerCount(), 0u);
    if (c.code == 0) {
      EXPECT_THAT(result, IsSuccess());
      continue;
    }
    EXPECT_THAT(result, HasCode(c.code));
    EXPECT_EQ(result.GetLocation().id, c.location_id);
    EXPECT_STREQ(result.GetParameterNames(), c.parameter_names);
    EXPECT_STREQ(result.GetAsciiParameter("CommandID"), kCommandIdText);
    EXPECT_STREQ(result.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
    EXPECT_EQ(Wide(result.GetWideParameter("AgentName")), c.agent_name.value_or("(null)"));
    EXPECT_EQ(Wide(result.GetWideParameter("UserName")), c.user_name.value_or("(null)"));
    EXPECT_THAT(result, TextIs(c.text));
    EXPECT_EQ(result.GetReason().GetCode(), c.reason_code);
  }
}

TEST(CommandRun, ChainsNamingCancelOrPassThroughComeBackUnchanged) {
  for (const uint32_t inner : {0x01350032u, 0x01350046u, 0x0135004Cu}) {
    SCOPED_TRACE(inner);
    Host host;
    host.context.SetEnvironment(Environment(u"agent-7"));
    ScriptedCommand command;
    const Common::Error chain = Chain(0x00fc0003, inner);
    command.body = [&](Vum::ActivityContext&) { return chain; };
    const Common::Error result = command.Execute(host.context);
    EXPECT_EQ(result.GetHead(), chain.GetHead());
  }
  // 0x01350032 wins even over a cancellation of the run; the pass-through codes do not.
  for (const uint32_t inner : {0x01350032u, 0x01350046u}) {
    SCOPED_TRACE(inner);
    Host host;
    ScriptedCommand command;
    const Common::Error chain = Chain(0x00fc0003, inner);
    command.body = [&](Vum::ActivityContext&) {
      host.context.Cancel(u"operator");
      return chain;
    };
    const Common::Error result = command.Execute(host.context);
    if (inner == 0x01350032u) {
      EXPECT_EQ(result.GetHead(), chain.GetHead());
    } else {
      EXPECT_THAT(result, HasCode(0x0135005Eu));
      EXPECT_EQ(result.GetReason().GetHead(), chain.GetHead());
    }
  }
}

TEST(CommandRun, StubContextFailsAtTheLinksWithNotSupportedYet) {
  ScriptedCommand command;
  const Common::Error result = command.Execute(Vum::GetActivityContextStub());
  EXPECT_THAT(result, HasCode(0x01350016u));
  EXPECT_EQ(result.GetLocation().id, 0x8d165e86fb8195caull);
  EXPECT_STREQ(result.GetParameterNames(), "CommandID,$module");
  EXPECT_EQ(result.GetWideParameter("AgentName"), nullptr);
  const Common::Error reason = result.GetReason();
  EXPECT_THAT(reason, HasCode(0x01350002u));
  EXPECT_EQ(reason.GetLocation().id, 0x03E2F753BCD09C94ull);
  EXPECT_STREQ(reason.GetLocation().function, "NotSupportedYet");
  EXPECT_EQ(reason.GetLocation().line, 27u);
  EXPECT_THAT(reason, TextIs("The operation is not supported yet."));
  EXPECT_EQ(command.body_runs.load(), 0);
}

TEST(CommandRun, CancelledCommandStaysCancelledForLaterRuns) {
  Host host;
  ScriptedCommand command;
  host.context.Cancel(u"operator");
  EXPECT_THAT(command.Execute(host.context), HasCode(0x0135005Eu));
  Host second;
  EXPECT_THAT(command.Execute(second.context), HasCode(0x0135005Eu));
  EXPECT_EQ(command.body_runs.load(), 0);
  EXPECT_TRUE(command.IsCancelled());
}

TEST(CommandRun, RefusedPushIsTheFailureAndRefusedPopIsOnlyTraced) {
  {
    Host host;
    host.context.SetPushError(Failure(0x00fc0004));
    ScriptedCommand command;
    const Common::Error result = command.Execute(host.context);
    EXPECT_THAT(result, HasCode(0x01350016u));
    EXPECT_THAT(result.GetReason(), HasCode(0x00fc0004u));
    EXPECT_EQ(command.body_runs.load(), 0);
  }
  {
    CommandTest::TraceRecorder traces;
    Host host;
    host.context.SetPopError(Failure(0x00fc0005));
    ScriptedCommand command;
    EXPECT_THAT(command.Execute(host.context), IsSuccess());
    ASSERT_EQ(traces.Errors().size(), 1u);
    EXPECT_EQ(traces.Errors()[0].level, 1u);
    EXPECT_THAT(traces.Errors()[0].error, HasCode(0x00fc0005u));
  }
}

std::string TextProperty(const Lyx::View::Unit& unit, const char* name) {
  const Lyx::View::Property* property = Lyx::Util::FindProperty(unit, Lyx::StaticName::Borrowing(name));
  if (property == nullptr) return "(missing)";
  return ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(property->GetValue()));
}

TEST(CommandDetails, PublishedWithTheirKindMarked) {
  struct Case {
    const char* name;
    bool business;
    bool has_specific;
    const char* expected;
  };
  const Case cases[] = {{"business", true, false, "Business"},
                        {"infrastructural", false, false, "Infrastructural"},
                        {"already marked", true, true, "Other"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    ScriptedCommand command;
    command.business = c.business;
    command.details = [&] {
      std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
      Lyx::Util::AddProperty(*unit, "Argument", Factory().CreateDWord(5), Factory());
      if (c.has_specific) Lyx::Util::AddProperty(*unit, "Specific", Factory().CreateString(u"Other"), Factory());
      return std::shared_ptr<const Lyx::View::Unit>(std::move(unit));
    };
    EXPECT_THAT(command.Execute(host.context), IsSuccess());
    const auto details = host.context.Units(PlatformStandin::ActivityContextStandin::UnitKind::kDetails);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(TextProperty(*details[0], "Specific"), c.expected);
    EXPECT_TRUE(Lyx::Util::HasProperty(*details[0], "Argument"));
  }
}

TEST(CommandDetails, NonCompositeDetailsArePublishedUnmarkedAndTraced) {
  CommandTest::TraceRecorder traces;
  Host host;
  ScriptedCommand command;
  command.details = [] { return std::shared_ptr<const Lyx::View::Unit>(Factory().CreateString(u"plain")); };
  EXPECT_THAT(command.Execute(host.context), IsSuccess());
  const auto details = host.context.Units(PlatformStandin::ActivityContextStandin::UnitKind::kDetails);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_FALSE(Lyx::Util::IsComposite(*details[0]));
  EXPECT_EQ(ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(*details[0])), "plain");
  ASSERT_EQ(traces.Errors().size(), 1u);
  const CommandTest::TracedError traced = traces.Errors()[0];
  EXPECT_EQ(traced.level, 1u);
  EXPECT_THAT(traced.error, HasCode(0x0135002Eu));
  EXPECT_EQ(traced.error.GetLocation().id, 0x8d165e86fb819703ull);
  EXPECT_THAT(traced.error, TestSupport::TextContains("scripted description"));
}

TEST(CommandDetails, NoDetailsNothingPublished) {
  Host host;
  ScriptedCommand command;
  EXPECT_THAT(command.Execute(host.context), IsSuccess());
  EXPECT_TRUE(host.context.Units().empty());
}

TEST(CommandInfo, DescribesTheCommandWithMarkedDetails) {
  ScriptedCommand command;
  command.business = false;
  const Vum::CommandInfo info = command.GetInfo();
  EXPECT_EQ(info.ID.ToString(), kCommandIdText);
  EXPECT_EQ(ConvertToUtf8(info.Name), "Scripted");
  EXPECT_EQ(ConvertToUtf8(info.Description), "scripted description");
  ASSERT_NE(info.Details, nullptr);
  EXPECT_EQ(TextProperty(*info.Details, "Specific"), "Infrastructural");
  EXPECT_TRUE(Lyx::Util::HasProperty(*info.Details, "Specific"));
}

class LogicCommand final : public Vum::CommandLogic {
 public:
  Common::String GetDescription() const override { return u"logic"; }
  Common::Guid GetID() const override { return CommandTest::CommandId(); }
  std::unique_ptr<Lyx::Construction::Unit> ExecuteLogic() override {
    return give_result ? Factory().CreateString(u"done") : nullptr;
  }
  bool give_result = true;
};

TEST(CommandLogic, ResultUnitGoesToTheContext) {
  for (const bool give : {true, false}) {
    SCOPED_TRACE(give);
    Host host;
    LogicCommand command;
    command.give_result = give;
    EXPECT_THAT(command.Execute(host.context), IsSuccess());
    const auto results = host.context.Units(PlatformStandin::ActivityContextStandin::UnitKind::kResult);
    ASSERT_EQ(results.size(), give ? 1u : 0u);
    if (give) {
      EXPECT_EQ(ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(*results[0])), "done");
    }
  }
}

TEST(ThrowIfError, ThrowsFailuresAfterTracingThem) {
  CommandTest::TraceRecorder traces;
  EXPECT_NO_THROW(Vum::ThrowIfError(Common::Error()));
  const auto thrown =
      TestSupport::ExpectThrows<Common::Error>([] { Vum::ThrowIfError(CommandTest::Failure(0x00fc0006)); });
  EXPECT_THAT(thrown, HasCode(0x00fc0006u));
  ASSERT_EQ(traces.Errors().size(), 1u);
  EXPECT_EQ(traces.Errors()[0].level, 1u);
}

}  // namespace
