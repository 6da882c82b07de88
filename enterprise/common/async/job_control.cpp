#include "enterprise/common/async/job_control.h"

#include <optional>
#include <thread>
#include <utility>

#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/safe_assert.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"

namespace Async {
namespace {

constexpr const char* kSecondPerform = "!\"State logic broken. Second Perform() called.\"";
constexpr const char* kSecondPerformMaybe = "!\"State logic broken. Second Perform() called?\"";
constexpr const char* kSecondCompleted = "!\"State logic broken. Second Completed() called.\"";
constexpr const char* kSecondCompletedMaybe = "!\"State logic broken. Second Completed() called?\"";
constexpr const char* kSyncPoint = "syncPoint && \"State logic broken.\"";

struct Transition {
  uint64_t from;
  uint64_t to;
};
constexpr Transition kTransitions[] = {
    {0, 1}, {0, 2}, {0, 3}, {0, 10}, {1, 8}, {1, 10}, {2, 5}, {2, 10}, {3, 4}, {3, 5}, {3, 6}, {3, 10},
    {4, 3}, {4, 10}, {5, 3}, {5, 10}, {6, 4}, {6, 7}, {7, 3}, {7, 10}, {8, 4}, {8, 9}, {9, 3}, {9, 10},
    {10, 0}, {10, 3},
};

constexpr JobControl::TransitionTable BuildTable() {
  JobControl::TransitionTable table{};
  for (const Transition& t : kTransitions) {
    const uint64_t bit = t.to * JobControl::kStateCount + t.from;
    table[bit / 8] = static_cast<uint8_t>(table[bit / 8] | (1u << (bit % 8)));
  }
  return table;
}

constinit const JobControl::TransitionTable kTable = BuildTable();
constinit std::atomic<uint64_t> g_last_number{0};

void Report(const char* expression, int line) { Common::SafeAssert(expression, __FILE__, line); }

// A move of 10 out is in progress on another thread; it ends before that thread calls out.
void AwaitFinishing() { std::this_thread::yield(); }

Common::String LocalizedOrEmpty(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text != nullptr ? Common::String(text) : Common::String();
}

}  // namespace

const JobControl::TransitionTable& JobControl::GetTransitionTable() { return kTable; }

bool JobControl::Allowed(uint64_t from, uint64_t to) {
  const uint64_t bit = to * kStateCount + from;
  return ((kTable[bit / 8] >> (bit % 8)) & 1) != 0;
}

Common::String JobControl::PerformExceptionDescription::OperationName() const {
  return LocalizedOrEmpty(Common::Texts::kAsyncPerformingAction);
}

Common::String JobControl::FinishExceptionDescription::OperationName() const {
  return LocalizedOrEmpty(Common::Texts::kAsyncFinishingRun);
}

JobControl::JobControl() : number_(g_last_number.fetch_add(1, std::memory_order_relaxed) + 1) {}

JobControl::~JobControl() {
  const uint64_t state = state_.load();
  if (state != STATE_BEGIN && state != STATE_CANCEL_SCHEDULED_WAIT_ALL) {
    Report(
        "(state == STATE_BEGIN || state == STATE_CANCEL_SCHEDULED_WAIT_ALL) && \"Premature JobControl destruction.\"",
        __LINE__);
  }
}

bool JobControl::Move(uint64_t from, uint64_t to) {
  if (!Allowed(from, to)) return false;
  auto expected = static_cast<uint32_t>(from);
  return state_.compare_exchange_strong(expected, static_cast<uint32_t>(to));
}

void JobControl::MoveOrReport(uint64_t from, uint64_t to, const char* expression) {
  if (Move(from, to)) return;
  Report(expression, __LINE__);
  state_.store(static_cast<uint32_t>(to));
}

void JobControl::Perform(Action& action, ActionHandler& handler, const DescriptiveEntity* entity) {
  handler_ = &handler;
  entity_ = entity;
  // A scheduled cancel is rare: its check is made here, its handling out of line.
  if (state_.load() == STATE_CANCEL_SCHEDULED_WAIT_ALL && PreventiveCancel()) return;

  std::shared_ptr<Job> job;
  // Made only when the action throws: a run that returns has no error to destroy. (Held in a
  // final wrapper: the error type has virtual functions and a non-virtual destructor.)
  struct Failure final {
    Common::Error error;
  };
  std::optional<Failure> failure;
  try {
    job = action.Perform(*this);
  } catch (const Common::Error& thrown) {
    const PerformExceptionDescription description;
    failure.emplace(Failure{SafeOperationDescription(description).DescribeException(thrown)});
  }
  if (failure) {
    OnPerformFailed(failure->error);
    return;
  }
  job_ = std::move(job);
  // From here the run may end on another thread, and its handler may free this object. The
  // common return, a run going on, is one move (allowed by the table) made here.
  uint32_t expected = STATE_BEGIN;
  if (state_.compare_exchange_strong(expected, STATE_RUNNING)) return;
  OnPerformReturned();
}

bool JobControl::PreventiveCancel() {
  if (state_.load() != STATE_CANCEL_SCHEDULED_WAIT_ALL) return false;
  MoveOrReport(STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_FINISHING, kSecondPerform);
  const Common::Error cancelled = MakeCancelledError(COMMON_ERROR_LOCATION());
  FinishRun(cancelled);
  return true;
}

void JobControl::OnPerformFailed(const Common::Error& error) {
  Common::TraceError(Common::kLogError, error);
  StoreResult(error);
  for (;;) {
    const uint64_t state = state_.load();
    switch (state) {
      case STATE_BEGIN:
      case STATE_COMPLETED_EARLY:
      case STATE_CANCEL_SCHEDULED_WAIT_ALL:
        if (!Move(state, STATE_FINISHING)) continue;
        FinishStoredRun();
        return;
      case STATE_COMPLETED_EARLY_CANCEL_PENDING:
      case STATE_COMPLETED_WHILE_CANCELLING_ON_RETURN:
        MoveOrReport(state, STATE_FINISHING, kSyncPoint);
        FinishStoredRun();
        return;
      case STATE_RUNNING:
      case STATE_CANCEL_DELIVERED:
      case STATE_CANCELLING:
      case STATE_COMPLETED_WHILE_CANCELLING:
        Report(kSecondPerform, __LINE__);
        return;
      case STATE_CANCELLING_ON_RETURN:
        Report(kSecondPerformMaybe, __LINE__);
        return;
      default:
        AwaitFinishing();
        continue;
    }
  }
}

void JobControl::OnPerformReturned() {
  bool cancelling = false;
  for (;;) {
    const uint64_t state = state_.load();
    switch (state) {
      case STATE_BEGIN:
        if (!Move(STATE_BEGIN, STATE_RUNNING)) continue;
        return;
      case STATE_COMPLETED_EARLY:
        if (!Move(STATE_COMPLETED_EARLY, STATE_FINISHING)) continue;
        FinishStoredRun();
        return;
      case STATE_CANCEL_SCHEDULED_WAIT_ALL:
        if (!job_) {
          // The cancel cannot be delivered; the completion finishes the run.
          if (!Move(STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_CANCEL_DELIVERED)) continue;
          return;
        }
        if (!Move(STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_CANCELLING_ON_RETURN)) continue;
        cancelling = true;
        job_->Cancel();
        continue;
      case STATE_CANCELLING_ON_RETURN:
        if (!cancelling) {
          Report(kSecondPerformMaybe, __LINE__);
          return;
        }
        if (!Move(STATE_CANCELLING_ON_RETURN, STATE_CANCEL_DELIVERED)) continue;
        return;
      case STATE_COMPLETED_EARLY_CANCEL_PENDING:
        // The cancel stays scheduled for the next run.
        MoveOrReport(state, STATE_CANCEL_SCHEDULED_WAIT_ALL, kSyncPoint);
        FinishStoredRun();
        return;
      case STATE_COMPLETED_WHILE_CANCELLING_ON_RETURN:
        MoveOrReport(state, ChainHoldsCode(result_, kCancelledCode) ? STATE_FINISHING : STATE_CANCEL_SCHEDULED_WAIT_ALL,
                     kSyncPoint);
        FinishStoredRun();
        return;
      case STATE_RUNNING:
      case STATE_CANCEL_DELIVERED:
      case STATE_CANCELLING:
      case STATE_COMPLETED_WHILE_CANCELLING:
        Report(kSecondPerform, __LINE__);
        return;
      default:
        AwaitFinishing();
        continue;
    }
  }
}

Common::Error JobControl::AddDescriptionContext(const Common::Error& result) const {
  if (result.IsSuccess() || entity_ == nullptr) return result;
  try {
    Common::Error wrapped = MakeJobFailureError(entity_->Describe());
    if (wrapped.GetCode() == Common::kOutOfMemoryErrorCode) return wrapped;
    wrapped.SetReason(result);
    return wrapped;
  } catch (const Common::Error&) {
    return result;
  }
}

void JobControl::StoreResult(Common::Error result) {
  result_ = std::move(result);
  has_result_ = true;
}

// The end of every run: its finish is made inline.
[[gnu::flatten]] void JobControl::Completed(const Common::Error& result) {
  // The common end of a run: the action's own result goes straight to the handler, with no
  // description context and nothing stored.
  const uint64_t state = state_.load();
  if (state == STATE_RUNNING && Move(STATE_RUNNING, STATE_FINISHING)) {
    FinishRun(result);
    return;
  }
  CompletedOtherwise(result, state);
}

void JobControl::CompletedOtherwise(const Common::Error& result, uint64_t state) {
  StoreResult(AddDescriptionContext(result));
  for (;; state = state_.load()) {
    switch (state) {
      case STATE_BEGIN:
        if (!Move(STATE_BEGIN, STATE_COMPLETED_EARLY)) continue;
        return;
      case STATE_RUNNING:
        if (!Move(STATE_RUNNING, STATE_FINISHING)) continue;
        // The action's own result: no description context on this path.
        FinishRun(result);
        return;
      case STATE_CANCEL_SCHEDULED_WAIT_ALL:
        if (!Move(STATE_CANCEL_SCHEDULED_WAIT_ALL, STATE_COMPLETED_EARLY_CANCEL_PENDING)) continue;
        return;
      case STATE_CANCEL_DELIVERED:
        MoveOrReport(state, ChainHoldsCode(result_, kCancelledCode) ? STATE_FINISHING : STATE_CANCEL_SCHEDULED_WAIT_ALL,
                     kSyncPoint);
        FinishStoredRun();
        return;
      case STATE_CANCELLING_ON_RETURN:
        if (!Move(STATE_CANCELLING_ON_RETURN, STATE_COMPLETED_WHILE_CANCELLING_ON_RETURN)) continue;
        return;
      case STATE_CANCELLING:
        if (!Move(STATE_CANCELLING, STATE_COMPLETED_WHILE_CANCELLING)) continue;
        return;
      case STATE_COMPLETED_EARLY:
      case STATE_COMPLETED_EARLY_CANCEL_PENDING:
      case STATE_COMPLETED_WHILE_CANCELLING_ON_RETURN:
        Report(kSecondCompleted, __LINE__);
        return;
      case STATE_COMPLETED_WHILE_CANCELLING:
        Report(kSecondCompletedMaybe, __LINE__);
        return;
      default:
        AwaitFinishing();
        continue;
    }
  }
}

void JobControl::Cancel() {
  for (;;) {
    const uint64_t state = state_.load();
    switch (state) {
      case STATE_BEGIN:
        if (!Move(STATE_BEGIN, STATE_CANCEL_SCHEDULED_WAIT_ALL)) continue;
        return;
      case STATE_RUNNING:
        if (!Move(STATE_RUNNING, STATE_CANCELLING)) continue;
        break;
      case STATE_COMPLETED_EARLY:
        if (!Move(STATE_COMPLETED_EARLY, STATE_COMPLETED_EARLY_CANCEL_PENDING)) continue;
        return;
      case STATE_FINISHING:
        // The run being finished is not affected; the cancel applies to the next one. This
        // move is the last touch: once the finishing thread leaves 10, its handler may free
        // the object, so waiting for it would read freed memory.
        if (!Move(STATE_FINISHING, STATE_CANCEL_SCHEDULED_WAIT_ALL)) continue;
        return;
      default:
        // 8 and 9 belong to the Cancel that moved 1 to 8: the run may end, and the object be
        // freed, under it at any moment.
        return;
    }
    break;
  }

  // This call moved 1 to 8; a completion meanwhile parks in 9 and is finished here, so the job
  // stays in `job_` until then.
  if (job_) job_->Cancel();
  for (;;) {
    const uint64_t state = state_.load();
    if (state == STATE_CANCELLING) {
      if (!Move(STATE_CANCELLING, STATE_CANCEL_DELIVERED)) continue;
      return;
    }
    if (state != STATE_COMPLETED_WHILE_CANCELLING) Report(kSyncPoint, __LINE__);
    MoveOrReport(STATE_COMPLETED_WHILE_CANCELLING,
                 ChainHoldsCode(result_, kCancelledCode) ? STATE_FINISHING : STATE_CANCEL_SCHEDULED_WAIT_ALL,
                 kSyncPoint);
    FinishStoredRun();
    return;
  }
}

void JobControl::FinishStoredRun() {
  if (!has_result_) {
    FinishRun(UndefinedResultError::Get());
    return;
  }
  has_result_ = false;
  const Common::Error result = std::move(result_);
  FinishRun(result);
}

void JobControl::FinishRun(const Common::Error& result) {
  ActionHandler* const handler = std::exchange(handler_, nullptr);
  if (has_result_) {
    // Stored by a completion that then found the run still its own to end.
    has_result_ = false;
    result_ = Common::Error();
  }
  // Taken before the state leaves 10: afterwards another Perform may already use the field.
  const std::shared_ptr<Job> job = std::move(job_);
  // A Cancel may move 10 to 3 meanwhile (the cancel kept for the next run): then the state stays.
  uint32_t expected = STATE_FINISHING;
  if (!Allowed(STATE_FINISHING, STATE_BEGIN) || !state_.compare_exchange_strong(expected, STATE_BEGIN)) {
    if (state_.load() != STATE_CANCEL_SCHEDULED_WAIT_ALL) {
      Report("State() == STATE_CANCEL_SCHEDULED_WAIT_ALL && \"State logic broken.\"", __LINE__);
    }
  }
  // Only locals from here: the handler may free this object.
  SafeFinishRun(handler, result);
}

void JobControl::SafeFinishRun(ActionHandler* handler, const Common::Error& result) {
  if (handler == nullptr) {
    Common::ErrorLocation location = COMMON_ERROR_LOCATION();
    location.function = "FinishRun";
    Common::TraceError(Common::kLogError,
                       Common::Error(kNullHandlerCode, "Can't perform JobControl::SafeFinishRun with null handler.",
                                     location));
    return;
  }
  try {
    handler->Completed(result);
  } catch (const Common::Error& thrown) {
    const FinishExceptionDescription description;
    const Common::Error outcome = SafeOperationDescription(description).DescribeException(thrown);
    if (outcome.IsFailure()) Common::TraceError(Common::kLogError, outcome);
  }
}

}  // namespace Async
