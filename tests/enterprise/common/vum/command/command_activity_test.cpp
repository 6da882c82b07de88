#include "enterprise/common/vum/command/command_activity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/runtime/activity_listener.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/vum/command/sub_command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using CommandTest::Failure;
using CommandTest::ScriptedCommand;
using SubCommandTest::Factory;
using SubCommandTest::Id;
using SubCommandTest::Shared;
using SubCommandTest::SubHost;
using SubCommandTest::TestFactory;
using SubCommandTest::Text;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;

constexpr const char* kChildIdText = "3B0C51E2-7A44-4D0B-9E61-2F5C7D8A9B10";

std::shared_ptr<const Lyx::View::Unit> Composite(std::initializer_list<std::pair<const char*, const char16_t*>> texts) {
  std::unique_ptr<Lyx::Construction::Unit> unit = Factory().CreateComposite();
  for (const auto& [name, value] : texts) Lyx::Util::AddProperty(*unit, SubCommandTest::Name(name), Factory().CreateString(value), Factory());
  return Shared(std::move(unit));
}

std::string StringAt(const Lyx::View::Unit& unit, const char* name) {
  const Lyx::View::Property* property = Lyx::Util::FindProperty(unit, SubCommandTest::Name(name));
  if (property == nullptr) return "(missing)";
  return ConvertToUtf8(*Lyx::Util::GetValue<Common::String>(property->GetValue()));
}

// Records the notices it gets, in order.
class RecordingListener final : public Runtime::NullActivityListener {
 public:
  void OnCompleted(const Common::Guid&) override { notices.push_back("completed"); }
  void OnResult(const Common::Guid&, const Lyx::View::Unit& unit) override { notices.push_back("result " + Text(unit)); }
  void OnCompletionResult(const Common::Guid&, const Lyx::View::Unit& unit) override {
    const Common::Error* error = Lyx::Util::GetValue<Common::Error>(unit);
    notices.push_back("completion " + std::to_string(error->GetCode()));
  }
  std::vector<std::string> notices;
};

// A parent command whose body the test gives; it runs in the host's context.
struct Fixture : ::testing::Test {
  Fixture() {
    host.context.SetEnvironment(Composite({{"MessageID", u"m-1"}, {"Agent", u"a-1"}}));
    host.context.SetIds(Id("11111111-1111-1111-1111-111111111111"), Id("22222222-2222-2222-2222-222222222222"));
  }

  // Runs `body` as the parent's body and returns the run's result.
  Common::Error RunParent(std::function<void(ScriptedCommand&)> body) {
    parent.body = [&](Vum::ActivityContext&) {
      body(parent);
      return Common::Error();
    };
    return parent.Execute(host.context);
  }

  SubHost host;
  ScriptedCommand parent;
  std::shared_ptr<const Lyx::View::Unit> argument = Composite({{"Path", u"/data"}});
};

using SubCommandRequest = Fixture;

TEST_F(SubCommandRequest, NullEnvironmentGivesTheContextsOwnAndItsMessageId) {
  const std::shared_ptr<const Lyx::View::Unit> context_environment = host.context.GetEnvironment();
  Vum::CommandActivityRequest request;
  ASSERT_TRUE(RunParent([&](ScriptedCommand& self) {
                request = Vum::MakeCommandActivityRequest(self, Id(kChildIdText), *argument, nullptr);
              }).IsSuccess());
  EXPECT_EQ(request.Environment, context_environment);
  EXPECT_EQ(ConvertToUtf8(request.MessageId), "m-1");
  EXPECT_EQ(request.CommandId.ToString(), kChildIdText);
  ASSERT_NE(request.Argument, nullptr);
  EXPECT_NE(request.Argument.get(), argument.get());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*request.Argument, *argument));
  EXPECT_EQ(request.ParentProcess.ToString(), "11111111-1111-1111-1111-111111111111");
  EXPECT_EQ(request.ParentActivity.ToString(), "22222222-2222-2222-2222-222222222222");
  EXPECT_EQ(request.Flag, 0);
  EXPECT_EQ(request.Trailer, (std::array<uint8_t, 16>{}));
  EXPECT_TRUE(request.TrailerText.empty());
}

TEST_F(SubCommandRequest, CallersEnvironmentOverridesTheContextsValues) {
  Vum::CommandActivityRequest request;
  ASSERT_TRUE(RunParent([&](ScriptedCommand& self) {
                request = Vum::MakeCommandActivityRequest(self, Id(kChildIdText), *argument,
                                                          Composite({{"MessageID", u"m-2"}, {"Step", u"s"}}));
              }).IsSuccess());
  ASSERT_NE(request.Environment, nullptr);
  EXPECT_EQ(ConvertToUtf8(request.MessageId), "m-2");
  EXPECT_EQ(StringAt(*request.Environment, "MessageID"), "m-2");
  EXPECT_EQ(StringAt(*request.Environment, "Agent"), "a-1");
  EXPECT_EQ(StringAt(*request.Environment, "Step"), "s");
}

