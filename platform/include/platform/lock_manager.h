// The host's locking service (service 527) as the module reaches it: named locks acquired
// asynchronously and released through their handles. Shared by the module and the host.
#pragma once
#include <memory>

#include "core/common/error.h"
#include "core/common/string.h"

namespace Locking {

// A held lock.
class AcquiredLock {
 public:
  AcquiredLock() = default;
  AcquiredLock(const AcquiredLock&) = delete;
  AcquiredLock& operator=(const AcquiredLock&) = delete;
  virtual ~AcquiredLock() = default;

  virtual Common::String GetName() const = 0;
  // Gives the lock up; may throw Common::Error.
  virtual void Release() = 0;
};

// Implemented by the module: told once, on any thread, how an acquisition ended.
class Acquirer {
 public:
  Acquirer() = default;
  Acquirer(const Acquirer&) = delete;
  Acquirer& operator=(const Acquirer&) = delete;
  virtual ~Acquirer() = default;

  virtual void OnAcquired(std::shared_ptr<AcquiredLock> handle) = 0;
  virtual void OnError(const Common::String& name, const Common::Error& error) = 0;
};

// A pending acquisition.
class AcquisitionToken {
 public:
  AcquisitionToken() = default;
  AcquisitionToken(const AcquisitionToken&) = delete;
  AcquisitionToken& operator=(const AcquisitionToken&) = delete;
  virtual ~AcquisitionToken() = default;

  // Withdraws the acquisition if it is still pending: its acquirer then gets OnError. Any
  // thread; nothing when the lock was already granted.
  virtual void Cancel() = 0;
};

class Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  virtual ~Lock() = default;

  virtual Common::String GetName() const = 0;
  // The second text of a lock request, whose meaning is the service's.
  virtual void SetAnnotation(const Common::String& annotation) = 0;
  // Starts an acquisition; `acquirer` is later called once, with OnAcquired or OnError.
  virtual std::shared_ptr<AcquisitionToken> Acquire(std::shared_ptr<Acquirer> acquirer) = 0;
};

class LockManager {
 public:
  LockManager() = default;
  LockManager(const LockManager&) = delete;
  LockManager& operator=(const LockManager&) = delete;
  virtual ~LockManager() = default;

  // The lock of that name.
  virtual std::shared_ptr<Lock> GetLock(const Common::String& name) = 0;
};

}  // namespace Locking
