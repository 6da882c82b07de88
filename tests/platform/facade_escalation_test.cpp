// The facade stand-in's escalating children: the blocking Escalate, the stored activity object
// and its news, escalation notices, and the answers and cancels that messages bring.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "platform/facade_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/vum/command/sub_command_test_support.h"
#include "tests/support/error_matchers.h"
#include "tests/support/waitable_handler.h"

namespace {

using CommandTest::ScriptedCommand;
using SubCommandTest::Factory;
using SubCommandTest::Id;
using SubCommandTest::TestFactory;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Unit = std::shared_ptr<const Lyx::View::Unit>;

constexpr const char* kChildIdText = "6D2E0F41-93B7-4C28-A5D1-7E40B9C3F215";
constexpr std::chrono::seconds kPatience(20);

// What the child's Escalate result holds before it returns.
Common::Error NotReturned() { return Common::Error(0xdead, COMMON_ERROR_LOCATION()); }

uint32_t StateOf(const Lyx::View::Unit& object) {
  return Lyx::Util::GetValue<unsigned int>(Lyx::Util::GetProperty(object, "State").GetValue());
}
// "State N, issues M" of a stored object.
std::string Summary(const Lyx::View::Unit& object) {
  return "State " + std::to_string(StateOf(object)) + ", issues " +
         std::to_string(Lyx::GetArraySize(Lyx::Util::GetProperty(object, "EscalatedIssue").GetValue()));
}

using Handler = TestSupport::WaitableHandler;

// The stored object as reports and news show it; the post office's thread writes, the test
// reads after the request's completion.
class ObjectLog final : public Zud::WrappedReportReader, public Zud::SubscriptionReader {
 public:
  void ReadObject(const Lyx::View::Unit& object) override {
    entries.push_back("report " + Summary(object));
    last = Lyx::Util::Copy(object, Factory());
  }
  void ObjectCreated(const Lyx::View::Unit& object) override { entries.push_back("created " + Summary(object)); }
  void ObjectChanged(const Lyx::View::Unit& object, const Lyx::View::Unit&) override {
    entries.push_back("changed " + Summary(object));
    last = Lyx::Util::Copy(object, Factory());
  }
  void ObjectDeleted(const Lyx::View::Unit&) override { entries.push_back("deleted"); }
  std::vector<std::string> entries;
  Unit last;
};

// Notices of escalation, locked: they come on the child's thread or inside Listen.
class EscalationNotices final : public Runtime::NullActivityListener {
 public:
  void OnEscalation(const Common::Guid& id, const Lyx::View::Unit& issue) override {
    std::lock_guard<std::mutex> hold(lock_);
    ids_.push_back(id);
    issues_.push_back(Lyx::Util::Copy(issue, Factory()));
    signal_.notify_all();
  }
  bool WaitFor(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(lock_);
    return signal_.wait_for(hold, timeout, [&] { return issues_.size() >= count; });
  }
  std::vector<Unit> Issues() const {
    std::lock_guard<std::mutex> hold(lock_);
    return issues_;
  }
  std::vector<Common::Guid> Ids() const {
    std::lock_guard<std::mutex> hold(lock_);
    return ids_;
  }

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable signal_;
  std::vector<Common::Guid> ids_;
  std::vector<Unit> issues_;
};

struct FacadeEscalation : ::testing::Test {
  FacadeEscalation() : facade(factories, &host.services) {
    post_office.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
    post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Unit(Lyx::Util::Merge(object, change, Factory()));
    });
    facade.SetPostOffice(&post_office, [](const Lyx::View::Unit& before, const Lyx::View::Unit& after) {
      return Unit(Lyx::Util::Diff(before, after, Factory()));
    });
    facade.Connect(messages);
    // Escalates `issue` once the gate opens, keeps what Escalate gave, then ends.
    factories.Add(std::make_shared<TestFactory>(Id(kChildIdText), 0, u"Business", [this] {
      auto command = std::make_unique<ScriptedCommand>();
      command->body = [this](Vum::ActivityContext& context) {
        while (!gate.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        decision.Kind = 9;
        escalated = context.Escalate(*issue, decision);
        return Common::Error();
      };
      return command;
    }));
  }