TEST_F(SubCommandRequest, NoEnvironmentAnywhereLeavesTheMessageIdEmpty) {
  host.context.SetEnvironment(nullptr);
  Vum::CommandActivityRequest request;
  ASSERT_TRUE(RunParent([&](ScriptedCommand& self) {
                request = Vum::MakeCommandActivityRequest(self, Id(kChildIdText), *argument, nullptr);
              }).IsSuccess());
  EXPECT_EQ(request.Environment, nullptr);
  EXPECT_TRUE(request.MessageId.empty());
}

using SubCommandStart = Fixture;

TEST_F(SubCommandStart, StartsThroughTheFacadeAndCancelsTheChildWithTheCommand) {
  host.factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), 0, u"Business",
                                                   [] { return SubCommandTest::MakeRunUntilCancelled(); }));
  std::unique_ptr<Runtime::ActivityClient> client;
  const Common::Error result = RunParent([&](ScriptedCommand& self) {
    client = Vum::StartCommandActivity(self, Id(kChildIdText), *argument, nullptr);
    host.context.Cancel(u"operator");
  });
  EXPECT_TRUE(result.IsSuccess());
  EXPECT_TRUE(parent.IsCancelled());
  ASSERT_NE(client, nullptr);
  const std::vector<std::shared_ptr<PlatformStandin::FacadeChild>> children = host.facade.Children();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0]->CancelRequests(), 1);
  EXPECT_EQ(client->GetActivityId(), children[0]->GetActivityId());
  const Common::Error child_result = children[0]->WaitDone();
  EXPECT_THAT(child_result, HasCode(0x0135005Eu));
  EXPECT_THAT(child_result, TextContains("facade"));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { client->GetResult(); }), HasCode(0x0135005Eu));
  const std::vector<Vum::CommandActivityRequest> requests = host.facade.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(ConvertToUtf8(requests[0].MessageId), "m-1");
  // The child runs in a context of its own, with the request's environment.
  EXPECT_EQ(children[0]->GetEnvironment(), host.context.GetEnvironment());
}

TEST_F(SubCommandStart, MissingFacadeIsTheServiceHoldersError) {
  host.services.Remove(382);
  const Common::Error result = RunParent([&](ScriptedCommand& self) {
    (void)Vum::StartCommandActivity(self, Id(kChildIdText), *argument, nullptr);
  });
  ASSERT_THAT(result, HasCode(0x01350016u));
  EXPECT_THAT(result.GetReason(), HasCode(0xac0002u));
}

// A facade that starts nothing and answers with a null client.
class NullClientFacade final : public Runtime::Facade {
 public:
  std::unique_ptr<Runtime::ActivityClient> StartActivity(const Vum::CommandActivityRequest&) override {
    ++starts;
    return nullptr;
  }
  int starts = 0;
};

TEST_F(SubCommandStart, FacadeWithoutClientIsAnErrorAndNothingIsListed) {
  using Start = std::unique_ptr<Runtime::ActivityClient> (*)(Vum::CommandBase&, const Common::Guid&,
                                                             const Lyx::View::Unit&,
                                                             std::shared_ptr<const Lyx::View::Unit>);
  const std::pair<const char*, Start> starts[] = {{"start", &Vum::StartCommandActivity},
                                                  {"in original context", &Vum::ProcessInOriginalContext}};
  for (const auto& [name, start] : starts) {
    SCOPED_TRACE(name);
    SubHost local;
    local.services.Remove(320);
    NullClientFacade facade;
    PlatformStandin::ComponentStandin component;
    component.Offer<Runtime::Facade>(&facade);
    local.services.Register(382, &component);
    ScriptedCommand caller;
    Common::Error thrown;
    caller.body = [&](Vum::ActivityContext&) {
      thrown = ExpectThrows<Common::Error>([&] { (void)start(caller, Id(kChildIdText), *argument, nullptr); });
      // The cancel reaches the command's children: none may be listed.
      local.context.Cancel(u"operator");
      return Common::Error();
    };
    EXPECT_TRUE(caller.Execute(local.context).IsSuccess());
    EXPECT_TRUE(caller.IsCancelled());
    EXPECT_EQ(facade.starts, 1);
    EXPECT_THAT(thrown, HasCode(0x01350060u));
    EXPECT_EQ(ConvertToUtf8(thrown.GetText()),
              std::string("The facade (service 382) gave no client for the started command ") + kChildIdText + ".");
  }
}

