// The state, queue and admission of a gateway, shared by the gateway, its flags and requests.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "core/common/unix/mutex.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/environment_preserving_handler.h"
#include "enterprise/common/async/gateway.h"
#include "enterprise/common/async/synchronization_fork.h"
#include "enterprise/common/async/tail_recursion_controller.h"

namespace Async::Detail {

class GatewayLogic final : public TailRecursionController, public std::enable_shared_from_this<GatewayLogic> {
 public:
  enum : uint32_t { STATE_OPEN = 0, STATE_EXCLUSIVE = 1, STATE_SHARED = 2 };
  enum : uint32_t { kExclusive = 1, kShared = 2 };
  // True while the grant that made a flag has not returned.
  using GrantMarker = std::shared_ptr<std::atomic<bool>>;

  class CaptureRequest;
  class FlagLogic;
  class DetachSatisfyProcess;

  // Owned by a shared pointer from the start.
  static std::shared_ptr<GatewayLogic> Create();
  // Puts an exclusive flag into `slot`; the gate must be open and nobody waiting.
  void StartExclusive(Gateway::FlagSlot& slot);

  std::shared_ptr<Job> Capture(uint32_t kind, Gateway::FlagSlot& slot, ActionHandler& handler);

  std::shared_ptr<void> GetSelf() override { return shared_from_this(); }
  void Process() override { AdmitWaiting(); }
  void AdmitWaiting();

 private:
  GatewayLogic() = default;

  std::shared_ptr<CaptureRequest> CreateCaptureRequest(uint32_t kind, Gateway::FlagSlot& slot, ActionHandler& handler);
  void Enqueue(const std::shared_ptr<CaptureRequest>& request);
  void Grant(CaptureRequest& request, const std::shared_ptr<CaptureRequest>& me, const GrantMarker& marker);
  void Release(FlagLogic& flag);
  // A popped waiter that cannot be granted: gives its admission back and completes its handler
  // (if not cancelled) with the out-of-memory error. The caller goes on with the queue.
  void FailWaiter(CaptureRequest& request);
  // Steps 2-4 of a release: the state after one flag fewer.
  void Unhold();
  // Lets processing admit waiters while the head is admissible.
  void ReleaseLoop();
  void AdmitOne();
  // Under the lock.
  bool HeadAdmissibleLocked() const;
  bool HeadAdmissible();

  Common::Mutex mutex_;
  std::deque<std::shared_ptr<CaptureRequest>> queue_;
  uint32_t state_ = STATE_OPEN;
  int64_t shared_count_ = 0;
  // Exclusive requests in the queue, cancelled ones included.
  uint64_t queued_exclusive_ = 0;
};

class GatewayLogic::CaptureRequest final : public BaseJob {
 public:
  CaptureRequest(uint32_t kind, Gateway::FlagSlot& slot, ActionHandler& handler, std::shared_ptr<GatewayLogic> logic)
      : kind_(kind), lock_(&slot), wrapper_(handler), pending_handler_(&wrapper_), logic_(std::move(logic)) {}
  ~CaptureRequest() override;

  // One of the two localized capture texts, by kind.
  WorkDescription Describe() const override;
  // A waiting request's handler gets 0xF90002 at once; a granted one is not affected.
  void Cancel() override;

 private:
  friend class GatewayLogic;

  const uint32_t kind_;
  Gateway::FlagSlot* const lock_;
  EnvironmentPreservingHandler wrapper_;
  std::atomic<ActionHandler*> pending_handler_;
  const std::shared_ptr<GatewayLogic> logic_;
  std::atomic<bool> acquired_{false};
  std::atomic<bool> cancelled_{false};
};

class GatewayLogic::FlagLogic final : public Gateway::Flag {
 public:
  FlagLogic(std::shared_ptr<GatewayLogic> logic, GrantMarker marker)
      : logic_(std::move(logic)), marker_(std::move(marker)) {}
  ~FlagLogic() override { Release(); }
  virtual void Release();

 private:
  friend class GatewayLogic;

  const std::shared_ptr<GatewayLogic> logic_;
  bool held_ = true;
  GrantMarker marker_;
};

// Installed on the stack of one grant: a thread that blocks inside the admitted handler hands
// the rest of the queue to forked work.
class GatewayLogic::DetachSatisfyProcess final : public SynchronizationFork {
 public:
  explicit DetachSatisfyProcess(GatewayLogic& logic) : logic_(logic) {}
  ~DetachSatisfyProcess() override { Stop(); }
  bool IsPending(Job* job) override;
  std::unique_ptr<Work> CreateWork() override;

 private:
  GatewayLogic& logic_;
};

}  // namespace Async::Detail
