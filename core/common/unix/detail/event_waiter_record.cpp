/*
 * Makes and destroys the condition and mutex that one blocked thread sleeps on.
 */
#include "core/common/unix/detail/event_waiter_record.h"

#include <time.h>

namespace Common::Detail {

EventWaiterRecord::EventWaiterRecord() noexcept {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  // The default is the realtime clock, against which a monotonic deadline would be meaningless.
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&condition, &attributes);
  pthread_condattr_destroy(&attributes);
}

EventWaiterRecord::~EventWaiterRecord() {
  pthread_cond_destroy(&condition);
  pthread_mutex_destroy(&mutex);
}

}  // namespace Common::Detail
