// Command locks: the list a command names its locks in, and the batch that holds them for a run.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "core/common/non_copyable.h"
#include "core/common/string.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/vum/command/cancel_handler.h"
#include "enterprise/common/vum/command/command.h"
#include "platform/lock_manager.h"

namespace Vum {

inline constexpr uint32_t kLockServiceId = 527;

// A lock name and a second text that the lock receives unchanged.
struct LockRequest {
  Common::String name;
  Common::String annotation;
};

class LockList : private Common::NonCopyable {
 public:
  LockList() = default;
  virtual ~LockList() = default;

  // Adds the lock of that name; a second request for the same name is dropped. Throws
  // Common::Error.
  virtual void AddLock(const LockRequest& request) = 0;
};

// The locks of one run, taken in name order one at a time on the calling thread and released
// newest first. On the command's cancel-handler stack while it lives: a cancellation withdraws
// the pending acquisition, from any thread.
class CommandBase::LockBatch final : public LockList, public CancelHandler {
 public:
  // Pushes the batch onto `stack`; both borrowed for the batch's life.
  LockBatch(Locking::LockManager& manager, CancelHandlerStack& stack);
  // Pops the batch and releases every held lock.
  ~LockBatch() override;

  // Asks the manager for the lock (a null answer throws 0x01350040 naming it).
  void AddLock(const LockRequest& request) override;
  // Cancels the current acquisition, or the next one; success.
  Common::Error Cancel(const Common::Error& reason) override;

  // Acquires every pending lock, waiting on this thread; on a failure the held locks are
  // released and the failure is thrown.
  void AcquireAll();

 private:
  // Releases the held locks, newest first; a failing release is traced as 0x01350047 at level 1.
  void Release();

  Locking::LockManager* manager_;
  CancelHandlerStack* stack_;
  std::map<Common::String, std::shared_ptr<Locking::Lock>> pending_;
  std::vector<std::shared_ptr<Locking::AcquiredLock>> held_;
  Async::JobControl control_;
};

}  // namespace Vum
