// Turns the recursion of completions that arrive inside the processing they started into a
// loop, and hands pending processing to the async service when the loop's thread blocks or
// does not come back soon.
//
//   class Chain : public Async::TailRecursionController, public std::enable_shared_from_this<Chain> {
//     std::shared_ptr<void> GetSelf() override { return shared_from_this(); }
//     void Process() override { /* handle everything completed since the last pass */ }
//   };
//   // each completion: chain->Continue();
#pragma once
#include <pthread.h>

#include <memory>

#include "core/common/unix/mutex.h"
#include "enterprise/common/async/synchronization_fork.h"

namespace Async {

// At most one thread takes a pending completion; completions that arrive before a pass
// collapse into that one pass, so Process handles everything accumulated since the last one.
class TailRecursionController {
 public:
  TailRecursionController() = default;
  TailRecursionController(const TailRecursionController&) = delete;
  TailRecursionController& operator=(const TailRecursionController&) = delete;
  virtual ~TailRecursionController() = default;

  // Holds the owner alive; an owner that is no longer shared throws std::bad_weak_ptr.
  virtual std::shared_ptr<void> GetSelf() = 0;
  // Processes what has completed since the previous pass.
  virtual void Process() = 0;

  // Schedules one processing: true when it ran on the calling thread during the call; false
  // for a completion on the thread inside Process, which that loop picks up next.
  bool Continue();
  // Processes pending completions on the calling thread until none is pending. A new
  // controller has one pending, so an owner may call this for its first pass. An exception
  // from Process (or GetSelf) leaves the loop and the controller without owner.
  void ProcessLoop();

  class ProcessingDetachment;

 private:
  bool TryEnter(ProcessingDetachment& detachment, bool again);
  // Clears the owner when it is the calling thread.
  void LeaveOwnership();

  Common::Mutex mutex_;
  bool pending_ = true;
  bool has_owner_ = false;
  pthread_t owner_{};
  ProcessingDetachment* current_ = nullptr;
};

// The fork of one pass of the loop, on the loop thread's stack.
class TailRecursionController::ProcessingDetachment final : public SynchronizationFork {
 public:
  explicit ProcessingDetachment(TailRecursionController& controller) : controller_(controller) {}
  // Stops the metronome and leaves the thread's callbacks.
  ~ProcessingDetachment() override;
  bool IsPending(Job* job) override;
  std::unique_ptr<Work> CreateWork() override;

 private:
  TailRecursionController& controller_;
};

}  // namespace Async
