// A canceller lets one party cancel work that another carries out: the working party sees a
// SelfCanceller (asks, throws, registers callbacks), the cancelling party a Cancelable. These
// interfaces are shared with other modules and keep the order of their operations.
//
//   std::unique_ptr<AppBackup::Canceller> canceller = AppBackup::CreateStandardCanceller();
//   auto registration = canceller->RegisterCallback(callback);   // callback: a weak pointer
//   canceller->Cancel();                                         // OnCancel, once, here
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "core/common/error_location.h"

namespace AppBackup {

inline constexpr uint32_t kCancelledCode = 0x4000F;

// Told of a cancel; owned by whoever registers it.
class CancelCallback {
 public:
  virtual void OnCancel() = 0;
  virtual ~CancelCallback() = default;
};

class Registrator;

// Keeps one callback registered until it is destroyed; movable, not copyable. Outliving the
// canceller is fine; being destroyed while the canceller is destroyed on another thread is not.
class CallbackRegistration {
 public:
  CallbackRegistration() = default;
  CallbackRegistration(std::list<std::weak_ptr<CancelCallback>>::iterator position,
                       std::weak_ptr<Registrator> registry);
  CallbackRegistration(CallbackRegistration&& other) noexcept;
  CallbackRegistration& operator=(CallbackRegistration&& other) noexcept;
  CallbackRegistration(const CallbackRegistration&) = delete;
  CallbackRegistration& operator=(const CallbackRegistration&) = delete;
  ~CallbackRegistration();

 private:
  void Release() noexcept;

  std::list<std::weak_ptr<CancelCallback>>::iterator position_{};
  std::weak_ptr<Registrator> registry_;
  bool released_ = true;
};

class SelfCanceller {
 public:
  virtual bool IsCancelled() const = 0;
  // Throws Common::Error 0x4000F at `location` once cancelled.
  virtual void ThrowIfCancelled(const Common::ErrorLocation& location) const = 0;
  // The callback's OnCancel runs once: on the cancelling thread, or at once on this thread
  // when the canceller is already cancelled. An expired callback is skipped.
  virtual CallbackRegistration RegisterCallback(const std::weak_ptr<CancelCallback>& callback) = 0;
  virtual ~SelfCanceller() = default;
};

class Cancelable {
 public:
  // Only the first call has an effect; callbacks run on the calling thread, in registration
  // order. A Common::Error or an allocation failure thrown by a callback is traced at level 1
  // and delivery goes on; any other exception leaves Cancel.
  virtual void Cancel() = 0;
  virtual ~Cancelable() = default;
};

// Every operation from any thread.
class Canceller : public SelfCanceller, public Cancelable {
 public:
  ~Canceller() override = default;
  void Cancel() override = 0;
};

// Owned by the caller.
std::unique_ptr<Canceller> CreateStandardCanceller();

// A one-byte lock held for a few pointer operations; backs off by yielding and then sleeping.
class SpinLock {
 public:
  void Lock() noexcept;
  void Unlock() noexcept { held_.store(0); }

 private:
  std::atomic<uint8_t> held_{0};
};

// The registered callbacks in registration order, guarded by its owner's spin lock.
class Registrator {
 public:
  explicit Registrator(SpinLock& lock) : lock_(&lock) {}
  Registrator(const Registrator&) = delete;
  Registrator& operator=(const Registrator&) = delete;

  SpinLock& GetLock() const { return *lock_; }
  // Under the lock.
  std::list<std::weak_ptr<CancelCallback>>& Entries() { return entries_; }
  size_t Count() const { return count_; }
  std::list<std::weak_ptr<CancelCallback>>::iterator Append(const std::weak_ptr<CancelCallback>& callback);
  // Moves the entry into `taken`.
  void Unlink(std::list<std::weak_ptr<CancelCallback>>::iterator position,
              std::list<std::weak_ptr<CancelCallback>>& taken);

 private:
  SpinLock* lock_;
  std::list<std::weak_ptr<CancelCallback>> entries_;
  size_t count_ = 0;
};

}  // namespace AppBackup
