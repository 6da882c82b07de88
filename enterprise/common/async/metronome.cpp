#include "enterprise/common/async/metronome.h"

#include <atomic>

#include "core/common/safe_assert.h"
#include "core/common/unix/event.h"
#include "enterprise/common/async/adaptors.h"

namespace Async {
namespace {

constexpr uintptr_t kIdle = 0;
constexpr uintptr_t kWorking = 1;
constexpr uintptr_t kDone = 2;

// The event of a thread waiting in Stop; the last release destroys it.
struct SharedEvent {
  Common::Event event{/*manual=*/false, /*signalled=*/false};
  std::atomic<uint32_t> count{1};
  void Release() {
    if (count.fetch_sub(1) == 1) delete this;
  }
};

}  // namespace

bool MetronomeListener::Start(std::shared_ptr<Metronome> metronome) {
  uintptr_t expected = kIdle;
  if (!state_.compare_exchange_strong(expected, kWorking, std::memory_order_acq_rel)) {
    Common::SafeAssert("!\"Metronome logic broken.\"", "metronome", __LINE__);
    return false;
  }
  metronome_ = std::move(metronome);
  auto tick = [metronome = metronome_.get()](ActionHandler& handler) { return metronome->Tick(handler); };
  ActionRefAdaptor<decltype(tick)> action(tick);
  control_.emplace();
  control_->Perform(action, *this, nullptr);
  return true;
}

void MetronomeListener::Completed(const Common::Error& result) {
  if (result.IsSuccess()) OnTick();
  // The last touch of the listener: it may be gone once the state is done or the event set.
  const uintptr_t old = state_.exchange(kDone, std::memory_order_acq_rel);
  if (old == kIdle || old == kWorking || old == kDone) return;
  // The thread waiting in Stop keeps the event until it is set.
  auto* const waiter = reinterpret_cast<SharedEvent*>(old);
  waiter->count.fetch_add(1);
  waiter->event.Set();
  waiter->Release();
}

void MetronomeListener::StopStarted() {
  uintptr_t state = state_.load(std::memory_order_acquire);
  if (state == kIdle || state == kDone) return;
  if (state != kWorking) {
    Common::SafeAssert("State == StateWorking", "metronome", __LINE__);
    return;
  }
  auto* const waiter = new SharedEvent();
  if (!state_.compare_exchange_strong(state, reinterpret_cast<uintptr_t>(waiter), std::memory_order_acq_rel)) {
    // The tick completed meanwhile.
    waiter->Release();
    return;
  }
  control_->Cancel();
  waiter->event.Wait();
  waiter->Release();
}

}  // namespace Async
