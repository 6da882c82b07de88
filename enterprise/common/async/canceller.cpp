#include "enterprise/common/async/canceller.h"

#include <sched.h>
#include <time.h>

#include <functional>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/localized_text.h"
#include "platform/logging.h"

namespace AppBackup {
namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

void TraceAtDetail(const Common::Error& error) {
  if (Logging::Tracer* tracer = Logging_GetTracer(nullptr)) tracer->TraceError(0, 1, error);
}

class SpinGuard {
 public:
  explicit SpinGuard(SpinLock& lock) : lock_(lock) { lock_.Lock(); }
  ~SpinGuard() { lock_.Unlock(); }
  SpinGuard(const SpinGuard&) = delete;
  SpinGuard& operator=(const SpinGuard&) = delete;

 private:
  SpinLock& lock_;
};

using Notifier = std::function<void(CancelCallback&)>;

}  // namespace

void SpinLock::Lock() noexcept {
  for (uint32_t attempt = 0; held_.exchange(1) != 0; ++attempt) {
    if (attempt < 4) continue;
    if (attempt < 16) {
      Pause();
    } else if (attempt < 32 || attempt % 2 == 1) {
      sched_yield();
    } else {
      const timespec pause{0, 1000};
      nanosleep(&pause, nullptr);
    }
  }
}

std::list<std::weak_ptr<CancelCallback>>::iterator Registrator::Append(const std::weak_ptr<CancelCallback>& callback) {
  entries_.push_back(callback);
  ++count_;
  return std::prev(entries_.end());
}

void Registrator::Unlink(std::list<std::weak_ptr<CancelCallback>>::iterator position,
                         std::list<std::weak_ptr<CancelCallback>>& taken) {
  taken.splice(taken.end(), entries_, position);
  --count_;
}

CallbackRegistration::CallbackRegistration(std::list<std::weak_ptr<CancelCallback>>::iterator position,
                                           std::weak_ptr<Registrator> registry)
    : position_(position), registry_(std::move(registry)), released_(false) {}

CallbackRegistration::CallbackRegistration(CallbackRegistration&& other) noexcept
    : position_(other.position_), registry_(std::move(other.registry_)), released_(other.released_) {
  other.released_ = true;
}

CallbackRegistration& CallbackRegistration::operator=(CallbackRegistration&& other) noexcept {
  if (this == &other) return *this;
  Release();
  position_ = other.position_;
  registry_ = std::move(other.registry_);
  released_ = other.released_;
  other.released_ = true;
  return *this;
}

CallbackRegistration::~CallbackRegistration() { Release(); }

void CallbackRegistration::Release() noexcept {
  if (released_) return;
  released_ = true;
  const std::shared_ptr<Registrator> registry = registry_.lock();
  registry_.reset();
  if (!registry) return;
  std::list<std::weak_ptr<CancelCallback>> taken;
  {
    SpinGuard guard(registry->GetLock());
    registry->Unlink(position_, taken);
  }
  // `taken` and its weak callback go here, outside the lock.
}

namespace Detail {

// The spin lock, shared by the holders of one canceller.
class CallbackGuardHolder {
 protected:
  mutable SpinLock guard_;
};

// The registry of weak callbacks, guarded by the spin lock.
class CallbackHolderBase : public virtual CallbackGuardHolder {
 protected:
  CallbackHolderBase() : registry_(std::make_shared<Registrator>(guard_)), registry_raw_(registry_.get()) {}

  std::shared_ptr<Registrator> registry_;
  Registrator* registry_raw_;
};

}  // namespace Detail

// Signals its callbacks once; a set notifier is the cancelled state.
class OnceSignallingCallbackHolder : public Detail::CallbackHolderBase {
 protected:
  bool IsSignalled() const {
    SpinGuard guard(guard_);
    return static_cast<bool>(notifier_);
  }

  CallbackRegistration Register(const std::weak_ptr<CancelCallback>& callback) {
    CallbackRegistration registration;
    Notifier late;
    {
      SpinGuard guard(guard_);
      if (notifier_) late = notifier_;
      const auto position = registry_raw_->Append(callback);
      registration = CallbackRegistration(position, registry_);
    }
    if (late) Deliver(late, callback);
    return registration;
  }

  void NotifyAll() {
    Notifier notifier;
    std::vector<std::weak_ptr<CancelCallback>> snapshot;
    {
      SpinGuard guard(guard_);
      if (notifier_) return;
      snapshot.reserve(registry_raw_->Count());
      snapshot.assign(registry_raw_->Entries().begin(), registry_raw_->Entries().end());
      // Stored in the hold that took the snapshot: a later registration delivers for itself.
      notifier_ = [](CancelCallback& callback) { callback.OnCancel(); };
      notifier = notifier_;
    }
    for (const std::weak_ptr<CancelCallback>& callback : snapshot) Deliver(notifier, callback);
  }

 private:
  static void Deliver(const Notifier& notifier, const std::weak_ptr<CancelCallback>& weak) {
    const std::shared_ptr<CancelCallback> callback = weak.lock();
    if (!callback) return;
    try {
      notifier(*callback);
    } catch (const Common::Error& error) {
      TraceAtDetail(error);
    } catch (const std::bad_alloc&) {
      TraceAtDetail(Common::Error(Common::Error::GetOutOfMemoryRecord()));
    }
  }

  Notifier notifier_;
};

namespace {

class StandardCanceller final : public Canceller, public OnceSignallingCallbackHolder {
 public:
  bool IsCancelled() const override { return IsSignalled(); }

  void ThrowIfCancelled(const Common::ErrorLocation& location) const override {
    if (!IsSignalled()) return;
    throw Common::Error(kCancelledCode, Common::LookupLocalizedText(Common::Texts::kCancellerCancelled), location);
  }

  CallbackRegistration RegisterCallback(const std::weak_ptr<CancelCallback>& callback) override {
    return Register(callback);
  }

  void Cancel() override { NotifyAll(); }
};

}  // namespace

std::unique_ptr<Canceller> CreateStandardCanceller() { return std::make_unique<StandardCanceller>(); }

}  // namespace AppBackup
