#include "platform/activity_context_standin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/vum/replica/escalation_decision.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;

class Recording final : public Vum::CancelHandler {
 public:
  Recording(const char* name, std::vector<std::string>* log) : name_(name), log_(log) {}
  Common::Error Cancel(const Common::Error& reason) override {
    log_->push_back(name_);
    last_reason = reason;
    return Common::Error();
  }
  Common::Error last_reason;

 private:
  const char* name_;
  std::vector<std::string>* log_;
};

TEST(ActivityContextStandin, CancelsNewestFirstOnceAndLateHandlersAtTheirPush) {
  PlatformStandin::ActivityContextStandin context;
  std::vector<std::string> log;
  Recording a("A", &log), b("B", &log), late("late", &log);
  ASSERT_TRUE(context.PushCancelHandler(a).IsSuccess());
  ASSERT_TRUE(context.PushCancelHandler(b).IsSuccess());
  EXPECT_TRUE(context.Cancel(u"operator", Common::Error(0x00fc0040, u"why", COMMON_ERROR_LOCATION())));
  EXPECT_FALSE(context.Cancel(u"someone else"));
  EXPECT_THAT(log, ::testing::ElementsAre("B", "A"));
  EXPECT_THAT(a.last_reason, HasCode(0x00fc0040u));
  ASSERT_TRUE(context.PushCancelHandler(late).IsSuccess());
  EXPECT_THAT(log, ::testing::ElementsAre("B", "A", "late"));
  Common::String user;
  EXPECT_TRUE(context.GetCancelInfo().GetCancelledBy(user).IsSuccess());
  EXPECT_EQ(user, u"operator");
  context.SetCancelledByError(Common::Error(0x00fc0041, u"unknown", COMMON_ERROR_LOCATION()));
  EXPECT_THAT(context.GetCancelInfo().GetCancelledBy(user), HasCode(0x00fc0041u));
}

TEST(ActivityContextStandin, RefusedPushAndPopLeaveTheStack) {
  PlatformStandin::ActivityContextStandin context;
  std::vector<std::string> log;
  Recording a("A", &log);
  context.SetPushError(Common::Error(0x00fc0042, u"no", COMMON_ERROR_LOCATION()));
  EXPECT_THAT(context.PushCancelHandler(a), HasCode(0x00fc0042u));
  EXPECT_EQ(context.HandlerCount(), 0u);
  context.SetPushError(Common::Error());
  ASSERT_TRUE(context.PushCancelHandler(a).IsSuccess());
  context.SetPopError(Common::Error(0x00fc0043, u"no", COMMON_ERROR_LOCATION()));
  EXPECT_THAT(context.PopCancelHandler(), HasCode(0x00fc0043u));
  EXPECT_EQ(context.HandlerCount(), 1u);
}