TEST_F(SubCommandStart, ListeningReportsTheChildsNoticesAndAtOnceWhenDone) {
  host.factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), 0, u"Business", [] {
    auto command = std::make_unique<ScriptedCommand>();
    command->body = [](Vum::ActivityContext& context) {
      context.SetResult(*Factory().CreateString(u"r"));
      return Common::Error();
    };
    return command;
  }));
  auto listener = std::make_shared<RecordingListener>();
  std::unique_ptr<Runtime::ActivityClient> client;
  ASSERT_TRUE(RunParent([&](ScriptedCommand& self) {
                client = Vum::StartCommandActivity(self, Id(kChildIdText), *argument, nullptr);
              }).IsSuccess());
  EXPECT_EQ(Text(client->GetResult()), Text(*Factory().CreateString(u"r")));
  EXPECT_EQ(client->Listen(listener, Runtime::kListenState), nullptr);
  EXPECT_THAT(listener->notices, ::testing::ElementsAre("result " + Text(*Factory().CreateString(u"r")),
                                                        "completion 0", "completed"));
  auto progress_only = std::make_shared<RecordingListener>();
  EXPECT_EQ(client->Listen(progress_only, Runtime::kListenProgress), nullptr);
  EXPECT_TRUE(progress_only->notices.empty());
}

struct RouteCase {
  const char* name;
  bool registry;          // service 320 offered
  bool registry_fails;    // its lookups fail
  uint32_t number;        // the factory's number
  const char16_t* kind;   // the factory's kind
  bool in_process;
};

const RouteCase kRouteCases[] = {
    {"no registry", false, false, 2, u"Infrastructural", false},
    {"registry fails", true, true, 2, u"Infrastructural", false},
    {"number 0", true, false, 0, u"Infrastructural", false},
    {"number 2 business", true, false, 2, u"Business", false},
    {"number 1 infrastructural", true, false, 1, u"Infrastructural", false},
    {"number 2 infrastructural", true, false, 2, u"Infrastructural", true},
};

using SubCommandInOriginalContext = Fixture;

TEST_F(SubCommandInOriginalContext, RunsInProcessOnlyForInfrastructuralNumberTwo) {
  for (const RouteCase& c : kRouteCases) {
    SCOPED_TRACE(c.name);
    SubHost local;
    local.context.SetEnvironment(Composite({{"MessageID", u"m-1"}}));
    if (!c.registry) local.services.Remove(320);
    if (c.registry_fails) local.features.SetFailure(Failure(0x00770001u));
    std::thread::id ran_on;
    local.factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), c.number, c.kind, [&ran_on] {
      auto command = std::make_unique<ScriptedCommand>();
      command->body = [&ran_on](Vum::ActivityContext&) {
        ran_on = std::this_thread::get_id();
        return Common::Error();
      };
      return command;
    }));
    ScriptedCommand caller;
    std::unique_ptr<Runtime::ActivityClient> client;
    caller.body = [&](Vum::ActivityContext&) {
      client = Vum::ProcessInOriginalContext(caller, Id(kChildIdText), *argument, nullptr);
      return Common::Error();
    };
    ASSERT_TRUE(caller.Execute(local.context).IsSuccess());
    ASSERT_NE(client, nullptr);
    (void)client->GetResult();
    EXPECT_EQ(ran_on == std::this_thread::get_id(), c.in_process);
    EXPECT_EQ(local.facade.Requests().size(), c.in_process ? 0u : 1u);
    EXPECT_EQ(local.features.Lookups().size(), c.registry ? 1u : 0u);
  }
}

TEST_F(SubCommandInOriginalContext, CallerGetsTheChildsResultsButNotItsDetails) {
  std::string seen_message_id;
  host.factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), 2, u"Infrastructural", [&] {
    auto command = std::make_unique<ScriptedCommand>();
    command->details = [] { return Composite({{"Child", u"details"}}); };
    command->body = [&](Vum::ActivityContext& context) {
      seen_message_id = StringAt(*context.GetEnvironment(), "MessageID");
      context.SetResult(*Factory().CreateString(u"first"));
      context.SetResult(*Factory().CreateString(u"second"));
      return Common::Error();
    };
    return command;
  }));
  std::unique_ptr<Runtime::ActivityClient> client;
  ASSERT_TRUE(RunParent([&](ScriptedCommand& self) {
                client = Vum::ProcessInOriginalContext(self, Id(kChildIdText), *argument,
                                                       Composite({{"MessageID", u"m-3"}}));
              }).IsSuccess());
  EXPECT_EQ(seen_message_id, "m-3");
  EXPECT_EQ(Text(client->GetResult()), Text(*Factory().CreateString(u"second")));
  EXPECT_NE(client->GetActivityId(), Common::Guid());
  const auto results = host.context.Units(PlatformStandin::ActivityContextStandin::UnitKind::kResult);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(Text(*results[0]), Text(*Factory().CreateString(u"first")));
  EXPECT_EQ(Text(*results[1]), Text(*Factory().CreateString(u"second")));
  EXPECT_TRUE(host.context.Units(PlatformStandin::ActivityContextStandin::UnitKind::kDetails).empty());
}

