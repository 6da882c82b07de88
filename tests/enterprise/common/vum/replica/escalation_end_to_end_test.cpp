// An escalation from a command running in a facade child, followed by the caller's activity
// replica into the caller's context: the answer, the cancel and the withdrawal, over the
// stand-ins of the facade, the post office, the message processor and the context.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/vum/replica/activity_replica.h"
#include "enterprise/common/vum/replica/escalation_decision.h"
#include "platform/activity_context_standin.h"
#include "platform/facade_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/common/vum/command/sub_command_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using CommandTest::ScriptedCommand;
using SubCommandTest::Factory;
using SubCommandTest::Id;
using SubCommandTest::TestFactory;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Clock = std::chrono::steady_clock;
using Unit = std::shared_ptr<const Lyx::View::Unit>;

// World registers its command factory under this id and StartAndFollow puts the same id into the
// request, so the two must stay equal for the child to run the scripted command.
constexpr const char* kChildIdText = "A4C81F30-5B2D-4E96-8F07-1D3E6B92C5A8";
// Upper bound for the waits on other threads. The waits on futures and WaitUntil return as soon as
// they are satisfied, so the length costs time only when a test fails.
constexpr std::chrono::seconds kPatience(20);

Unit Issue() {
  std::unique_ptr<Lyx::Construction::Unit> issue = Factory().CreateComposite();
  Lyx::Util::AddProperty(*issue, "Question", Factory().CreateString(u"overwrite?"), Factory());
  return Unit(std::move(issue));
}

// Polls once a millisecond and looks at the condition before the clock, so a condition that
// already holds returns true without sleeping. Running out of time gives false and no failure of
// its own, which is why callers wrap the call in ASSERT_TRUE.
template <typename Condition>
bool WaitUntil(const Condition& condition) {
  const auto give_up = Clock::now() + kPatience;
  while (!condition()) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// What the child's Escalate gave; written on the child's thread before its end.
struct Escalated {
  // Starts as a failure code, so a child that never came back from Escalate cannot pass a check
  // for success.
  Common::Error result = Common::Error(0xdead, COMMON_ERROR_LOCATION_AT(0x2000, "Test", 1));
  Vum::EscalationDecision decision;
};

// The caller (the host's context with its services) and the child's world (facade, post
// office, message processor) share one service provider.
struct World {
  // The facade takes references to the factories and to the host's services, so both must exist
  // before it.
  explicit World(PlatformStandin::ActivityContextStandin& caller_context) : facade(factories, &host.services) {
    post_office.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
    post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Unit(Lyx::Util::Merge(object, change, Factory()));
    });
    // Diff is the counterpart of the Merge above: it turns two states of a unit into a change, and
    // Merge applies such a change to an object.
    facade.SetPostOffice(&post_office, [](const Lyx::View::Unit& before, const Lyx::View::Unit& after) {
      return Unit(Lyx::Util::Diff(before, after, Factory()));
    });
    facade.Connect(messages);
    processor_component.Offer<Vum::MessageProcessor>(&messages);
    post_office_component.Offer<Zud::PostOffice>(&post_office);
    host.services.Register(304, &processor_component);
    host.services.Register(272, &post_office_component);
    // Run gets the caller's context but no post office or message processor in its parameters. The
    // context therefore has to carry the services on which both were just registered.
    caller_context.SetServices(&host.services);
    // Escalates the issue; solved it succeeds, else it fails with 0x00770021.
    factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), 0, u"Business", [this] {
      auto command = std::make_unique<ScriptedCommand>();
      command->body = [this](Vum::ActivityContext& context) {
        escalated.result = context.Escalate(*issue, escalated.decision);
        // The decision's Kind alone picks the outcome; the code returned by Escalate is only
        // stored. A cancel decision thus makes the command fail with 0x00770021, which the cancel
        // test finds again as the reason of Run's error.
        if (escalated.decision.Kind == Vum::kDecisionSolve) return Common::Error();
        return CommandTest::Failure(0x00770021u, u"not solved");
      };
      return command;
    }));
  }

  // Starts the child and follows it on a thread of its own; the future holds Run's result.
  std::future<Common::Error> StartAndFollow(PlatformStandin::ActivityContextStandin& caller_context) {
    Vum::CommandActivityRequest request;
    request.CommandId = Id(kChildIdText);
    request.Argument = Unit(Factory().CreateComposite());
    Vum::ReplicaParameters parameters;
    parameters.client = std::shared_ptr<Runtime::ActivityClient>(facade.StartActivity(request));
    parameters.first = 0;
    parameters.last = 100;
    parameters.total = 100;
    // Each test starts one child per World, so the last child is the one just started. It is
    // stored before the following thread begins, and tests may use it as soon as this method
    // returns.
    child = facade.Children().back();
    // The parameters are copied because they are local to this call, while the context is captured
    // by reference and must outlive the future. The tests declare context, world and future in
    // that order: the future is destroyed first, and its destructor waits for Run while the other
    // two still exist.
    return std::async(std::launch::async, [parameters, &caller_context] {
      return Vum::ActivityReplica::Run(COMMON_LINE_TAG(), parameters, caller_context);
    });
  }

  CommandTest::Host host;
  PlatformStandin::CommandFactoriesStandin factories;
  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::MessageProcessorStandin messages;
  PlatformStandin::ComponentStandin processor_component;
  PlatformStandin::ComponentStandin post_office_component;
  const Unit issue = Issue();
  Escalated escalated;
  std::shared_ptr<PlatformStandin::FacadeChild> child;
  // Declared last because its constructor uses the factories and the host above. It is also
  // destroyed first, before the objects it was given pointers to.
  PlatformStandin::FacadeStandin facade;
};

