// The escalation logic over the post office and message processor stand-ins, with a callback
// that blocks until the test answers or the question is withdrawn.
#include "enterprise/common/vum/replica/escalation_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/vum/replica/detail/escalation_logic_impl.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace {

using namespace LyxTest;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Clock = std::chrono::steady_clock;
using Unit = std::shared_ptr<const Lyx::View::Unit>;

constexpr std::chrono::seconds kPatience(20);

// Spreads n over the last four bytes, highest first, so different numbers give different ids.
// IdOf(0x0A0B0C0D) starts with E5 and ends with 0A 0B 0C 0D.
Common::Guid IdOf(uint32_t n) {
  return GuidOf({0xE5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                 static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
}

// A stored activity object.
Unit Activity(const Common::Guid& id, unsigned int state, std::u16string name = u"task") {
  // The ID and the "Is" trait are what the logic's subscription matches on, so an activity built
  // without either would not be found. State must be a DWord; a string there makes the logic
  // throw.
  return Unit(WithTrait(Composite(Prop("ID", Guid(id)), Prop("Name", Str(std::move(name))), Prop("State", DWord(state))),
                        "Is", Str(u"Vum::History::Plain::Activity")));
}

// Tests give whole units for before and after and leave the change to Diff, in the form that the
// post office's merger applies.
Unit ChangeOf(const Unit& before, const Unit& after) { return Unit(Lyx::Util::Diff(*before, *after, Factory())); }

Unit Issue() { return Unit(Composite(Prop("Question", Str(u"overwrite?")))); }

Common::Error Failure(uint32_t code) { return Common::Error(code, u"refused", COMMON_ERROR_LOCATION()); }

// Blocks in Escalate until answered or withdrawn; a withdrawn question returns 0xE0000099.
class BlockingCallback final : public Vum::EscalationCallback {
 public:
  Common::Error Escalate(const Common::Guid& activity_id, const Lyx::View::Unit& issue,
                         Vum::EscalationDecision& decision) override {
    std::unique_lock<std::mutex> hold(mutex_);
    ++escalations_;
    asked_id_ = activity_id;
    // The issue is only borrowed for the duration of the call, so a copy is kept for AskedIssueIs
    // to compare later.
    asked_issue_ = Lyx::Util::Copy(issue, Factory());
    // The decision is recorded as it was handed in, before an answer can overwrite it. This is how
    // tests see the default that the logic starts from.
    given_kind_ = decision.Kind;
    given_solution_ = decision.Solution != nullptr;
    changed_.notify_all();
    // One condition variable serves this wait, WaitAsked and WaitWithdrawn, hence notify_all and a
    // predicate in each. The predicate also covers an answer given before the question: the wait
    // then returns at once.
    changed_.wait(hold, [this] { return answer_.has_value() || withdrawn_; });
    // An answer takes precedence over a withdrawal when both are set by the time this thread
    // wakes. The late answer is then returned as if nothing had happened, and the logic itself has
    // to drop it.
    if (!answer_.has_value()) return Common::Error(0xE0000099, u"withdrawn", COMMON_ERROR_LOCATION());
    // Written before the throw and before the result is returned, so a failing or throwing
    // callback can still leave a decision behind. The logic must not act on it.
    if (answer_->decision) decision = *answer_->decision;
    // Runs with the mutex held. An exception releases it on the way out, but the function must not
    // call back into this object, as the mutex is not recursive.
    if (answer_->thrown) answer_->thrown();
    return answer_->result;
  }
  // Called from another thread while Escalate is blocked. That works because the wait in Escalate
  // gives up the mutex.
  Common::Error CancelEscalation() override {
    std::lock_guard<std::mutex> hold(mutex_);
    ++withdrawals_;
    withdrawn_at_ = Clock::now();
    withdrawn_ = true;
    changed_.notify_all();
    return Common::Error();
  }

  // Answers the pending or the next question: `decision` (when given) replaces the one handed
  // in, then `thrown` (when given) runs and may throw, else `result` is returned.
  void Answer(Common::Error result, std::optional<Vum::EscalationDecision> decision = std::nullopt,
              std::function<void()> thrown = {}) {
    std::lock_guard<std::mutex> hold(mutex_);
    // The answer is never cleared, so it would also serve each later question put to the same
    // callback.
    answer_ = Reply{std::move(result), std::move(decision), std::move(thrown)};
    changed_.notify_all();
  }
  bool WaitAsked() {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, kPatience, [this] { return escalations_ > 0; });
  }
  bool WaitWithdrawn() {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, kPatience, [this] { return withdrawals_ > 0; });
  }
  int Escalations() const { return Read([this] { return escalations_; }); }
  int Withdrawals() const { return Read([this] { return withdrawals_; }); }
  Clock::time_point WithdrawnAt() const { return Read([this] { return withdrawn_at_; }); }
  Common::Guid AskedId() const { return Read([this] { return asked_id_; }); }
  // False when no question has been asked yet, so a missing question and a wrong issue fail the
  // same check.
  bool AskedIssueIs(const Lyx::View::Unit& issue) const {
    return Read([&] { return asked_issue_ != nullptr && Lyx::Util::UnitsEqual(*asked_issue_, issue); });
  }
  // The decision handed in: kind and whether it carried a solution.
  uint32_t GivenKind() const { return Read([this] { return given_kind_; }); }
  bool GivenSolution() const { return Read([this] { return given_solution_; }); }

 private:
  struct Reply {
    Common::Error result;
    std::optional<Vum::EscalationDecision> decision;
    std::function<void()> thrown;
  };
  // The lambdas return values, not references, so the result is copied while the lock is held and
  // can be used after it is released.
  template <typename F>
  std::invoke_result_t<F> Read(F read) const {
    std::lock_guard<std::mutex> hold(mutex_);
    return read();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Reply> answer_;
  bool withdrawn_ = false;
  int escalations_ = 0;
  int withdrawals_ = 0;
  Clock::time_point withdrawn_at_{};
  Common::Guid asked_id_;
  std::unique_ptr<Lyx::Construction::Unit> asked_issue_;
  // This and the flag below start with values that the tests do not expect (they want 1 and
  // false), so a question that never recorded its decision cannot pass.
  uint32_t given_kind_ = 99;
  bool given_solution_ = true;
};

class EscalationLogicTest : public ::testing::Test {
 protected:
  EscalationLogicTest() {
    post_office_.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
      return Lyx::MatchUnit(object, pattern);
    });
    post_office_.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
      return Unit(Lyx::Util::Merge(object, change, Factory()));
    });
  }
  ~EscalationLogicTest() override {
    // Never leave a blocked escalation behind.
    callback_.Answer(Common::Error());
    // Result() takes the value out of the future and leaves it invalid, and waiting on an invalid
    // future is undefined. The wait is needed when a test stopped early: the escalation uses
    // members that are about to be destroyed.
    if (running_.valid()) running_.wait();
  }

  // Stores the activity in `state` and starts the escalation about it on another thread.
  void Start(unsigned int state, const Common::Guid& id = IdOf(1)) {
    id_ = id;
    stored_ = Activity(id, state);
    // The activity is stored before the escalation starts, so the subscription finds it at once in
    // the given state. The key is kept because later changes address the object by it.
    key_ = post_office_.Put(stored_);
    // The other thread reads id_, issue_ and callback_ through this. Tests therefore call Start
    // once and do not assign id_ afterwards; SetState writes only stored_, which the escalation
    // does not read.
    running_ = std::async(std::launch::async, [this] {
      return logic_.Escalate(COMMON_LINE_TAG(), id_, *issue_, callback_);
    });
  }
  // The State of the stored activity becomes `state`, as the activity itself would set it.
  void SetState(unsigned int state, std::u16string name = u"task") {
    const Unit next = Activity(id_, state, std::move(name));
    // The change is worked out against stored_, so stored_ has to follow every step. After
    // "renamed", the change to "renamed again" starts from "renamed" and not from the first name.
    post_office_.Change(key_, ChangeOf(stored_, next));
    stored_ = next;
  }
  // Waits for the escalation's end; 0xdead when it has not ended in time.
  Common::Error Result() {
    if (running_.wait_for(kPatience) != std::future_status::ready) return Common::Error(0xdead, COMMON_ERROR_LOCATION());
    return running_.get();
  }
  // Once the subscription and its news reading are gone.
  void ExpectMonitoringEnded() {
    post_office_.WaitIdle();
    EXPECT_EQ(post_office_.LiveSubscriptions(), 0u);
    EXPECT_EQ(post_office_.WaitingReads(), 0u);
  }

  PlatformStandin::PostOfficeStandin post_office_;
  PlatformStandin::MessageProcessorStandin processor_;
  Vum::EscalationLogic logic_{&post_office_, &Factory(), &processor_};
  BlockingCallback callback_;
  const Unit issue_ = Issue();
  Common::Guid id_;
  Unit stored_;
  uint64_t key_ = 0;
  // Last member, so it is destroyed first. The destructor of a future from std::async waits for
  // its thread, which still uses the members above.
  std::future<Common::Error> running_;
};