TEST_F(SubCommandInOriginalContext, FailedChildIsReportedThroughItsClient) {
  host.factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), 2, u"Infrastructural", [] {
    auto command = std::make_unique<ScriptedCommand>();
    command->body = [](Vum::ActivityContext&) { return Failure(0x00770002u); };
    return command;
  }));
  std::unique_ptr<Runtime::ActivityClient> client;
  ASSERT_TRUE(RunParent([&](ScriptedCommand& self) {
                client = Vum::ProcessInOriginalContext(self, Id(kChildIdText), *argument, nullptr);
              }).IsSuccess());
  const Common::Error thrown = ExpectThrows<Common::Error>([&] { client->GetResult(); });
  EXPECT_THAT(thrown, HasCode(0x01350016u));
  EXPECT_THAT(thrown.GetReason(), HasCode(0x00770002u));
  // Each listening reports the same three notices; the failure only in the completion result.
  for (int round = 0; round < 2; ++round) {
    auto listener = std::make_shared<RecordingListener>();
    EXPECT_EQ(client->Listen(listener, 0), nullptr);
    EXPECT_THAT(listener->notices, ::testing::ElementsAre("result " + Text(*Factory().CreateNil()),
                                                          "completion " + std::to_string(0x01350016u), "completed"));
  }
  // Cancelling a finished in-process child does nothing.
  EXPECT_NO_THROW(client->Cancel());
}

TEST_F(SubCommandInOriginalContext, RegistryWithoutFactoryIsAnError) {
  host.features.SetNoFactory(true);
  Common::Error thrown;
  ASSERT_TRUE(RunParent([&](ScriptedCommand& self) {
                thrown = ExpectThrows<Common::Error>(
                    [&] { (void)Vum::ProcessInOriginalContext(self, Id(kChildIdText), *argument, nullptr); });
              }).IsSuccess());
  EXPECT_THAT(thrown, HasCode(0x01350011u));
  EXPECT_EQ(thrown.GetLocation().id, 0x8d165e86fb8195adu);
  EXPECT_EQ(thrown.GetLocation().line, 479u);
  EXPECT_STREQ(thrown.GetLocation().function, "FindCommandFactoryForInprocessExecution");
  EXPECT_EQ(ConvertToUtf8(thrown.GetText()), std::string("The feature registry has no factory for running the command ") +
                                                 kChildIdText + " in process.");
  EXPECT_TRUE(thrown.GetReason().IsSuccess());
  EXPECT_TRUE(host.facade.Requests().empty());
}

TEST_F(SubCommandInOriginalContext, FactoryThatCannotCreateGivesTheCreationError) {
  struct CreationCase {
    const char* name;
    bool throws;  // the factory throws; otherwise it makes no command
  };
  for (const CreationCase& c : {CreationCase{"throwing factory", true}, CreationCase{"no command", false}}) {
    SCOPED_TRACE(c.name);
    SubHost local;
    local.factories.Add(std::make_shared<TestFactory>(
        Id(kChildIdText), 2, u"Infrastructural", [&c]() -> std::unique_ptr<Vum::Command> {
          if (c.throws) throw Failure(0x00770003u);
          return nullptr;
        }));
    ScriptedCommand caller;
    Common::Error thrown;
    caller.body = [&](Vum::ActivityContext&) {
      thrown = ExpectThrows<Common::Error>(
          [&] { (void)Vum::ProcessInOriginalContext(caller, Id(kChildIdText), *argument, nullptr); });
      return Common::Error();
    };
    ASSERT_TRUE(caller.Execute(local.context).IsSuccess());
    EXPECT_THAT(thrown, HasCode(0x0135002Du));
    EXPECT_EQ(thrown.GetLocation().id, 0x8d165e86fb819599u);
    EXPECT_EQ(thrown.GetLocation().line, 459u);
    EXPECT_STREQ(thrown.GetLocation().function, "ProcessInOriginalContext");
    EXPECT_EQ(ConvertToUtf8(thrown.GetText()),
              std::string("The command ") + kChildIdText + " cannot be created for running in process.");
    if (c.throws) {
      // The factory's own error (0x01350015) with the thrown one under it.
      EXPECT_THAT(thrown.GetReason(), HasCode(0x01350015u));
      EXPECT_THAT(thrown.GetReason().GetReason(), HasCode(0x00770003u));
    } else {
      EXPECT_TRUE(thrown.GetReason().IsSuccess());
    }
    EXPECT_TRUE(local.facade.Requests().empty());
  }
}

}  // namespace
