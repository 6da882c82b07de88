// A one-shot listener to one tick of an async service's metronome.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "enterprise/common/async/job_control.h"
#include "platform/async_service.h"

namespace Async {

// Start performs one tick; a successful tick calls OnTick on the service thread that completed
// it. Stop cancels a running tick and returns once its completion has been delivered. Must be
// stopped (or its tick completed) before it is destroyed; cannot be started twice. One
// thread may Stop it at a time. A listener that is never started costs no lock and no job
// control.
class MetronomeListener : public ActionHandler {
 public:
  MetronomeListener() = default;
  ~MetronomeListener() override = default;

  void Completed(const Common::Error& result) override;
  virtual void OnTick() = 0;

  // False, with a logic error, when the listener was started before.
  bool Start(std::shared_ptr<Metronome> metronome);
  void Stop() {
    // A listener that was never started, the common case, returns without a call.
    if (state_.load(std::memory_order_acquire) != 0) StopStarted();
  }

 private:
  void StopStarted();

  // Made by Start.
  std::optional<JobControl> control_;
  // 0 idle, 1 working, 2 done, else the event of the thread waiting in Stop.
  std::atomic<uintptr_t> state_{0};
  std::shared_ptr<Metronome> metronome_;
};

}  // namespace Async