TEST_F(EscalationLogicTest, ActivityNoLongerEscalatedAtTheStartAsksNothing) {
  Start(1);
  EXPECT_THAT(Result(), IsSuccess());
  EXPECT_EQ(callback_.Escalations(), 0);
  EXPECT_TRUE(processor_.Messages().empty());
  // The single subscription shows that the logic learned the state by subscribing and reading the
  // object, not by giving up earlier.
  EXPECT_EQ(post_office_.SubscribeCount(), 1u);
  ExpectMonitoringEnded();
}

TEST_F(EscalationLogicTest, SubscribesToTheActivityByItsKey) {
  Start(1, IdOf(0x0A0B0C0D));
  EXPECT_THAT(Result(), IsSuccess());
  const std::vector<Zud::ViewSpec> views = post_office_.SubscribeViews();
  ASSERT_EQ(views.size(), 1u);
  // The pattern holds the ID and the trait but no State. The activity thus goes on matching when
  // its State changes, which is how the logic can hear that it left state 2.
  const Unit key = Unit(WithTrait(Composite(Prop("ID", Guid(IdOf(0x0A0B0C0D)))), "Is",
                                  Str(u"Vum::History::Plain::Activity")));
  ASSERT_NE(views[0].pattern, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*views[0].pattern, *key));
}

