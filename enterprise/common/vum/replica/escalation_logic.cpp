/*
 * Blocks the calling thread on a question to the callback while another thread follows the
 * activity's stored object, and lets one atomic word decide whether the answer goes out. The
 * subscribe reports the current object first, later changes are merged into a local copy, and
 * "State" is tested after each of these. Once it is no longer the escalated one, the word turns to
 * kLeft and a question already pending is withdrawn by a timer. The escalating thread ends the
 * reading before it looks at the word for the last time, so no notice can change the outcome after
 * that.
 */
#include "enterprise/common/vum/replica/escalation_logic.h"

#include <atomic>
#include <memory>
#include <utility>

#include "core/common/error_location.h"
#include "core/common/safe_assert.h"
#include "core/common/timeout.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/waiting_handler.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "enterprise/common/vum/replica/control_messenger.h"
#include "enterprise/common/vum/replica/detail/escalation_logic_impl.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/news_actions.h"
#include "enterprise/common/zud/report_reader.h"
#include "enterprise/common/zud/subscription_reader.h"

namespace Vum {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x3A71C95E08D4B2F7ull;
constexpr const char kSource[] = "enterprise/common/vum/replica/escalation_logic";

constexpr Common::ErrorLocation Location(const char* function, uint32_t line) {
  return Common::ErrorLocation{kFileConstant + line, kSource, function, line};
}

const Lyx::StaticName kState("State");

// The activity's stored "State" while it waits for an answer.
constexpr uint32_t kEscalatedState = 2;
// How long the question stays with the caller after the activity left the escalated state.
constexpr uint32_t kWithdrawalDelayMs = 1000;

// The reason keeps its own code and location underneath; the caller sees kEscalationFailedCode on
// top, whichever step failed.
Common::Error Wrap(const Common::Error& reason, const char* function, uint32_t line) {
  Common::Error error(kEscalationFailedCode, Location(function, line));
  error.SetReason(reason);
  return error;
}

}  // namespace

Common::Error EscalationLogic::Impl::Escalate(const Common::LineTag& line_tag, const Common::Guid& activity_id,
                                              const Lyx::View::Unit& issue) {
  // Must come before the subscribe: a report may set kLeft while StartMonitoring still runs, and
  // storing kStarting later would wipe that out.
  state_.exchange(kStarting);
  // Destroyed in reverse: the job control, the subscription, then the waiting handler.
  Async::WaitingHandler waiter(true);
  std::unique_ptr<Zud::Subscription> handle;
  Async::JobControl control;

  const Common::Error started = StartMonitoring(line_tag, activity_id, handle, control, waiter);
  // StartMonitoring returns a failure only before it has started the reading, so there is nothing
  // to stop here.
  if (started.IsFailure()) return started;

  // Fails when a notice has already put kLeft into the word: the callback is then not asked and
  // the result is success. A plain store of kPending would overwrite that kLeft and ask a question
  // nobody withdraws.
  uint64_t expected = kStarting;
  if (!state_.compare_exchange_strong(expected, kPending)) {
    StopMonitoring(handle, control, waiter);
    return Common::Error();
  }

  EscalationDecision decision;
  Common::Error answer;
  try {
    answer = callback_->Escalate(activity_id, issue, decision);
  } catch (const Common::Error& error) {
    // Kept as the answer instead of returned at once, so that the reading is stopped below and a
    // withdrawn question still ends as a success.
    answer = error;
  } catch (...) {
    // The reading must not outlive the reader it calls.
    StopMonitoring(handle, control, waiter);
    throw;
  }
  StopMonitoring(handle, control, waiter);

  // kLeft outranks the answer, even a failed one. Example: the caller answers 300 ms after the
  // activity left the escalated state; the word is kLeft, nothing is sent, and the timer is
  // stopped with the Impl before its 1000 ms are over.
  if (state_.exchange(kAnswered) == kLeft) return Common::Error();
  if (answer.IsFailure()) return Wrap(answer, "Escalate", 93);
  Send(activity_id, decision);
  return Common::Error();
}

