#include "enterprise/common/async/cyclic_runner.h"

#include <atomic>
#include <cstdint>
#include <utility>

#include "core/common/localized_text.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/job_control.h"

namespace Async {
namespace CyclicRunnerImpl {

class CyclicRunner final : public BaseJob, public ActionHandler {
 public:
  CyclicRunner(std::shared_ptr<Action> action, ActionHandler& outer) : action_(std::move(action)), outer_(&outer) {}

  WorkDescription Describe() const override {
    const char16_t* text = Common::LookupLocalizedText(Common::Texts::kAsyncCyclicRunner);
    return MakeWorkDescription(text != nullptr ? Common::String(text) : Common::String(), COMMON_ERROR_LOCATION());
  }
  void Cancel() override { control_.Cancel(); }
  void Completed(const Common::Error& result) override;
  void Run();

 private:
  // Where the performance stands: kIdle outside Run's Perform; kPerforming inside it; kRepeat
  // and kFinish when it completed inside (with success, or with the failure in `failure_`).
  enum : uint32_t { kIdle = 0, kPerforming = 1, kRepeat = 2, kFinish = 3 };

  std::shared_ptr<Action> action_;
  ActionHandler* outer_;
  JobControl control_;
  std::atomic<uint32_t> phase_{kIdle};
  Common::Error failure_;
};

void CyclicRunner::Run() {
  for (;;) {
    phase_.store(kPerforming);
    control_.Perform(*action_, *this, this);
    const uint32_t phase = phase_.exchange(kIdle);
    if (phase == kRepeat) continue;
    // Still performing: the completion comes later, and may free the runner; touch nothing.
    if (phase == kPerforming) return;
    const Common::Error failure = std::move(failure_);
    outer_->Completed(failure);
    return;
  }
}

void CyclicRunner::Completed(const Common::Error& result) {
  uint32_t expected = kPerforming;
  if (result.IsSuccess()) {
    if (phase_.compare_exchange_strong(expected, kRepeat)) return;
    Run();
    return;
  }
  failure_ = result;
  if (phase_.compare_exchange_strong(expected, kFinish)) return;
  const Common::Error failure = std::move(failure_);
  outer_->Completed(failure);
}

}  // namespace CyclicRunnerImpl

std::shared_ptr<Job> StartCyclicRunner(std::unique_ptr<Action> action, ActionHandler& handler) {
  auto runner = std::make_shared<CyclicRunnerImpl::CyclicRunner>(std::shared_ptr<Action>(std::move(action)), handler);
  runner->Run();
  return runner;
}

}  // namespace Async