TEST(EscalationEndToEnd, SolveFromTheCallersContextReachesTheChild) {
  // A solve without a solution answers the child too, with a message of kind 0 and no payload.
  for (const bool with_solution : {true, false}) {
    SCOPED_TRACE(with_solution ? "with a solution" : "without a solution");
    PlatformStandin::ActivityContextStandin context;
    World world(context);
    std::future<Common::Error> run = world.StartAndFollow(context);
    ASSERT_TRUE(context.WaitForEscalation(1, kPatience));
    const auto issues = context.EscalatedIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*issues[0], *world.issue));
    // State is 2 while the child waits for its answer, and 1 is expected further down once it has
    // ended.
    EXPECT_EQ(world.child->State(), 2u);

    const Unit solution = with_solution ? Unit(Factory().CreateString(u"overwrite")) : nullptr;
    context.AnswerEscalation(Common::Error(), Vum::EscalationDecision{Vum::kDecisionSolve, solution});
    ASSERT_EQ(run.wait_for(kPatience), std::future_status::ready);
    EXPECT_THAT(run.get(), IsSuccess());
    // The child's end is awaited before the escalated fields are read, because its own thread
    // writes them without a lock.
    EXPECT_THAT(world.child->WaitDone(), IsSuccess());
    EXPECT_THAT(world.escalated.result, IsSuccess());
    EXPECT_EQ(world.escalated.decision.Kind, Vum::kDecisionSolve);
    // An ASSERT, since the comparison below dereferences the solution.
    ASSERT_EQ(world.escalated.decision.Solution != nullptr, with_solution);
    if (with_solution) {
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*world.escalated.decision.Solution, *solution));
    }
    EXPECT_EQ(world.child->State(), 1u);
    // A solution travels only as a control message. The cancel test, by contrast, expects one
    // cancel request besides its message.
    EXPECT_EQ(world.child->CancelRequests(), 0);
    const std::vector<Vum::ControlMessage> sent = world.messages.Messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ActivityId, world.child->GetActivityId());
    EXPECT_EQ(sent[0].Kind, Vum::kControlSolution);
    EXPECT_EQ(sent[0].Payload != nullptr, with_solution);
    EXPECT_EQ(context.CancelEscalationCount(), 0u);
  }
}

TEST(EscalationEndToEnd, UntouchedDecisionCancelsTheChild) {
  PlatformStandin::ActivityContextStandin context;
  World world(context);
  std::future<Common::Error> run = world.StartAndFollow(context);
  ASSERT_TRUE(context.WaitForEscalation(1, kPatience));
  // The decision is left as constructed, and both the child's decision and the message sent turn
  // out to be a cancel. An answer that reports success without choosing anything therefore never
  // counts as a solve.
  context.AnswerEscalation(Common::Error(), Vum::EscalationDecision{});
  ASSERT_EQ(run.wait_for(kPatience), std::future_status::ready);
  const Common::Error outcome = run.get();
  // The child's run ends as a command cancelled through its client.
  EXPECT_THAT(outcome, HasCode(0x0135005Eu));
  EXPECT_THAT(outcome, TestSupport::TextIs("The command was cancelled by facade."));
  EXPECT_THAT(outcome.GetReason(), HasCode(0x00770021u));
  EXPECT_EQ(world.child->CancelRequests(), 1);
  EXPECT_EQ(world.escalated.decision.Kind, Vum::kDecisionCancel);
  EXPECT_EQ(world.escalated.decision.Solution, nullptr);
  EXPECT_EQ(world.child->State(), 1u);
  const std::vector<Vum::ControlMessage> sent = world.messages.Messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].ActivityId, world.child->GetActivityId());
  EXPECT_EQ(sent[0].Kind, Vum::kControlCancel);
  EXPECT_EQ(sent[0].Payload, nullptr);
}

