// Turns a producer of actions into one job: every produced action is run, and the job
// completes once the producer has finished and every started action has completed, with the
// first failure or with success.
//
//   std::unique_ptr<Async::ActionReader> reader = MakeReportReader(...);
//   auto job = Async::StartSequenceAsynchronizer(reader, handler);  // one action at a time,
//                                                                   // in the order produced
#pragma once
#include <memory>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/gateway.h"
#include "enterprise/common/async/lazy_barrier.h"
#include "enterprise/common/async/method_composition.h"
#include "enterprise/common/async/method_step_handler.h"
#include "enterprise/common/async/semaphore.h"

namespace Async {

// Takes the actions a reader produces. A consumer that accepts an action moves it out of the
// holder; a failure tells the reader to stop producing.
class ActionConsumer {
 public:
  ActionConsumer() = default;
  ActionConsumer(const ActionConsumer&) = delete;
  ActionConsumer& operator=(const ActionConsumer&) = delete;
  virtual ~ActionConsumer() = default;

  virtual Common::Error Consume(std::unique_ptr<Action>& action) = 0;
};

// A producer of actions: calls Consume for each one, from any thread and possibly inside Read,
// never concurrently with itself, and completes the handler once when done or failed.
class ActionReader {
 public:
  ActionReader() = default;
  ActionReader(const ActionReader&) = delete;
  ActionReader& operator=(const ActionReader&) = delete;
  virtual ~ActionReader() = default;

  virtual std::shared_ptr<Job> Read(ActionConsumer& consumer, ActionHandler& handler) = 0;
};

// Takes the reader over (the holder is emptied). The produced actions run one at a time, in the
// order produced; `handler` gets the result once, after every started action has completed,
// possibly before this returns. The caller holds the job until then.
std::shared_ptr<Job> StartSequenceAsynchronizer(std::unique_ptr<ActionReader>& reader, ActionHandler& handler);

namespace AsynchronizerImpl {

// The read, then a final step over the started actions: a wait for all of them, or, after a
// failure, a cancel of the running ones and a wait. The final step runs whenever the read has
// ended, also after a cancel of the job, so the result comes only after every started action
// has completed. Accepting, closed and the failure reason are plain fields: the reader's calls
// and the steps are ordered by the reader.
class BaseAsynchronizerJob : public JobComposition<BaseAsynchronizerJob>, private ActionConsumer {
 public:
  explicit BaseAsynchronizerJob(std::unique_ptr<ActionReader> reader);
  ~BaseAsynchronizerJob() override = default;

  // The localized text of an asynchronizer, at this function.
  WorkDescription Describe() const override;
  // After the read or a refusal: 0xF90005 with "TraceLevel" 1, the action left with the caller.
  Common::Error Consume(std::unique_ptr<Action>& action) override;
  // Starts (or queues) the wrapped action; the holder's action goes when this returns.
  virtual Common::Error AddAction(std::unique_ptr<Action>& action) = 0;
  virtual std::unique_ptr<Action> MakeWaitAllStep() = 0;
  virtual std::unique_ptr<Action> MakeCancelAndWaitStep() = 0;

  // Sets up the steps for `handler` (borrowed until called) and performs the read.
  void Begin(ActionHandler& handler);

 private:
  Common::Error AcceptAction(std::unique_ptr<Action>& action);
  std::shared_ptr<Job> PerformChild(const std::shared_ptr<Action>& action, ActionHandler& handler);
  void AfterRead();
  Common::Error OnReadFailed(const Common::Error& error);
  // The wait for every started action, cancelling the running ones first when `cancel_running`.
  void PerformFinalStep(bool cancel_running);
  Common::Error AfterFinalStep(const Common::Error& result);

  Detail::ObjectMethodHandler<BaseAsynchronizerJob> step_handler_;
  Detail::ObjectMethodHandler<BaseAsynchronizerJob> error_step_handler_;
  Detail::ObjectMethodHandler<BaseAsynchronizerJob> final_step_handler_;
  std::unique_ptr<ActionReader> reader_;
  Gateway gate_;
  bool accepting_ = true;
  bool closed_ = false;
  Common::Error fail_reason_;
  bool cancel_running_ = false;
  // Set when the final step's action is performed: a step that a kept cancel refuses is not.
  bool final_step_started_ = false;
};

// Lets the produced actions run at the same time.
class LazyBarrierAsynchronizerJob : public BaseAsynchronizerJob {
 public:
  using BaseAsynchronizerJob::BaseAsynchronizerJob;

  Common::Error AddAction(std::unique_ptr<Action>& action) override;
  std::unique_ptr<Action> MakeWaitAllStep() override;
  std::unique_ptr<Action> MakeCancelAndWaitStep() override;

 protected:
  LazyBarrier barrier_;
};

// Runs the produced actions one at a time through a semaphore of one slot.
class SequenceAsynchronizerJob final : public LazyBarrierAsynchronizerJob {
 public:
  using LazyBarrierAsynchronizerJob::LazyBarrierAsynchronizerJob;

  Common::Error AddAction(std::unique_ptr<Action>& action) override;

 private:
  Semaphore semaphore_{1};
};

// The job of one produced action: waits for the asynchronizer's gate, so that no two produced
// actions are being started at once, then performs the action and gives the gate back as soon
// as its Perform has returned.
class ActionJob final : public JobComposition<ActionJob> {
 public:
  ActionJob(std::shared_ptr<Action> action, Gateway& gate) : action_(std::move(action)), gate_(gate) {}

  // The localized text of one asynchronized action, at this function.
  WorkDescription Describe() const override;
  // Captures the gate for `handler` (borrowed until called).
  void Begin(ActionHandler& handler);

 private:
  void StartAction();

  Detail::ObjectMethodHandler<ActionJob> step_handler_;
  std::shared_ptr<Action> action_;
  Gateway::FlagSlot flag_;
  Gateway& gate_;
};

}  // namespace AsynchronizerImpl
}  // namespace Async
