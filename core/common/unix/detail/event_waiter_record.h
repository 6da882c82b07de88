// The record of one blocking wait on an event.
#pragma once
#include <pthread.h>

#include <cstdint>

namespace Common {
class Event;

namespace Detail {

// The waker of a record whose time limit passed: no later Set picks it.
inline const Event* const kEventWaitTimedOut = reinterpret_cast<const Event*>(~uintptr_t{0});

// One per blocking wait, on the waiting thread's stack; reachable from the event only while it
// is in the event's waiter list, which changes under the event's guard only.
struct EventWaiterRecord {
  EventWaiterRecord() noexcept;
  ~EventWaiterRecord();
  EventWaiterRecord(const EventWaiterRecord&) = delete;
  EventWaiterRecord& operator=(const EventWaiterRecord&) = delete;

  pthread_cond_t condition;                           // on the monotonic clock
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;  // guards signalled_by
  // Null while waiting; then the event that woke the waiter, or kEventWaitTimedOut.
  const Event* signalled_by = nullptr;
  EventWaiterRecord* previous = nullptr;  // list links, under the event's guard
  EventWaiterRecord* next = nullptr;
};

}  // namespace Detail
}  // namespace Common
