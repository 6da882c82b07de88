/*
 * Each Perform of a bound action becomes a SemaphoreJob, which SubmitJob either starts on the
 * calling thread or queues. The running count and the queue change under mutex_, but actions and
 * handlers run with it released, because a completion comes back through OnJobFinished and takes
 * it again. Starting and cancelling a queued job compete for pending_handler_: whoever exchanges
 * it to null first decides whether the job runs or reports a cancel. Loops over StartNext then
 * drain the queue, on the submitting or the completing thread.
 */
#include "enterprise/common/async/semaphore.h"

#include <utility>

#include "core/common/localized_text.h"
#include "core/common/safe_assert.h"
#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/async/completion.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/service.h"
#include "enterprise/common/async/thread_environment_scope.h"

namespace Async {
namespace Detail {
namespace {

class BoundAction final : public Action {
 public:
  BoundAction(std::shared_ptr<SemaphoreLogic> logic, std::unique_ptr<Action> inner)
      : logic_(std::move(logic)), inner_(std::move(inner)) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    std::unique_ptr<Action> inner = std::move(inner_);
    inner_.reset();
    if (!inner) return CompleteImmediately(handler, UndefinedResultError::Get());
    return logic_->SubmitJob(std::move(inner), handler);
  }

 private:
  std::shared_ptr<SemaphoreLogic> logic_;
  std::unique_ptr<Action> inner_;
};

}  // namespace

SemaphoreLogic::SemaphoreLogic(uint32_t limit) : limit_(limit) {
  if (Service* const service = GetServiceInstance()) provider_ = &service->GetEnvironmentProvider();
}

// The queue owns its jobs and each job owns this logic, so the destructor cannot be reached while
// jobs are still queued.
SemaphoreLogic::~SemaphoreLogic() {
  if (running_count_ != 0) {
    Common::SafeAssert("!RunningCount && \"Don't destroy semaphore until all jobs has finished.\"", "semaphore",
                       __LINE__);
  }
}

std::shared_ptr<Job> SemaphoreLogic::SubmitJob(std::unique_ptr<Action> inner, ActionHandler& handler) {
  std::shared_ptr<SemaphoreLogic> self = shared_from_this();
  // Captured now, on the performer's thread, since a queued job may be started by another one.
  std::shared_ptr<Environment> environment = provider_ != nullptr ? provider_->GetCurrentEnvironment() : nullptr;
  auto job = std::make_shared<SemaphoreJob>(std::move(self), std::move(inner), handler, std::move(environment));
  bool start_now = false;
  {
    Common::ScopedLock guard(mutex_);
    // A free slot with jobs still queued belongs to them: the thread that freed it is about to
    // start the front one, and a newcomer must not overtake it.
    if (limit_ == 0 || (running_count_ < limit_ && queue_.empty())) {
      ++running_count_;
      start_now = true;
    } else {
      // With a limit of 2, one job running and one queued, a newcomer lands here as second in the
      // queue although a slot is free.
      queue_.push_back(job);
    }
  }
  if (!start_now) return job;
  StartThis(*job);
  // A job that completed inside its own start has freed its slot without serving the queue, so
  // that is done here. Looping instead of starting the next job from the completion keeps the
  // stack flat when many actions complete at once.
  while (StartNext()) {
  }
  return job;
}

void SemaphoreLogic::StartThis(SemaphoreJob& job) {
  job.environment_.reset();  // it runs here, in this thread's environment
  job.running_handler_ = job.pending_handler_.exchange(nullptr);
  if (job.running_handler_ == nullptr) {
    Common::SafeAssert("prepareResult && \"State logic broken.\"", "semaphore", __LINE__);
  }
  job.Run();
}

std::shared_ptr<SemaphoreLogic::SemaphoreJob> SemaphoreLogic::TakeNext() {
  Common::ScopedLock guard(mutex_);
  // With a limit of 1, nothing running and a cancelled job ahead of a pending one, the first pass
  // drops the cancelled job and the second returns the other with the count at 1.
  while (!queue_.empty() && (limit_ == 0 || running_count_ < limit_)) {
    std::shared_ptr<SemaphoreJob> job = std::move(queue_.front());
    queue_.pop_front();
    ActionHandler* const handler = job->pending_handler_.exchange(nullptr);
    if (handler == nullptr) continue;  // cancelled while queued: no slot used
    // Set before Run, because the inner action may complete, and so read it, before Perform
    // returns.
    job->running_handler_ = handler;
    ++running_count_;
    return job;
  }
  return nullptr;
}

bool SemaphoreLogic::StartNext() {
  const std::shared_ptr<SemaphoreJob> job = TakeNext();
  if (!job) return false;
  const ThreadEnvironmentScope scope(provider_, std::move(job->environment_));
  job->Run();
  return true;
}

void SemaphoreLogic::OnJobFinished(SemaphoreJob& job) {
  {
    Common::ScopedLock guard(mutex_);
    --running_count_;
  }
  // Completed inside its own start: the start loop on this thread goes on with the queue.
  if (job.starting_thread_.load() == std::this_thread::get_id()) return;
  const std::shared_ptr<SemaphoreLogic> self = shared_from_this();
  while (StartNext()) {
  }
}

SemaphoreLogic::SemaphoreJob::SemaphoreJob(std::shared_ptr<SemaphoreLogic> logic, std::unique_ptr<Action> inner,
                                           ActionHandler& handler, std::shared_ptr<Environment> environment)
    : logic_(std::move(logic)), inner_(std::move(inner)), environment_(std::move(environment)),
      pending_handler_(&handler) {}

WorkDescription SemaphoreLogic::SemaphoreJob::Describe() const {
  const char16_t* text = Common::LookupLocalizedText(Common::Texts::kAsyncSemaphoreJob);
  return MakeWorkDescription(text != nullptr ? Common::String(text) : Common::String(), COMMON_ERROR_LOCATION());
}

void SemaphoreLogic::SemaphoreJob::Run() {
  std::unique_ptr<Action> inner = std::move(inner_);
  inner_.reset();
  // Stored before Perform so that OnJobFinished can recognize a completion that arrives on this
  // thread during the start.
  starting_thread_.store(std::this_thread::get_id());
  {
    const ThreadEnvironmentScope no_environment(nullptr, nullptr);
    if (!inner) inner = MakeImmediateResultAction(UndefinedResultError::Get());  // never expected
    control_.Perform(*inner, *this, this);
  }
  // Cleared once the start is over: a later completion on this same thread must serve the queue
  // itself, and would skip it if the old id were still here.
  starting_thread_.store(std::thread::id());
  inner.reset();
}

void SemaphoreLogic::SemaphoreJob::Cancel() {
  ActionHandler* const handler = pending_handler_.exchange(nullptr);
  // Null means the job was taken for starting or was cancelled before.
  if (handler == nullptr) {
    control_.Cancel();
    return;
  }
  // Having won the exchange, this thread alone may touch inner_: TakeNext will find no handler and
  // drop the job, which stays in the queue until then.
  inner_.reset();
  handler->Completed(MakeCancelledError(COMMON_ERROR_LOCATION()));
}

void SemaphoreLogic::SemaphoreJob::Completed(const Common::Error& result) {
  // The running handler may release the last owner of this job: both stay alive to the end.
  const std::shared_ptr<SemaphoreJob> self = shared_from_this();
  const std::shared_ptr<SemaphoreLogic> logic = logic_;
  // The slot is given back only after the handler returns. With a limit of 1, a bound action
  // performed from inside the handler is therefore queued, and OnJobFinished lets it start
  // afterwards.
  running_handler_->Completed(result);
  logic->OnJobFinished(*this);
}

}  // namespace Detail

Semaphore::Semaphore(uint32_t limit) : logic_(std::make_shared<Detail::SemaphoreLogic>(limit)) {}

std::unique_ptr<Action> Semaphore::Bind(std::unique_ptr<Action>& action) {
  return std::make_unique<Detail::BoundAction>(logic_, std::move(action));
}

std::unique_ptr<Action> Semaphore::Bind(std::unique_ptr<Action>&& action) {
  std::unique_ptr<Action> taken = std::move(action);
  // `taken` is a named variable, so this picks the lvalue overload and does not call itself.
  return Bind(taken);
}

}  // namespace Async
