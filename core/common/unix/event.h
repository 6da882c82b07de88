// An event with manual or automatic reset, waited for with a time limit in milliseconds.
//
//   Common::Event done(/*manual=*/true, /*signalled=*/false);
//   worker: done.Set();      caller: if (!done.Wait(5000)) { /* timed out */ }
#pragma once
#include <pthread.h>

#include <cstddef>
#include <cstdint>

namespace Common {
namespace Detail {
struct EventProbe;
struct EventWaiterRecord;
}  // namespace Detail

// Set signals the event. A manual-reset event then stays signalled for the rest of its life
// (there is no reset) and every wait succeeds. An automatic-reset event hands each signal to one
// waiter, the earliest still waiting, or keeps it for the next wait when nobody waits; signals
// do not add up. Any thread may call Set and Wait. Never throws.
class Event {
 public:
  // A time limit meaning: wait until signalled.
  static constexpr uint32_t kNoTimeLimit = 0xFFFFFFFF;

  Event(bool manual, bool signalled) noexcept;
  // Nobody may still wait; if somebody does, a safe assertion reports it.
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set() noexcept;

  // True when the event was signalled for this waiter within `milliseconds` (measured on the
  // monotonic clock); false on time-out. 0 only tests the state; kNoTimeLimit waits without limit.
  bool Wait(uint32_t milliseconds) noexcept;
  // Waits without limit; true.
  bool Wait() noexcept { return Wait(kNoTimeLimit); }

 private:
  friend struct Detail::EventProbe;
  using WaiterRecord = Detail::EventWaiterRecord;

  // Blocks on the waiter's own condition until a Set picks it or the limit passes. The result
  // is the event that woke the waiter, or the time-out mark.
  static const Event* WaitOnRecord(WaiterRecord& record, uint32_t milliseconds) noexcept;
  void AppendWaiter(WaiterRecord& record) noexcept;
  void RemoveWaiter(WaiterRecord& record) noexcept;

  // Guards the flags and the waiter list; taken before any waiter's mutex.
  pthread_mutex_t guard_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
  // Blocking waiters in order of arrival; the records live on the waiting threads' stacks.
  WaiterRecord* first_waiter_ = nullptr;
  WaiterRecord* last_waiter_ = nullptr;
  size_t waiter_count_ = 0;
  const bool manual_;
  bool signalled_;
};

}  // namespace Common
