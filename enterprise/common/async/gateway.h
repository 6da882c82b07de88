// A shared/exclusive gate for asynchronous work, the asynchronous counterpart of a reader-writer
// lock. A capture completes when it is admitted and leaves a flag in the caller's slot;
// destroying the flag releases the gate. Waiting captures are admitted in arrival order.
//
//   Async::Gateway gate;
//   std::unique_ptr<Async::Gateway::Flag> flag;
//   auto job = gate.CaptureExclusive(flag, handler);  // handler: success once admitted
//   ...
//   flag.reset();                                     // admits the next waiter
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"

namespace Async {
namespace Detail {
class GatewayLogic;
}  // namespace Detail

// Captures, cancels and flag destruction may come from any thread. A capture's handler is
// called once: with success on admission (on the capturing thread before the capture returns
// when the gate admits at once, else on the thread that released the last blocking flag or on
// a forked work), with the cancelled error 0xF90002 inside the job's Cancel, or with the
// out-of-memory error 0xFFF2 where a waiter that cannot get its flag would have been admitted
// (the gate then goes to the next waiter). It runs in the thread environment of the capturing
// thread. A capture that cannot allocate throws std::bad_alloc, its handler not called.
// Destroying the gateway neither cancels waiters nor invalidates flags.
class Gateway {
 public:
  // The token of an admitted capture; its destruction releases the gate.
  class Flag {
   public:
    Flag() = default;
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;
    virtual ~Flag() = default;
  };
  using FlagSlot = std::unique_ptr<Flag>;

  Gateway();
  // Starts captured exclusively by a flag put into `slot` (a flag it held is destroyed).
  explicit Gateway(FlagSlot& slot);
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;
  virtual ~Gateway();

  // `slot` and `handler` are borrowed until the handler has been called. Admitted at once when
  // the gate is open and nobody waits; the job is the capture request, also then.
  std::shared_ptr<Job> CaptureExclusive(FlagSlot& slot, ActionHandler& handler);
  // Admitted at once when the gate is not held exclusively and no exclusive capture waits.
  std::shared_ptr<Job> CaptureShared(FlagSlot& slot, ActionHandler& handler);

 private:
  std::shared_ptr<Detail::GatewayLogic> logic_;
};

}  // namespace Async