  Vum::CommandActivityRequest Request() const {
    Vum::CommandActivityRequest request;
    request.CommandId = Id(kChildIdText);
    request.Argument = Unit(Factory().CreateComposite());
    return request;
  }
  // Subscribes `log` to the child's object; the report comes before this returns.
  void Subscribe(const Common::Guid& id, ObjectLog& log, std::unique_ptr<Zud::Subscription>& slot) {
    Handler handler;
    (void)post_office.Subscribe(CORE_ENTRY_POINT(), Zud::ViewSpec{Vum::MakeActivityKeyPattern(id), nullptr},
                                log.GetReportReader(), slot, handler);
    ASSERT_THAT(handler.Wait(), IsSuccess());
    ASSERT_NE(slot, nullptr);
  }
  // Hands the news queued so far to `log`.
  void ReadNews(Zud::Subscription& subscription, ObjectLog& log) {
    post_office.WaitIdle();
    Handler handler;
    (void)subscription.ReadNews(log, handler);
    ASSERT_THAT(handler.Wait(), IsSuccess());
  }
  Vum::ControlMessage Message(const Common::Guid& id, uint32_t kind, Unit payload) const {
    Vum::ControlMessage message;
    message.ActivityId = id;
    message.Kind = kind;
    message.Payload = std::move(payload);
    return message;
  }

  CommandTest::Host host;
  PlatformStandin::CommandFactoriesStandin factories;
  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::MessageProcessorStandin messages;
  std::atomic<bool> gate{false};
  const Unit issue = Unit(Factory().CreateString(u"disk full?"));
  // Written on the child's thread before its end; read after WaitDone.
  Common::Error escalated = NotReturned();
  Vum::EscalationDecision decision;
  PlatformStandin::FacadeStandin facade;
};

TEST_F(FacadeEscalation, EscalatedChildIsStoredAsState2WithItsIssueUntilTheSolutionComes) {
  std::unique_ptr<Runtime::ActivityClient> client = facade.StartActivity(Request());
  const std::shared_ptr<PlatformStandin::FacadeChild> child = facade.Children()[0];
  auto notices = std::make_shared<EscalationNotices>();
  const auto listening = client->Listen(notices, Runtime::kListenEscalation);
  ObjectLog log;
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(client->GetActivityId(), log, subscription);
  ASSERT_NE(log.last, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(Lyx::Util::GetProperty(*log.last, "ID").GetValue(),
                                    *Factory().CreateGuid(client->GetActivityId())));
  gate = true;
  ASSERT_TRUE(child->WaitForEscalation(1, kPatience));
  EXPECT_TRUE(child->IsEscalationPending());
  EXPECT_EQ(child->State(), 2u);
  ReadNews(*subscription, log);
  const Unit issues = Unit(Lyx::Util::Copy(Lyx::Util::GetProperty(*log.last, "EscalatedIssue").GetValue(), Factory()));
  ASSERT_EQ(Lyx::GetArraySize(*issues), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*Lyx::GetArrayElement(*issues, 0), *issue));
  // The child wakes the waiter before it tells the listeners.
  ASSERT_TRUE(notices->WaitFor(1, kPatience));
  ASSERT_EQ(notices->Issues().size(), 1u);
  EXPECT_EQ(notices->Ids()[0], client->GetActivityId());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*notices->Issues()[0], *issue));
  EXPECT_FALSE(child->IsDone());

  const Unit solution = Unit(Factory().CreateString(u"retry"));
  ASSERT_THAT(messages.Send(Message(client->GetActivityId(), Vum::kControlSolution, solution)), IsSuccess());
  EXPECT_EQ(child->State(), 1u);
  EXPECT_THAT(child->WaitDone(), IsSuccess());
  EXPECT_THAT(escalated, IsSuccess());
  EXPECT_EQ(decision.Kind, Vum::kDecisionSolve);
  EXPECT_EQ(decision.Solution, solution);
  EXPECT_EQ(child->CancelRequests(), 0);
  EXPECT_FALSE(child->AnswerEscalation(solution));
  ReadNews(*subscription, log);
  EXPECT_THAT(log.entries, ::testing::ElementsAre("report State 1, issues 0", "changed State 2, issues 1",
                                                  "changed State 1, issues 1"));
}

TEST_F(FacadeEscalation, MessagesEndThePendingEscalateByTheirKind) {
  struct Case {
    uint32_t kind;
    bool with_payload;
    uint32_t decision_kind;
    bool solution_passed;
    int cancel_requests;
  };
  const Case cases[] = {
      {Vum::kControlSolution, true, Vum::kDecisionSolve, true, 0},
      {Vum::kControlSolution, false, Vum::kDecisionSolve, false, 0},
      {Vum::kControlCancel, true, Vum::kDecisionCancel, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.with_payload ? " with payload" : " without payload"));
    escalated = NotReturned();
    gate = true;
    std::unique_ptr<Runtime::ActivityClient> client = facade.StartActivity(Request());
    const std::shared_ptr<PlatformStandin::FacadeChild> child = facade.Children().back();
    ASSERT_TRUE(child->WaitForEscalation(1, kPatience));
    const Unit payload = c.with_payload ? Unit(Factory().CreateString(u"payload")) : nullptr;
    // A message for nobody changes nothing.
    EXPECT_FALSE(facade.Deliver(Message(Id("00000000-0000-0000-0000-0000000000AB"), c.kind, payload)));
    EXPECT_TRUE(child->IsEscalationPending());
    ASSERT_THAT(messages.Send(Message(client->GetActivityId(), c.kind, payload)), IsSuccess());
    (void)child->WaitDone();
    EXPECT_THAT(escalated, IsSuccess());
    EXPECT_EQ(decision.Kind, c.decision_kind);
    EXPECT_EQ(decision.Solution, c.solution_passed ? payload : nullptr);
    EXPECT_EQ(child->CancelRequests(), c.cancel_requests);
    EXPECT_EQ(child->State(), 1u);
    EXPECT_FALSE(child->IsEscalationPending());
  }
}

