// Lock storage that the file-scope destructors leave alone.
#include "processor/ref/detail/locks.h"

namespace Processor::Detail {
namespace {

// Holds a lock without destroying it at exit.
union LastingLock {
  constexpr LastingLock() : lock() {}
  ~LastingLock() {}
  Common::LazySemaphoreMutex lock;
};

constinit LastingLock g_processor_lock;
constinit LastingLock g_reference_lock;
constinit LastingLock g_proxy_lock;
constinit LastingLock g_collector_lock;

}  // namespace

Common::LazySemaphoreMutex& ProcessorLock() noexcept { return g_processor_lock.lock; }
Common::LazySemaphoreMutex& ReferenceLock() noexcept { return g_reference_lock.lock; }
Common::LazySemaphoreMutex& ProxyLock() noexcept { return g_proxy_lock.lock; }
Common::LazySemaphoreMutex& CollectorLock() noexcept { return g_collector_lock.lock; }

void DestroyUnloadLocks() noexcept {
  g_processor_lock.lock.~LazySemaphoreMutex();
  g_reference_lock.lock.~LazySemaphoreMutex();
}

}  // namespace Processor::Detail