TEST_F(EscalationLogicTest, FailedSubscribeIsTheReasonOfTheEscalationError) {
  // Set before Start, because the other thread subscribes as soon as it runs.
  post_office_.FailNextSubscribe(Failure(0xE0000021));
  Start(2);
  const Common::Error result = Result();
  EXPECT_THAT(result, HasCode(0x01350033u));
  EXPECT_STREQ(result.GetLocation().file, "enterprise/common/vum/replica/escalation_logic");
  EXPECT_STREQ(result.GetLocation().function, "StartMonitoring");
  // File, function and line are compared as literal values, so the error raised on this path must
  // keep reporting exactly these.
  EXPECT_EQ(result.GetLocation().line, 164u);
  EXPECT_THAT(result.GetReason(), HasCode(0xE0000021u));
  EXPECT_EQ(callback_.Escalations(), 0);
  EXPECT_TRUE(processor_.Messages().empty());
}

// How the callback answers while the activity stays escalated, and what the activity gets.
struct AnswerCase {
  const char* name;
  std::function<void(BlockingCallback&, const Unit& solution)> answer;
  // The message sent: nullopt for none.
  std::optional<uint32_t> kind;
  // Looked at only when a kind is given; without a message there is no payload to check.
  bool with_solution;
  // 0 for success.
  uint32_t result_code;
  // The code of the wrapped error, compared only when result_code is not 0.
  uint32_t reason_code;
};

