#include "enterprise/common/vum/command/async_lock.h"

#include <utility>

#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/async/base_job.h"

namespace Vum {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0xe0a0f0fe7726e973ull;

class LockAcquisitionHandler final : public Locking::Acquirer {
 public:
  LockAcquisitionHandler(std::shared_ptr<Locking::AcquiredLock>* slot, Async::ActionHandler* handler)
      : slot_(slot), handler_(handler) {}

  void OnAcquired(std::shared_ptr<Locking::AcquiredLock> handle) override {
    std::swap(*slot_, handle);
    handler_->Completed(Common::Success);
  }

  void OnError(const Common::String& name, const Common::Error& error) override {
    const char16_t* pattern = Common::LookupLocalizedText(Common::Texts::kCommandLockNotAcquired);
    const Common::String text =
        Common::SubstitutePlaceholders(pattern == nullptr ? Common::String() : Common::String(pattern), {name});
    Common::Error failure(kAcquireLockFailedCode, text.c_str(), COMMON_ERROR_LOCATION_AT(kFileConstant, "OnError", 41));
    failure.SetReason(error);
    handler_->Completed(failure);
  }

 private:
  std::shared_ptr<Locking::AcquiredLock>* slot_;
  Async::ActionHandler* handler_;
};

class LockAcquisitionJob final : public Async::BaseJob {
 public:
  explicit LockAcquisitionJob(std::shared_ptr<Locking::AcquisitionToken> token) : token_(std::move(token)) {}

  void Cancel() override {
    if (token_) token_->Cancel();
  }

 private:
  std::shared_ptr<Locking::AcquisitionToken> token_;
};

}  // namespace

std::shared_ptr<Async::Job> AcquireLock::Perform(Async::ActionHandler& handler) {
  auto acquirer = std::make_shared<LockAcquisitionHandler>(slot_, &handler);
  std::shared_ptr<Locking::AcquisitionToken> token = lock_->Acquire(std::move(acquirer));
  return std::make_shared<LockAcquisitionJob>(std::move(token));
}

}  // namespace Vum