TEST(ActivityContextStandin, PopWaitsForACancelInProgress) {
  PlatformStandin::ActivityContextStandin context;
  std::atomic<bool> inside{false}, release{false}, popped{false};
  class Slow final : public Vum::CancelHandler {
   public:
    Slow(std::atomic<bool>* inside, std::atomic<bool>* release) : inside_(inside), release_(release) {}
    Common::Error Cancel(const Common::Error&) override {
      inside_->store(true);
      while (!release_->load()) std::this_thread::yield();
      return Common::Error();
    }

   private:
    std::atomic<bool>* inside_;
    std::atomic<bool>* release_;
  } slow(&inside, &release);
  ASSERT_TRUE(context.PushCancelHandler(slow).IsSuccess());
  std::thread canceller([&] { context.Cancel(u"operator"); });
  while (!inside.load()) std::this_thread::yield();
  std::thread popper([&] {
    (void)context.PopCancelHandler();
    popped.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(popped.load());
  release.store(true);
  canceller.join();
  popper.join();
  EXPECT_TRUE(popped.load());
  EXPECT_EQ(context.HandlerCount(), 0u);
}

constexpr std::chrono::seconds kPatience{10};

Common::Error Failure(uint32_t code) { return Common::Error(code, u"failed", COMMON_ERROR_LOCATION()); }

TEST(ActivityContextStandin, EscalateWaitsForTheAnswerAndTakesItsDecision) {
  PlatformStandin::ActivityContextStandin context;
  const auto issue = Lyx::GetDefaultUnitFactory().CreateString(u"disk full?");
  const std::shared_ptr<const Lyx::View::Unit> solution = Lyx::GetDefaultUnitFactory().CreateString(u"retry");
  Vum::EscalationDecision decision;
  std::atomic<bool> returned{false};
  Common::Error result;
  std::thread escalating([&] {
    result = context.Escalate(*issue, decision);
    returned.store(true);
  });
  ASSERT_TRUE(context.WaitForEscalation(1, kPatience));
  EXPECT_FALSE(context.WaitForEscalation(2, std::chrono::milliseconds(20)));
  EXPECT_TRUE(context.IsEscalationPending());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load());
  context.AnswerEscalation(Failure(0xE0000021), Vum::EscalationDecision{Vum::kDecisionSolve, solution});
  escalating.join();
  EXPECT_THAT(result, HasCode(0xE0000021u));
  EXPECT_EQ(decision.Kind, Vum::kDecisionSolve);
  EXPECT_EQ(decision.Solution, solution);
  const auto issues = context.EscalatedIssues();
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_NE(issues[0].get(), issue.get());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*issues[0], *issue));
  EXPECT_FALSE(context.IsEscalationPending());
  EXPECT_EQ(context.CancelEscalationCount(), 0u);
}

TEST(ActivityContextStandin, AnswersGivenAheadGoToTheNextEscalationsInOrder) {
  PlatformStandin::ActivityContextStandin context;
  context.AnswerEscalation(Common::Error(), Vum::EscalationDecision{7, nullptr});
  context.AnswerEscalation(Failure(0xE0000022), Vum::EscalationDecision{Vum::kDecisionSolve, nullptr});
  const auto first = Lyx::GetDefaultUnitFactory().CreateString(u"first");
  const auto second = Lyx::GetDefaultUnitFactory().CreateString(u"second");
  Vum::EscalationDecision decision;
  EXPECT_TRUE(context.Escalate(*first, decision).IsSuccess());
  EXPECT_EQ(decision.Kind, 7u);
  EXPECT_THAT(context.Escalate(*second, decision), HasCode(0xE0000022u));
  EXPECT_EQ(decision.Kind, Vum::kDecisionSolve);
  const auto issues = context.EscalatedIssues();
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*issues[0], *first));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*issues[1], *second));
}

TEST(ActivityContextStandin, CancelEscalationWithdrawsOnlyAPendingEscalate) {
  PlatformStandin::ActivityContextStandin context;
  context.CancelEscalation();  // nothing pending: only counted
  const auto issue = Lyx::GetDefaultUnitFactory().CreateString(u"issue");
  Vum::EscalationDecision decision;
  Common::Error result;
  std::thread escalating([&] { result = context.Escalate(*issue, decision); });
  ASSERT_TRUE(context.WaitForEscalation(1, kPatience));
  context.CancelEscalation();
  escalating.join();
  EXPECT_THAT(result, HasCode(0xE000000Au));
  EXPECT_EQ(decision.Kind, Vum::kDecisionCancel);
  EXPECT_EQ(decision.Solution, nullptr);
  EXPECT_EQ(context.CancelEscalationCount(), 2u);
  // An answer after the withdrawal waits for the next Escalate.
  context.AnswerEscalation(Common::Error(), Vum::EscalationDecision{Vum::kDecisionSolve, nullptr});
  EXPECT_TRUE(context.Escalate(*issue, decision).IsSuccess());
  EXPECT_EQ(decision.Kind, Vum::kDecisionSolve);
}

}  // namespace