TEST_F(FacadeEscalation, LateEscalationListenerHearsThePendingIssueOnly) {
  std::unique_ptr<Runtime::ActivityClient> client = facade.StartActivity(Request());
  const std::shared_ptr<PlatformStandin::FacadeChild> child = facade.Children()[0];
  auto before = std::make_shared<EscalationNotices>();
  const auto early = client->Listen(before, Runtime::kListenEscalation);
  EXPECT_TRUE(before->Issues().empty());
  gate = true;
  ASSERT_TRUE(child->WaitForEscalation(1, kPatience));
  auto late = std::make_shared<EscalationNotices>();
  auto other_flags = std::make_shared<EscalationNotices>();
  const auto late_handle = client->Listen(late, Runtime::kListenEscalation);
  const auto other_handle = client->Listen(other_flags, Runtime::kListenState | Runtime::kListenProgress);
  ASSERT_EQ(late->Issues().size(), 1u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*late->Issues()[0], *issue));
  EXPECT_TRUE(other_flags->Issues().empty());
  EXPECT_EQ(before->Issues().size(), 1u);
  ASSERT_TRUE(child->AnswerEscalation(nullptr));
  EXPECT_THAT(child->WaitDone(), IsSuccess());
  auto after = std::make_shared<EscalationNotices>();
  (void)client->Listen(after, Runtime::kListenEscalation);
  EXPECT_TRUE(after->Issues().empty());
}

TEST_F(FacadeEscalation, StateSetByAnotherPartyLeavesTheEscalatePending) {
  std::unique_ptr<Runtime::ActivityClient> client = facade.StartActivity(Request());
  const std::shared_ptr<PlatformStandin::FacadeChild> child = facade.Children()[0];
  EXPECT_FALSE(child->AnswerEscalation(nullptr));  // nothing pending yet
  ObjectLog log;
  std::unique_ptr<Zud::Subscription> subscription;
  Subscribe(client->GetActivityId(), log, subscription);
  gate = true;
  ASSERT_TRUE(child->WaitForEscalation(1, kPatience));
  child->SetState(1);
  EXPECT_EQ(child->State(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(child->IsEscalationPending());
  EXPECT_FALSE(child->IsDone());
  ReadNews(*subscription, log);
  EXPECT_THAT(log.entries, ::testing::ElementsAre("report State 1, issues 0", "changed State 2, issues 1",
                                                  "changed State 1, issues 1"));
  client->Cancel();
  (void)child->WaitDone();
  EXPECT_EQ(decision.Kind, Vum::kDecisionCancel);
}

TEST_F(FacadeEscalation, CancelledChildEscalatesNothing) {
  std::unique_ptr<Runtime::ActivityClient> client = facade.StartActivity(Request());
  const std::shared_ptr<PlatformStandin::FacadeChild> child = facade.Children()[0];
  client->Cancel();
  gate = true;
  (void)child->WaitDone();
  auto notices = std::make_shared<EscalationNotices>();
  (void)client->Listen(notices, Runtime::kListenEscalation);
  Vum::EscalationDecision late{Vum::kDecisionSolve, issue};
  EXPECT_THAT(child->Escalate(*issue, late), IsSuccess());
  EXPECT_EQ(late.Kind, Vum::kDecisionCancel);
  EXPECT_EQ(late.Solution, nullptr);
  EXPECT_TRUE(child->EscalatedIssues().empty());
  EXPECT_TRUE(notices->Issues().empty());
  EXPECT_EQ(child->State(), 1u);
}

TEST_F(FacadeEscalation, ClosingFacadeEndsAPendingEscalate) {
  std::shared_ptr<PlatformStandin::FacadeChild> child;
  {
    PlatformStandin::FacadeStandin closing(factories, &host.services);
    (void)closing.StartActivity(Request());
    child = closing.Children()[0];
    gate = true;
    ASSERT_TRUE(child->WaitForEscalation(1, kPatience));
  }
  EXPECT_TRUE(child->IsDone());
  EXPECT_THAT(escalated, HasCode(0xE000000Bu));
  EXPECT_EQ(decision.Kind, 9u);
}

}  // namespace
