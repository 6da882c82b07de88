/*
 * Blocks each waiting thread on its own condition, so that a signal can be handed to one chosen
 * waiter. Wait either takes a stored signal or queues a record from its stack, releases the guard
 * and sleeps; Set walks the queue and marks records with the event's address. The mark, written
 * under the record's mutex, settles whether a wake-up or a time-out came first. A woken thread
 * unlinks its own record.
 */
#include "core/common/unix/event.h"

#include <cstdint>

#include "core/common/safe_assert.h"
#include "core/common/unix/detail/event_waiter_record.h"
#include "core/common/unix/detail/monotonic_deadline.h"

namespace Common {
namespace {

constexpr int kCondWaitAssertLine = 103;
constexpr int kDestroyAssertLine = 191;
constexpr int kResultAssertLine = 273;

}  // namespace

using Detail::kEventWaitTimedOut;

Event::Event(bool manual, bool signalled) noexcept : manual_(manual), signalled_(signalled) {}

Event::~Event() {
  pthread_mutex_lock(&guard_);
  if (waiter_count_ != 0) {
    SafeAssert("EVENT_DATA.Waiters->empty() || !\"Destroying Event which is being Wait()'ed for\"", __FILE__,
               kDestroyAssertLine);
  }
  first_waiter_ = nullptr;
  last_waiter_ = nullptr;
  waiter_count_ = 0;
  pthread_mutex_unlock(&guard_);
  pthread_mutex_destroy(&guard_);
}

void Event::Set() noexcept {
  pthread_mutex_lock(&guard_);
  if (signalled_) {
    pthread_mutex_unlock(&guard_);
    return;
  }
  signalled_ = true;
  // The guard is held for the whole walk, so no waiter can get through RemoveWaiter and leave the
  // stack frame its record lives in.
  for (WaiterRecord* waiter = first_waiter_; waiter != nullptr; waiter = waiter->next) {
    pthread_mutex_lock(&waiter->mutex);
    // A marked record stays linked until its thread gets the guard back. With A and B queued, two
    // quick Sets mark A, then skip A and mark B.
    if (waiter->signalled_by == nullptr) {
      waiter->signalled_by = this;
      pthread_cond_signal(&waiter->condition);
      if (!manual_) {
        // This waiter has consumed the signal; a flag left set would let a second wait through.
        signalled_ = false;
        pthread_mutex_unlock(&waiter->mutex);
        pthread_mutex_unlock(&guard_);
        return;
      }
    }
    pthread_mutex_unlock(&waiter->mutex);
  }
  // A manual-reset event has woken everybody; an automatic-reset one found no live waiter.
  pthread_mutex_unlock(&guard_);
}

bool Event::Wait(uint32_t milliseconds) noexcept {
  pthread_mutex_lock(&guard_);
  if (signalled_) {
    if (!manual_) signalled_ = false;
    pthread_mutex_unlock(&guard_);
    return true;
  }
  if (milliseconds == 0) {
    pthread_mutex_unlock(&guard_);
    return false;
  }
  WaiterRecord record;
  // Queued under the same hold of the guard as the flag test: a Set in between would find no
  // waiter and this thread would sleep on.
  AppendWaiter(record);
  pthread_mutex_unlock(&guard_);

  const bool result = WaitOnRecord(record, milliseconds) == this;
  if (milliseconds == kNoTimeLimit && !result) SafeAssert("millisec != ~0U || result", __FILE__, kResultAssertLine);

  pthread_mutex_lock(&guard_);
  RemoveWaiter(record);
  pthread_mutex_unlock(&guard_);
  return result;
}

const Event* Event::WaitOnRecord(WaiterRecord& record, uint32_t milliseconds) noexcept {
  pthread_mutex_lock(&record.mutex);
  if (milliseconds == kNoTimeLimit) {
    // The mark may already be there before the first wait, and a spurious wake-up leaves it null.
    while (record.signalled_by == nullptr) {
      const int res = pthread_cond_wait(&record.condition, &record.mutex);
      if (res != 0) SafeAssert("res == 0 || !\"pthread_cond_wait() failed\"", __FILE__, kCondWaitAssertLine);
    }
  } else {
    // Computed once, so spurious wake-ups do not extend the limit.
    const timespec deadline = Detail::MonotonicDeadline(milliseconds);
    while (record.signalled_by == nullptr) {
      // The condition runs on the monotonic clock, like the deadline. Its only failure with a
      // valid deadline is the time-out; any failure ends the wait, so none can spin.
      if (pthread_cond_timedwait(&record.condition, &record.mutex, &deadline) != 0) {
        // A Set may mark the record before the timed-out wait has the mutex back; that mark
        // stands, or the signal would be lost.
        if (record.signalled_by == nullptr) record.signalled_by = kEventWaitTimedOut;
        break;
      }
    }
  }
  const Event* const signalled_by = record.signalled_by;
  pthread_mutex_unlock(&record.mutex);
  return signalled_by;
}

void Event::AppendWaiter(WaiterRecord& record) noexcept {
  record.previous = last_waiter_;
  record.next = nullptr;
  if (last_waiter_ != nullptr) {
    last_waiter_->next = &record;
  } else {
    first_waiter_ = &record;
  }
  last_waiter_ = &record;
  ++waiter_count_;
}

void Event::RemoveWaiter(WaiterRecord& record) noexcept {
  if (record.previous != nullptr) {
    record.previous->next = record.next;
  } else {
    first_waiter_ = record.next;
  }
  if (record.next != nullptr) {
    record.next->previous = record.previous;
  } else {
    last_waiter_ = record.previous;
  }
  record.previous = nullptr;
  record.next = nullptr;
  --waiter_count_;
}

}  // namespace Common