TEST_F(EscalationLogicTest, AnswerWhileEscalatedIsSentOrFails) {
  const Unit solution = Unit(Composite(Prop("Overwrite", Bool(true))));
  // Kind 0 sends a solution message, with or without a payload. Kind 1 sends a cancel and drops a
  // solution that came with it. Kind 2 sends nothing and still succeeds. A returned failure or a
  // thrown Common::Error outweighs the decision: nothing is sent, and the error becomes the reason
  // of 0x01350033.
  const AnswerCase cases[] = {
      {"untouched decision cancels", [](BlockingCallback& c, const Unit&) { c.Answer(Common::Error()); },
       Vum::kControlCancel, false, 0, 0},
      {"solution",
       [](BlockingCallback& c, const Unit& s) { c.Answer(Common::Error(), Vum::EscalationDecision{0, s}); },
       Vum::kControlSolution, true, 0, 0},
      {"solve without a solution",
       [](BlockingCallback& c, const Unit&) { c.Answer(Common::Error(), Vum::EscalationDecision{0, nullptr}); },
       Vum::kControlSolution, false, 0, 0},
      {"explicit cancel",
       [](BlockingCallback& c, const Unit& s) { c.Answer(Common::Error(), Vum::EscalationDecision{1, s}); },
       Vum::kControlCancel, false, 0, 0},
      {"other kind", [](BlockingCallback& c, const Unit& s) { c.Answer(Common::Error(), Vum::EscalationDecision{2, s}); },
       std::nullopt, false, 0, 0},
      {"failure", [](BlockingCallback& c, const Unit&) { c.Answer(Failure(0xE0000031)); }, std::nullopt, false,
       0x01350033, 0xE0000031},
      {"failure with a decision",
       [](BlockingCallback& c, const Unit& s) { c.Answer(Failure(0xE0000032), Vum::EscalationDecision{0, s}); },
       std::nullopt, false, 0x01350033, 0xE0000032},
      {"thrown error",
       [](BlockingCallback& c, const Unit&) { c.Answer(Common::Error(), std::nullopt, [] { throw Failure(0xE0000033); }); },
       std::nullopt, false, 0x01350033, 0xE0000033},
  };
  uint32_t n = 0;
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Processor, logic and callback are new for each case, so counts start at zero. The post
    // office is shared and earlier activities stay in it.
    PlatformStandin::MessageProcessorStandin processor;
    Vum::EscalationLogic logic(&post_office_, &Factory(), &processor);
    BlockingCallback callback;
    // Each case gets its own id, 0x101 for the first and 0x108 for the eighth, so a subscription
    // matches only the activity of its case.
    const Common::Guid id = IdOf(0x100 + ++n);
    post_office_.Put(Activity(id, 2));
    auto running = std::async(std::launch::async,
                              [&] { return logic.Escalate(COMMON_LINE_TAG(), id, *issue_, callback); });
    ASSERT_TRUE(callback.WaitAsked());
    EXPECT_EQ(callback.AskedId(), id);
    EXPECT_TRUE(callback.AskedIssueIs(*issue_));
    // The decision arrives preset to cancel without a solution. This is why the untouched case
    // ends in a cancel message.
    EXPECT_EQ(callback.GivenKind(), 1u);
    EXPECT_FALSE(callback.GivenSolution());
    c.answer(callback, solution);
    ASSERT_EQ(running.wait_for(kPatience), std::future_status::ready);
    const Common::Error result = running.get();
    if (c.result_code == 0) {
      EXPECT_THAT(result, IsSuccess());
    } else {
      EXPECT_THAT(result, HasCode(c.result_code));
      EXPECT_STREQ(result.GetLocation().file, "enterprise/common/vum/replica/escalation_logic");
      EXPECT_STREQ(result.GetLocation().function, "Escalate");
      EXPECT_EQ(result.GetLocation().line, 93u);
      EXPECT_THAT(result.GetReason(), HasCode(c.reason_code));
    }
    const std::vector<Vum::ControlMessage> messages = processor.Messages();
    // An ASSERT, because messages[0] is read below whenever a kind is expected.
    ASSERT_EQ(messages.size(), c.kind ? 1u : 0u);
    if (c.kind) {
      EXPECT_EQ(messages[0].ActivityId, id);
      EXPECT_EQ(messages[0].Kind, *c.kind);
      EXPECT_EQ(messages[0].Target, Common::Guid());
      ASSERT_EQ(messages[0].Payload != nullptr, c.with_solution);
      if (c.with_solution) {
        // The payload has to be a separate unit with equal content, not the callback's own
        // solution passed along.
        EXPECT_NE(messages[0].Payload.get(), solution.get());
        EXPECT_TRUE(Lyx::Util::UnitsEqual(*messages[0].Payload, *solution));
      }
    }
    EXPECT_EQ(callback.Withdrawals(), 0);
    ExpectMonitoringEnded();
  }
}

