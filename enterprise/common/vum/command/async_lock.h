// The action of acquiring one lock of the host's locking service.
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"
#include "platform/lock_manager.h"

namespace Vum {

inline constexpr uint32_t kAcquireLockFailedCode = 0x01350040;

// Perform starts one acquisition of the lock and returns its job, whose Cancel withdraws the
// acquisition. The handler gets success with the held lock put into `*slot` (owned by the
// caller, which must outlive the run), or 0x01350040 naming the lock with the service's error as
// reason. The service may complete on any thread, also inside Perform.
class AcquireLock final : public Async::Action {
 public:
  AcquireLock(std::shared_ptr<Locking::Lock> lock, std::shared_ptr<Locking::AcquiredLock>* slot)
      : lock_(std::move(lock)), slot_(slot) {}

  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  std::shared_ptr<Locking::Lock> lock_;
  std::shared_ptr<Locking::AcquiredLock>* slot_;
};

}  // namespace Vum
