#include "enterprise/common/async/cancel_disabling_action.h"

#include <utility>

#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/job_control.h"

namespace Async {
namespace {

class CancelDisablingJob final : public BaseJob {
 public:
  void Cancel() override {}
  JobControl control;
};

class CancelDisablingAction final : public Action {
 public:
  explicit CancelDisablingAction(std::unique_ptr<Action> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    auto job = std::make_shared<CancelDisablingJob>();
    job->control.Perform(*inner_, handler, job.get());
    return job;
  }

 private:
  std::unique_ptr<Action> inner_;
};

}  // namespace

std::unique_ptr<Action> DisableCancel(std::unique_ptr<Action> action) {
  return std::make_unique<CancelDisablingAction>(std::move(action));
}

}  // namespace Async