// The line tag is opaque to the module, so the subscription's entry point is this site.
Common::Error EscalationLogic::Impl::StartMonitoring(const Common::LineTag& /*line_tag*/,
                                                     const Common::Guid& activity_id,
                                                     std::unique_ptr<Zud::Subscription>& handle,
                                                     Async::JobControl& control, Async::WaitingHandler& waiter) {
  Async::Synchronizer synchronizer;
  const Zud::ViewSpec view{MakeActivityKeyPattern(activity_id), nullptr};
  const Core::EntryPoint entry = CORE_ENTRY_POINT();
  // The current object arrives through ReadObject before the subscribe completes.
  std::shared_ptr<Async::Job> job = post_office_->Subscribe(entry, view, GetReportReader(), handle, synchronizer);
  const Common::Error subscribed = synchronizer.Wait(job);
  job.reset();
  if (subscribed.IsFailure()) return Wrap(subscribed, "StartMonitoring", 164);

  // Needs the handle that a successful subscribe has filled. From here on notices call this
  // object, so the ways out of Escalate that follow have to go through StopMonitoring.
  Zud::Actions::ReadNewsCyclic reading(*handle, *this);
  control.Perform(reading, waiter, nullptr);
  return Common::Error();
}

void EscalationLogic::Impl::StopMonitoring(std::unique_ptr<Zud::Subscription>& handle, Async::JobControl& control,
                                           Async::WaitingHandler& waiter) {
  // The order matters: the cyclic reading is cancelled so that the wait can end, and the
  // subscription goes only when the reading built on it is over.
  control.Cancel();
  const Common::Error ended = waiter.Wait(nullptr);
  handle.reset();
  // A failed end does not change the result of the escalation; it is traced at 3 when
  // IsGenuineFailure holds and at 1 otherwise.
  if (ended.IsFailure()) Common::TraceError(Async::IsGenuineFailure(ended) ? 3 : 1, ended);
}

void EscalationLogic::Impl::ReadObject(const Lyx::View::Unit& object) {
  if (activity_unit_ != nullptr) {
    Common::SafeAssert("!\"Logic broken. ActivityUnit should be only one.\"", kSource, 109);
    return;
  }
  // Later changes are merged into this copy. The check right after it can already set kLeft, in
  // which case the question is never put to the callback.
  activity_unit_ = Lyx::Util::Copy(object, *factory_);
  CheckState();
}

void EscalationLogic::Impl::ObjectCreated(const Lyx::View::Unit& /*object*/) {
  Common::SafeAssert("!\"Logic broken. Activity must be already created.\"", kSource, 115);
}

// The first unit is not used: the change is merged into the local copy.
void EscalationLogic::Impl::ObjectChanged(const Lyx::View::Unit& /*object*/, const Lyx::View::Unit& change) {
  if (activity_unit_ == nullptr) {
    Common::SafeAssert("!\"Logic broken. Activity must be already created.\"", kSource, 127);
    return;
  }
  // The whole object is kept because "State" is looked up in the merged result, not in the change.
  // The old unit lives until Merge has returned its replacement.
  activity_unit_ = Lyx::Util::Merge(*activity_unit_, change, *factory_);
  CheckState();
}

void EscalationLogic::Impl::ObjectDeleted(const Lyx::View::Unit& /*object*/) {
  Common::SafeAssert("!\"May Activity be deleted during escalation?\"", kSource, 133);
}

// A "State" of another kind than dword throws the getter's type mismatch out of the notice.
void EscalationLogic::Impl::CheckState() {
  const Lyx::View::Unit& activity = *activity_unit_;
  // An object that is no composite or has no "State" does not count as having left the escalated
  // state.
  if (!Lyx::Util::IsComposite(activity)) return;
  const Lyx::View::Property* state = Lyx::Util::FindProperty(activity, kState);
  if (state == nullptr) return;
  if (Lyx::Util::GetValue<unsigned int>(state->GetValue()) == kEscalatedState) return;
  // Only the step from kPending starts a timer; from kStarting, Escalate finds kLeft by itself.
  // Example with stored states 2, 3, 4 while pending: 2 returns above, 3 turns kPending into kLeft
  // and starts the 1000 ms, 4 finds kLeft and returns. A return to 2 does not undo kLeft.
  if (state_.exchange(kLeft) != kPending) return;
  timeout_ = std::make_unique<Common::Timeout>(&Impl::OnTimeout, this, kWithdrawalDelayMs, true);
}

uint32_t EscalationLogic::Impl::OnTimeout(void* context) {
  static_cast<Impl*>(context)->WithdrawEscalation();
  return 0;
}

void EscalationLogic::Impl::WithdrawEscalation() { (void)callback_->CancelEscalation(); }

Common::Error EscalationLogic::Escalate(const Common::LineTag& line_tag, const Common::Guid& activity_id,
                                        const Lyx::View::Unit& issue, EscalationCallback& callback) {
  // A fresh Impl for each call starts the word at kBuilt. Its destruction stops the timer or waits
  // for it, so the borrowed callback gets no withdrawal after this returns.
  Impl impl(post_office_, factory_, processor_, callback);
  return impl.Escalate(line_tag, activity_id, issue);
}

}  // namespace Vum
