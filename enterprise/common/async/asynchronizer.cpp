#include "enterprise/common/async/asynchronizer.h"

#include <utility>

#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/detail/trace_level_error.h"
#include "enterprise/common/async/error.h"

namespace Async {
namespace {

Common::String LocalizedOrEmpty(uint32_t key) {
  const char16_t* text = Common::LookupLocalizedText(key);
  return text != nullptr ? Common::String(text) : Common::String();
}

template <typename Callable>
std::unique_ptr<Action> MakeAction(Callable callable) {
  return std::make_unique<Detail::ActionAdaptor<Callable>>(std::move(callable));
}

}  // namespace

std::shared_ptr<Job> StartSequenceAsynchronizer(std::unique_ptr<ActionReader>& reader, ActionHandler& handler) {
  auto job = std::make_shared<AsynchronizerImpl::SequenceAsynchronizerJob>(std::move(reader));
  reader.reset();
  job->Begin(handler);
  return job;
}

namespace AsynchronizerImpl {

BaseAsynchronizerJob::BaseAsynchronizerJob(std::unique_ptr<ActionReader> reader)
    : step_handler_(this, &BaseAsynchronizerJob::AfterRead),
      error_step_handler_(this, &BaseAsynchronizerJob::OnReadFailed),
      final_step_handler_(this, &BaseAsynchronizerJob::AfterFinalStep),
      reader_(std::move(reader)) {}

WorkDescription BaseAsynchronizerJob::Describe() const {
  return MakeWorkDescription(LocalizedOrEmpty(Common::Texts::kAsyncAsynchronizer), COMMON_ERROR_LOCATION());
}

void BaseAsynchronizerJob::Begin(ActionHandler& handler) {
  step_control_->Setup(&handler, &error_step_handler_, this);
  auto read = [this](ActionHandler& read_handler) {
    return reader_->Read(static_cast<ActionConsumer&>(*this), read_handler);
  };
  ActionRefAdaptor<decltype(read)> first(read);
  step_control_->PerformStep(first, &step_handler_);
}

Common::Error BaseAsynchronizerJob::Consume(std::unique_ptr<Action>& action) {
  if (fail_reason_.IsFailure()) {
    Common::SafeAssert("FailReason == Common::Success && \"Top-level logic broken.\"", "asynchronizer", __LINE__);
  }
  if (!accepting_) {
    return Detail::MakeTraceLevelError(kConsumeStepFailureCode,
                                       Common::LookupLocalizedText(Common::Texts::kAsyncConsumeRefused),
                                       COMMON_ERROR_LOCATION());
  }
  return AcceptAction(action);
}

Common::Error BaseAsynchronizerJob::AcceptAction(std::unique_ptr<Action>& action) {
  std::shared_ptr<Action> produced(std::move(action));
  action.reset();
  std::unique_ptr<Action> wrapped = MakeAction(
      [this, produced](ActionHandler& handler) { return PerformChild(produced, handler); });
  Common::Error result = AddAction(wrapped);
  if (result.IsFailure()) {
    accepting_ = false;
    fail_reason_ = result;
  }
  return result;
}

std::shared_ptr<Job> BaseAsynchronizerJob::PerformChild(const std::shared_ptr<Action>& action,
                                                        ActionHandler& handler) {
  auto job = std::make_shared<ActionJob>(action, gate_);
  job->Begin(handler);
  return job;
}

void BaseAsynchronizerJob::AfterRead() {
  accepting_ = false;
  closed_ = true;
  PerformFinalStep(fail_reason_.IsFailure());
}

Common::Error BaseAsynchronizerJob::OnReadFailed(const Common::Error& error) {
  if (fail_reason_.IsSuccess()) fail_reason_ = error;
  if (closed_) return fail_reason_;
  accepting_ = false;
  closed_ = true;
  PerformFinalStep(true);
  return Common::Success;
}

void BaseAsynchronizerJob::PerformFinalStep(bool cancel_running) {
  cancel_running_ = cancel_running;
  final_step_started_ = false;
  const std::unique_ptr<Action> wait = cancel_running ? MakeCancelAndWaitStep() : MakeWaitAllStep();
  auto step = [this, &wait](ActionHandler& handler) {
    final_step_started_ = true;
    return wait->Perform(handler);
  };
  ActionRefAdaptor<decltype(step)> action(step);
  step_control_->PerformStep(action, &final_step_handler_);
}

Common::Error BaseAsynchronizerJob::AfterFinalStep(const Common::Error& result) {
  if (!final_step_started_) {
    // A cancel that the read outlived stays with the step control and refuses the next step
    // before it starts, while the started actions still run: cancel them and wait.
    if (fail_reason_.IsSuccess()) fail_reason_ = result;
    PerformFinalStep(true);
    return Common::Success;
  }
  return cancel_running_ ? fail_reason_ : result;
}

Common::Error LazyBarrierAsynchronizerJob::AddAction(std::unique_ptr<Action>& action) {
  return barrier_.Execute(*action);
}

std::unique_ptr<Action> LazyBarrierAsynchronizerJob::MakeWaitAllStep() {
  return MakeAction([this](ActionHandler& handler) { return barrier_.Perform(handler); });
}

std::unique_ptr<Action> LazyBarrierAsynchronizerJob::MakeCancelAndWaitStep() {
  return MakeAction([this](ActionHandler& handler) { return barrier_.CancelAndWait(handler); });
}

Common::Error SequenceAsynchronizerJob::AddAction(std::unique_ptr<Action>& action) {
  const std::unique_ptr<Action> bound = semaphore_.Bind(action);
  return barrier_.Execute(*bound);
}

WorkDescription ActionJob::Describe() const {
  return MakeWorkDescription(LocalizedOrEmpty(Common::Texts::kAsyncAsynchronizedAction), COMMON_ERROR_LOCATION());
}

void ActionJob::Begin(ActionHandler& handler) {
  step_control_->Setup(&handler, nullptr, this);
  step_handler_.Bind(this);
  step_handler_.Set(&ActionJob::StartAction);
  auto capture = [this](ActionHandler& capture_handler) { return gate_.CaptureExclusive(flag_, capture_handler); };
  ActionRefAdaptor<decltype(capture)> first(capture);
  step_control_->PerformStep(first, &step_handler_);
}

void ActionJob::StartAction() {
  Gateway::FlagSlot flag = std::move(flag_);
  flag_.reset();
  // The run may end, and this job go, inside the step: the action stays alive to the end.
  const std::shared_ptr<Action> action = action_;
  step_control_->PerformStep(*action, nullptr);
  flag.reset();  // the next start may begin: this Perform has returned
}

}  // namespace AsynchronizerImpl
}  // namespace Async
