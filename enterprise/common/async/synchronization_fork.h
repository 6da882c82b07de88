// A synchronization callback that hands its pending work to the async service (or runs it
// inline without one) when its thread is about to block, or when its metronome ticks.
#pragma once
#include <functional>
#include <memory>

#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/metronome.h"
#include "enterprise/common/async/synchronization_callback.h"
#include "platform/async_service.h"

namespace Async {

// A work that calls a function and reports success; it keeps `keep` alive as long as itself.
class SilentWorkAdaptor final : public Work {
 public:
  SilentWorkAdaptor(std::function<void()> function, std::shared_ptr<void> keep)
      : function_(std::move(function)), keep_(std::move(keep)) {}
  Common::Error Run() override;
  void Interrupt() override {}

 private:
  std::function<void()> function_;
  std::shared_ptr<void> keep_;
};

// Lives on the stack of the thread that made it; its metronome listener must be stopped before
// it is destroyed. Trigger (the tick's OnTick) may run on a service thread.
class SynchronizationFork : public ScopedSynchronizationCallback, public MetronomeListener {
 public:
  // When IsPending: forks CreateWork's work, or runs it inline without a service (a failure
  // is traced at level 1). False: older callbacks are still asked.
  bool Synchronize(Job* job) override;
  // True when the level shields it; otherwise Synchronize with a null job.
  virtual bool Trigger();
  virtual bool IsPending(Job* job) = 0;
  // The work to hand off, or null.
  virtual std::unique_ptr<Work> CreateWork() = 0;

  void OnTick() override { Trigger(); }

  // Hands `work` to the async service and empties it; false, `work` untouched, without one.
  static bool Fork(std::unique_ptr<Work>& work);

  class ForkJob;
};

// Owns the work from Fork until the service reports; keeps itself alive until then.
class SynchronizationFork::ForkJob final : public ActionHandler {
 public:
  explicit ForkJob(std::unique_ptr<Work> work) : work_(std::move(work)) {}
  // Drops its hold on itself; a failure is traced at level 1.
  void Completed(const Common::Error& result) override;

 private:
  friend class SynchronizationFork;
  std::unique_ptr<Work> work_;
  std::shared_ptr<ForkJob> self_;
  JobControl control_;
};

}  // namespace Async