TEST_F(EscalationLogicTest, LeavingTheEscalatedStateWithdrawsTheQuestionAfterAboutASecond) {
  Start(2);
  ASSERT_TRUE(callback_.WaitAsked());
  // Read before the state changes, so waited includes the whole delay. The lower bound catches a
  // withdrawal sent at once, and the wide upper bound allows for a slow machine.
  const Clock::time_point left = Clock::now();
  SetState(1);
  ASSERT_TRUE(callback_.WaitWithdrawn());
  const auto waited = callback_.WithdrawnAt() - left;
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LE(waited, std::chrono::seconds(5));
  // The callback answers the withdrawal with a failure: dropped, like any answer now.
  EXPECT_THAT(Result(), IsSuccess());
  EXPECT_EQ(callback_.Withdrawals(), 1);
  EXPECT_TRUE(processor_.Messages().empty());
  ExpectMonitoringEnded();
}

TEST_F(EscalationLogicTest, AnswerWithinTheSecondAfterLeavingIsDroppedAndNeverWithdrawn) {
  Start(2);
  ASSERT_TRUE(callback_.WaitAsked());
  // State 5 here and 1 in the test above: each value other than 2 that the tests use counts as
  // having left the escalated state.
  SetState(5);
  // Lets the notice of the change arrive before the answer. Without it the answer could overtake
  // the change and rightly be sent as a solution.
  post_office_.WaitIdle();
  callback_.Answer(Common::Error(), Vum::EscalationDecision{0, Issue()});
  EXPECT_THAT(Result(), IsSuccess());
  EXPECT_TRUE(processor_.Messages().empty());
  // The withdrawal would have been due by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_EQ(callback_.Withdrawals(), 0);
}

TEST_F(EscalationLogicTest, ChangesOfOtherPropertiesKeepTheQuestionPending) {
  Start(2);
  ASSERT_TRUE(callback_.WaitAsked());
  // Both changes leave State at 2, so the logic gets news about the activity that must not start
  // the withdrawal delay.
  SetState(2, u"renamed");
  SetState(2, u"renamed again");
  post_office_.WaitIdle();
  // Longer than the delay of about a second, so a withdrawal wrongly started by a rename would
  // have happened by the check below.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(callback_.Withdrawals(), 0);
  callback_.Answer(Common::Error());
  EXPECT_THAT(Result(), IsSuccess());
  const std::vector<Vum::ControlMessage> messages = processor_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Kind, Vum::kControlCancel);
}

TEST_F(EscalationLogicTest, OtherExceptionOfTheCallbackLeavesAfterTheReadingHasEnded) {
  Start(2);
  ASSERT_TRUE(callback_.WaitAsked());
  // Not a Common::Error, so the logic does not wrap it in 0x01350033: it leaves Escalate unchanged
  // and get() throws it again here. The subscription and the waiting read still have to be gone
  // afterwards.
  callback_.Answer(Common::Error(), std::nullopt, [] { throw std::runtime_error("callback broke"); });
  ASSERT_EQ(running_.wait_for(kPatience), std::future_status::ready);
  EXPECT_THROW(running_.get(), std::runtime_error);
  EXPECT_TRUE(processor_.Messages().empty());
  ExpectMonitoringEnded();
}