TEST(EscalationEndToEnd, ChildLeavingTheEscalatedStateWithdrawsTheQuestionAfterASecond) {
  PlatformStandin::ActivityContextStandin context;
  World world(context);
  std::future<Common::Error> run = world.StartAndFollow(context);
  ASSERT_TRUE(context.WaitForEscalation(1, kPatience));
  // Taken before the state changes, so the measured time cannot come out shorter than the real
  // delay. The 900 ms checked below leave some tolerance under the nominal second.
  const Clock::time_point left = Clock::now();
  // This changes only the State that the replica sees. The command stays blocked in Escalate, as
  // the check on the child further down shows.
  world.child->SetState(1);
  ASSERT_TRUE(WaitUntil([&] { return context.CancelEscalationCount() > 0; }));
  EXPECT_GE(Clock::now() - left, std::chrono::milliseconds(900));
  ASSERT_TRUE(WaitUntil([&] { return !context.IsEscalationPending(); }));
  // The child still waits; the test answers it itself.
  EXPECT_TRUE(world.child->IsEscalationPending());
  // The answer goes straight to the child and bypasses the message processor, so the list of
  // messages must still be empty at the end.
  ASSERT_TRUE(world.child->AnswerEscalation(Unit(Factory().CreateString(u"from elsewhere"))));
  ASSERT_EQ(run.wait_for(kPatience), std::future_status::ready);
  EXPECT_THAT(run.get(), IsSuccess());
  EXPECT_TRUE(world.messages.Messages().empty());
  EXPECT_EQ(context.CancelEscalationCount(), 1u);
}

// The child's State leaves 2 while the caller's answer comes: at most one message, and none
// once the question was withdrawn.
TEST(EscalationEndToEndConcurrency, StateRacingTheAnswer) {
  const auto stop = Clock::now() + std::chrono::seconds(3);
  // The time limit is checked only between rounds, so a round already begun is always finished.
  for (int round = 0; round < 30 && Clock::now() < stop; ++round) {
    PlatformStandin::ActivityContextStandin context;
    World world(context);
    std::future<Common::Error> run = world.StartAndFollow(context);
    ASSERT_TRUE(context.WaitForEscalation(1, kPatience));
    const Unit solution = Unit(Factory().CreateString(u"overwrite"));
    std::thread leaving([&] { world.child->SetState(1); });
    std::thread answering(
        [&] { context.AnswerEscalation(Common::Error(), Vum::EscalationDecision{Vum::kDecisionSolve, solution}); });
    // Both threads are joined before the next ASSERT, because leaving the function with a joinable
    // std::thread would terminate the process.
    leaving.join();
    answering.join();
    // Whatever won, the caller's question ends; a child the answer never reached is ended here.
    ASSERT_TRUE(WaitUntil([&] { return !context.IsEscalationPending(); }));
    (void)world.child->AnswerEscalation(nullptr);
    // Success is expected whichever side won: the child got the solution, or it got the direct
    // answer above, which counts as a solve even without a solution.
    ASSERT_EQ(run.wait_for(kPatience), std::future_status::ready);
    EXPECT_THAT(run.get(), IsSuccess());
    const std::vector<Vum::ControlMessage> sent = world.messages.Messages();
    ASSERT_LE(sent.size(), 1u);
    // The implication runs one way. An answer dropped before the withdrawal was due leaves both
    // counts at zero, so no withdrawal does not mean that a message was sent.
    if (context.CancelEscalationCount() > 0) {
      EXPECT_TRUE(sent.empty());
    }
    for (const Vum::ControlMessage& message : sent) EXPECT_EQ(message.Kind, Vum::kControlSolution);
  }
}

}  // namespace
