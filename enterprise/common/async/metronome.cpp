#include "enterprise/common/async/metronome.h"

#include <atomic>

#include "core/common/safe_assert.h"
#include "core/common/unix/event.h"
#include "core/common/unix/lazy_semaphore_mutex.h"
#include "core/common/unix/scoped_lock.h"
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

constinit Common::LazySemaphoreMutex g_listener_lock;

}  // namespace

bool MetronomeListener::Start(std::shared_ptr<Metronome> metronome) {
  {
    Common::ScopedLock guard(g_listener_lock);
    if (state_ != kIdle) {
      Common::SafeAssert("!\"Metronome logic broken.\"", "metronome", __LINE__);
      return false;
    }
    state_ = kWorking;
    metronome_ = std::move(metronome);
  }
  auto tick = [metronome = metronome_.get()](ActionHandler& handler) { return metronome->Tick(handler); };
  ActionRefAdaptor<decltype(tick)> action(tick);
  control_.Perform(action, *this, nullptr);
  return true;
}

void MetronomeListener::Completed(const Common::Error& result) {
  if (result.IsSuccess()) OnTick();
  SharedEvent* waiter = nullptr;
  {
    Common::ScopedLock guard(g_listener_lock);
    const uintptr_t old = state_;
    state_ = kDone;
    if (old != kIdle && old != kWorking && old != kDone) {
      waiter = reinterpret_cast<SharedEvent*>(old);
      waiter->count.fetch_add(1);
    }
  }
  // The listener may be gone once the event is set.
  if (waiter == nullptr) return;
  waiter->event.Set();
  waiter->Release();
}

void MetronomeListener::Stop() {
  SharedEvent* waiter = nullptr;
  {
    Common::ScopedLock guard(g_listener_lock);
    if (state_ == kIdle || state_ == kDone) return;
    if (state_ != kWorking) {
      Common::SafeAssert("State == StateWorking", "metronome", __LINE__);
      return;
    }
    waiter = new SharedEvent();
    state_ = reinterpret_cast<uintptr_t>(waiter);
  }
  control_.Cancel();
  waiter->event.Wait();
  waiter->Release();
}

}  // namespace Async