TEST_F(EscalationLogicTest, CancelledReadingIsTracedAtLevelOne) {
  // Created before Start, so that it is in place for whatever the escalation's threads trace.
  TestSupport::TraceRecorder traces;
  Start(2);
  ASSERT_TRUE(callback_.WaitAsked());
  // The answer ends the escalation while a read is still waiting for news. Cancelling that read
  // produces the one trace expected here, with 0xF90002 somewhere in its chain.
  callback_.Answer(Common::Error());
  EXPECT_THAT(Result(), IsSuccess());
  // Read straight after Result(), without WaitIdle, so the trace has to be written before Escalate
  // returns.
  const std::vector<TestSupport::TracedError> traced = traces.Errors();
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].level, 1u);
  EXPECT_TRUE(Async::ChainHoldsCode(traced[0].error, 0xF90002u));
}

TEST_F(EscalationLogicTest, FailedReadingIsTracedAtLevelThreeAndTheQuestionStays) {
  TestSupport::TraceRecorder traces;
  Start(2);
  ASSERT_TRUE(callback_.WaitAsked());
  // Makes sure that the first read is already waiting. Otherwise the failure set up next could hit
  // that read instead of the one after it.
  ASSERT_TRUE(post_office_.WaitForWaitingReads(1, kPatience));
  // The waiting read gets the news; the read after it fails.
  post_office_.FailNextReadNews(Failure(0xE0000041));
  // The rename only serves to complete the waiting read; State stays 2, so the question is not
  // affected.
  SetState(2, u"renamed");
  post_office_.WaitIdle();
  callback_.Answer(Common::Error());
  EXPECT_THAT(Result(), IsSuccess());
  // With the reading ended the logic hears no further changes, yet the activity last seen in state
  // 2 still counts as escalated and the cancel is sent.
  EXPECT_EQ(processor_.Messages().size(), 1u);
  const std::vector<TestSupport::TracedError> traced = traces.Errors();
  // One trace only: after the failed read none was left waiting, so the escalation's end adds no
  // trace of a cancelled one.
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0].level, 3u);
  EXPECT_THAT(traced[0].error, HasCode(0xE0000041u));
}

// Death tests: the child captures the safe assertions.
class EscalationLogicDeathTest : public ::testing::Test {
 protected:
  // The threadsafe style starts the test binary anew for the child instead of only forking. The
  // bodies below start threads, and a fork of a process with running threads is unreliable.
  EscalationLogicDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(EscalationLogicDeathTest, ThrownErrorOfTheCallbackEndsTheReadingWithoutAssertion) {
  // Expectations that fail inside the child process would not reach the parent's results. The
  // checks are therefore gathered in the returned bool, and the parent looks at the exit code.
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                bool passed = true;
                // The first pass throws a std::runtime_error, the second a Common::Error. All
                // objects are new in each pass, so both can use the same id.
                for (const bool plain : {true, false}) {
                  PlatformStandin::PostOfficeStandin post_office;
                  PlatformStandin::MessageProcessorStandin processor;
                  Vum::EscalationLogic logic(&post_office, &Factory(), &processor);
                  BlockingCallback callback;
                  post_office.Put(Activity(IdOf(7), 2));
                  const Unit issue = Issue();
                  // The runtime_error is turned into 0xE00000FF so that both passes can be
                  // compared by code: 0xE00000FF shows that the exception came through, 0x01350033
                  // that the Common::Error was wrapped.
                  auto running = std::async(std::launch::async, [&] {
                    try {
                      return logic.Escalate(COMMON_LINE_TAG(), IdOf(7), *issue, callback);
                    } catch (const std::runtime_error&) {
                      return Common::Error(0xE00000FF, COMMON_ERROR_LOCATION());
                    }
                  });
                  if (!callback.WaitAsked()) return false;
                  if (plain) {
                    callback.Answer(Common::Error(), std::nullopt, [] { throw std::runtime_error("broke"); });
                  } else {
                    callback.Answer(Common::Error(), std::nullopt, [] { throw Failure(0xE0000051); });
                  }
                  if (running.wait_for(kPatience) != std::future_status::ready) return false;
                  const Common::Error result = running.get();
                  // Joined with the earlier value, so a failure in the first pass is not lost in
                  // the second.
                  passed = passed && result.GetCode() == (plain ? 0xE00000FFu : 0x01350033u);
                  post_office.WaitIdle();
                  passed = passed && post_office.LiveSubscriptions() == 0 && post_office.WaitingReads() == 0 &&
                           processor.Messages().empty();
                }
                return passed && TestSupport::CapturedAssertions().empty();
              }),
              ::testing::ExitedWithCode(0), ::testing::_);
}

