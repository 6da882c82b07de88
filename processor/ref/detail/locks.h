// The runtime's four recursive locks. They are file-scope and valid before any initialiser
// runs; they are not destroyed with the other file-scope objects, so the unload handler,
// which runs after those, can still take them.
#pragma once
#include "core/common/unix/lazy_semaphore_mutex.h"

namespace Processor::Detail {

// Guards the making of metaclass singletons.
Common::LazySemaphoreMutex& ProcessorLock() noexcept;
// Guards the making of tracking cells.
Common::LazySemaphoreMutex& ReferenceLock() noexcept;
// Guards weak proxies and reference records; record callbacks run under it.
Common::LazySemaphoreMutex& ProxyLock() noexcept;
// Guards the collector's root and state.
Common::LazySemaphoreMutex& CollectorLock() noexcept;

// Destroys the processor and reference locks; by the unload handler, once, as its last step.
void DestroyUnloadLocks() noexcept;

}  // namespace Processor::Detail
