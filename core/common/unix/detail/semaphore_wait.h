// Waiting on a POSIX semaphore, with the wait function replaceable by tests.
#pragma once
#include <semaphore.h>

namespace Common::Detail {

// Waits until `semaphore` can be decremented. A wait interrupted by a signal is repeated; any
// other failure is reported by a safe assertion and ends the wait at once. True when the
// semaphore was decremented.
bool WaitOnSemaphore(sem_t* semaphore) noexcept;

// The function WaitOnSemaphore calls: sem_wait's shape (0, or -1 with errno set).
using SemaphoreWaitFunction = int (*)(sem_t* semaphore);

// Makes WaitOnSemaphore call `wait` instead of sem_wait; null restores sem_wait. Returns the
// previous function (null for sem_wait). For tests only.
SemaphoreWaitFunction SetSemaphoreWaitForTesting(SemaphoreWaitFunction wait) noexcept;

}  // namespace Common::Detail