TEST_F(EscalationLogicDeathTest, RemovalWhilePendingIsAssertedAndTheEscalationGoesOn) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                PlatformStandin::PostOfficeStandin post_office;
                PlatformStandin::MessageProcessorStandin processor;
                Vum::EscalationLogic logic(&post_office, &Factory(), &processor);
                BlockingCallback callback;
                const uint64_t key = post_office.Put(Activity(IdOf(8), 2));
                const Unit issue = Issue();
                auto running = std::async(std::launch::async,
                                          [&] { return logic.Escalate(COMMON_LINE_TAG(), IdOf(8), *issue, callback); });
                if (!callback.WaitAsked()) return false;
                // The removal is asserted but does not end the question: the default answer given
                // afterwards still sends one message. In the expected text the question mark is
                // escaped because the text is matched as a regular expression.
                post_office.Remove(key);
                // The notice of the removal must be handled before the answer ends the escalation,
                // or the assertion would not be reached.
                post_office.WaitIdle();
                callback.Answer(Common::Error());
                if (running.wait_for(kPatience) != std::future_status::ready) return false;
                return running.get().IsSuccess() && processor.Messages().size() == 1;
              }),
              ::testing::ExitedWithCode(0),
              "Assertion failed: !\"May Activity be deleted during escalation\\?\", file "
              "enterprise/common/vum/replica/escalation_logic, line 133");
}

// Notices out of order reach the reader side directly; each is asserted and ignored.
TEST_F(EscalationLogicDeathTest, NoticesOutOfOrderAreAssertedAndIgnored) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                PlatformStandin::PostOfficeStandin post_office;
                PlatformStandin::MessageProcessorStandin processor;
                BlockingCallback callback;
                // The notices are called directly on the implementation, with no Escalate running
                // and nothing subscribed, so their order is entirely up to the test.
                Vum::EscalationLogic::Impl impl(&post_office, &Factory(), &processor, callback);
                const Unit first = Activity(IdOf(9), 2);
                impl.ObjectChanged(*first, *ChangeOf(first, Activity(IdOf(9), 1)));
                impl.ReadObject(*first);
                impl.ReadObject(*Activity(IdOf(9), 1));
                impl.ObjectCreated(*first);
                impl.ObjectDeleted(*first);
                return callback.Escalations() == 0 && callback.Withdrawals() == 0 && processor.Messages().empty();
              }),
              ::testing::ExitedWithCode(0),
              "Assertion failed: !\"Logic broken. Activity must be already created.\", file "
              "enterprise/common/vum/replica/escalation_logic, line 127\n"
              "Assertion failed: !\"Logic broken. ActivityUnit should be only one.\", file "
              "enterprise/common/vum/replica/escalation_logic, line 109\n"
              "Assertion failed: !\"Logic broken. Activity must be already created.\", file "
              "enterprise/common/vum/replica/escalation_logic, line 115\n"
              "Assertion failed: !\"May Activity be deleted during escalation\\?\", file "
              "enterprise/common/vum/replica/escalation_logic, line 133");
}

