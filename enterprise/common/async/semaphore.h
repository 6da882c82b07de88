// Limits how many actions bound to it run at the same time: performing a bound action starts
// its inner action when a slot is free, or queues it and starts it later, in arrival order,
// on the thread whose completion freed the slot and in the performer's thread environment.
//
//   Async::Semaphore one_at_a_time(1);
//   auto bound = one_at_a_time.Bind(std::move(action));
//   auto job = bound->Perform(handler);   // runs now or after the running one
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>

#include "core/common/unix/mutex.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/job_control.h"
#include "platform/async_service.h"

namespace Async {
namespace Detail {
class SemaphoreLogic;
}  // namespace Detail

// Performs, cancels and completions may come from any thread. The semaphore may go before its
// bound actions and jobs; every job must have completed before the last of them goes.
class Semaphore {
 public:
  // A limit of 0 starts every action at once.
  explicit Semaphore(uint32_t limit);

  // Takes the action over (the holder is emptied). The bound action gives up its inner action
  // at its first Perform; a later Perform completes at once with 0xF90001.
  std::unique_ptr<Action> Bind(std::unique_ptr<Action>& action);
  std::unique_ptr<Action> Bind(std::unique_ptr<Action>&& action);

 private:
  std::shared_ptr<Detail::SemaphoreLogic> logic_;
};

namespace Detail {

// The limit, the running count and the queue. Without an async service no environment is
// captured and queued actions start in whatever environment the starting thread has.
class SemaphoreLogic final : public std::enable_shared_from_this<SemaphoreLogic> {
 public:
  class SemaphoreJob;

  explicit SemaphoreLogic(uint32_t limit);
  ~SemaphoreLogic();
  SemaphoreLogic(const SemaphoreLogic&) = delete;
  SemaphoreLogic& operator=(const SemaphoreLogic&) = delete;

  // The job of one bound perform: started now (possibly completed already) or queued.
  std::shared_ptr<Job> SubmitJob(std::unique_ptr<Action> inner, ActionHandler& handler);

 private:
  void StartThis(SemaphoreJob& job);
  // Starts the next queued job that is still pending; false when none could be started.
  bool StartNext();
  std::shared_ptr<SemaphoreJob> TakeNext();
  void OnJobFinished(SemaphoreJob& job);

  const uint32_t limit_;
  EnvironmentProvider* provider_ = nullptr;
  Common::Mutex mutex_;
  uint32_t running_count_ = 0;
  std::deque<std::shared_ptr<SemaphoreJob>> queue_;
};

class SemaphoreLogic::SemaphoreJob final : public BaseJob,
                                          public ActionHandler,
                                          public std::enable_shared_from_this<SemaphoreJob> {
 public:
  SemaphoreJob(std::shared_ptr<SemaphoreLogic> logic, std::unique_ptr<Action> inner, ActionHandler& handler,
               std::shared_ptr<Environment> environment);

  // The localized text of a semaphore job, at this function.
  WorkDescription Describe() const override;
  // Queued: the handler gets 0xF90002 at once and the job never starts. Started: the cancel
  // goes to the inner action.
  void Cancel() override;
  // For the job control only.
  void Completed(const Common::Error& result) override;

 private:
  friend class SemaphoreLogic;

  // Performs the inner action on this thread, then destroys it.
  void Run();

  std::shared_ptr<SemaphoreLogic> logic_;
  std::unique_ptr<Action> inner_;
  std::shared_ptr<Environment> environment_;
  std::atomic<ActionHandler*> pending_handler_;
  ActionHandler* running_handler_ = nullptr;
  JobControl control_;
  std::atomic<std::thread::id> starting_thread_{};
};

}  // namespace Detail
}  // namespace Async
