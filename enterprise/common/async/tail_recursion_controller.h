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
#include <atomic>
#include <cstdint>
#include <memory>

#include "enterprise/common/async/synchronization_fork.h"

namespace Async {

// At most one thread takes a pending completion; completions that arrive before a pass
// collapse into that one pass, so Process handles everything accumulated since the last one.
// Lock-free: the pending flag and the loop thread share one atomic word, and a pass makes its
// detachment only once it has taken a completion.
class TailRecursionController {
 public:
  TailRecursionController() = default;
  // `hold_in_every_loop` false: the owner ends its own life only from its Process, after its
  // last touch of itself there, or from a completion that is not re-entrant; a loop then holds
  // it only once a re-entrant completion left a pass pending.
  explicit TailRecursionController(bool hold_in_every_loop) : hold_in_every_loop_(hold_in_every_loop) {}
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
  // from Process (or GetSelf) leaves the loop; the thread's next Continue processes again.
  void ProcessLoop();

  class ProcessingDetachment;

 private:
  // `keep` (may be empty) holds the owner for the loop, and the loop may set it; `entered`: the
  // calling thread took the controller for the first pass already.
  void RunLoop(std::shared_ptr<void>& keep, bool entered);
  // Takes the pending completion for the calling thread; false when none is pending.
  bool TryEnter(uintptr_t self);

  // kPending, or'ed with the mark of the thread that took the controller last (0: none). A
  // loop leaves the mark behind; whether a thread is inside Process is told by its passes.
  static constexpr uintptr_t kPending = 1;
  std::atomic<uintptr_t> state_{kPending};
  const bool hold_in_every_loop_ = true;
};

// The fork of one pass of the loop, on the loop thread's stack.
class TailRecursionController::ProcessingDetachment final : public SynchronizationFork {
 public:
  // Becomes the thread's innermost pass; `keep` is its loop's hold on the owner.
  ProcessingDetachment(TailRecursionController& controller, std::shared_ptr<void>& keep);
  // Stops the metronome and leaves the thread's callbacks and passes.
  ~ProcessingDetachment() override;
  bool IsPending(Job* job) override;
  std::unique_ptr<Work> CreateWork() override;

  // The calling thread's innermost pass of `controller`, null when there is none: a Continue
  // that finds one is re-entrant. Only the pass's own thread touches it.
  static ProcessingDetachment* Find(const TailRecursionController& controller);
  // Marks the pass taken by a re-entrant completion and makes its loop hold the owner; false
  // when one took it before.
  bool Take();
  bool IsTaken() const { return taken_; }

 private:
  TailRecursionController& controller_;
  std::shared_ptr<void>* const keep_;
  ProcessingDetachment* const outer_;
  // Set once, before the pass's metronome starts; only then is the controller read here.
  bool taken_ = false;
};

}  // namespace Async