TEST(EscalationLogicImpl, StateOfAnotherKindThrowsOutOfTheNotice) {
  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::MessageProcessorStandin processor;
  BlockingCallback callback;
  Vum::EscalationLogic::Impl impl(&post_office, &Factory(), &processor, callback);
  // Has no "Is" trait, which does not matter here because ReadObject is called directly and no
  // pattern is matched. The State is the string "2" and not the number.
  const Unit odd = Unit(Composite(Prop("ID", Guid(IdOf(10))), Prop("State", Str(u"2"))));
  // The error has to come out of the notice itself; it is neither swallowed nor taken as having
  // left the escalated state.
  const Common::Error thrown = TestSupport::ExpectThrows<Common::Error>([&] { impl.ReadObject(*odd); });
  EXPECT_THAT(thrown, HasCode(0xfa000au));
}

// The activity leaves the escalated state while the callback answers, at random offsets; every
// eighth round answers only after the withdrawal.
TEST(EscalationConcurrency, StateRacingTheAnswerSendsAtMostOneDecisionAndNoneAfterAWithdrawal) {
  PlatformStandin::PostOfficeStandin post_office;
  post_office.SetMatcher([](const Lyx::View::Unit& object, const Lyx::View::Unit& pattern) {
    return Lyx::MatchUnit(object, pattern);
  });
  post_office.SetMerger([](const Lyx::View::Unit& object, const Lyx::View::Unit& change) {
    return Unit(Lyx::Util::Merge(object, change, Factory()));
  });
  const Unit issue = Issue();
  const Unit solution = Unit(Composite(Prop("Overwrite", Bool(false))));
  // A fixed seed gives the same sequence of pauses in each run. The number of rounds still depends
  // on the machine, since the loop is bounded by time.
  std::mt19937 random(29);
  std::uniform_int_distribution<int> pause(0, 400);
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  uint32_t round = 0;
  while (Clock::now() < deadline) {
    ++round;
    SCOPED_TRACE(round);
    PlatformStandin::MessageProcessorStandin processor;
    Vum::EscalationLogic logic(&post_office, &Factory(), &processor);
    BlockingCallback callback;
    // The post office is shared by all rounds and keeps the old activities, so each round needs an
    // id of its own.
    const Common::Guid id = IdOf(0x10000 + round);
    const Unit escalated = Activity(id, 2);
    const uint64_t key = post_office.Put(escalated);
    auto running =
        std::async(std::launch::async, [&] { return logic.Escalate(COMMON_LINE_TAG(), id, *issue, callback); });
    ASSERT_TRUE(callback.WaitAsked());
    // Both pauses are drawn here, before the thread starts, because the generator must not be used
    // from two threads at once.
    const int mover_pause = pause(random);
    const int answer_pause = pause(random);
    std::thread mover([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(mover_pause));
      post_office.Change(key, ChangeOf(escalated, Activity(id, 1)));
    });
    // In rounds 8, 16 and so on the answer comes after the withdrawal. It may still be set before
    // the blocked callback wakes, and the callback then returns the solution with success; that
    // must be dropped as well.
    if (round % 8 == 0) {
      // An EXPECT and not an ASSERT: returning here would destroy the mover while it is still
      // joinable, which terminates the process. The join below comes before the next ASSERT for
      // the same reason.
      EXPECT_TRUE(callback.WaitWithdrawn());
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(answer_pause));
    }
    callback.Answer(Common::Error(), Vum::EscalationDecision{0, solution});
    mover.join();
    ASSERT_EQ(running.wait_for(kPatience), std::future_status::ready);
    EXPECT_THAT(running.get(), IsSuccess());
    const size_t sent = processor.Messages().size();
    EXPECT_LE(sent, 1u);
    // Only a withdrawal rules out a message. Without one, either none or one is correct, depending
    // on whether the change or the answer came first.
    if (callback.Withdrawals() > 0) {
      EXPECT_EQ(sent, 0u);
    }
    if (round % 8 == 0) {
      EXPECT_EQ(callback.Withdrawals(), 1);
    }
  }
}

}  // namespace
