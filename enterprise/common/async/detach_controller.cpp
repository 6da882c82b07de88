#include "enterprise/common/async/detach_controller.h"

#include <utility>

#include "core/common/localized_text.h"
#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/common/async/error.h"

namespace Async {

std::shared_ptr<Job> JobTracingAction::Perform(ActionHandler& handler) {
  job_ = inner_.Perform(handler);
  return job_;
}

DetachController::DetachController(Action& action) {
  JobTracingAction tracing(action);
  Controller::Start(tracing, {});
  job_ = tracing.GetJob() ? tracing.GetJob() : std::make_shared<Detail::NullJob>();
}

void DetachController::Controller::Start(JobTracingAction& tracing, std::vector<std::shared_ptr<Job>> keep_alive) {
  std::unique_ptr<Controller> owned(new Controller(std::move(keep_alive)));
  Controller* const controller = owned.get();
  controller->self_ = std::move(owned);
  // May complete, and delete the controller, before it returns.
  controller->control_.Perform(tracing, *controller, nullptr);
}

void DetachController::Controller::Completed(const Common::Error& result) {
  const Common::Error error = result;
  keep_alive_.clear();
  std::unique_ptr<Controller> self = std::move(self_);
  self.reset();  // nothing of this object is used from here
  TraceResult(error);
}

void DetachController::Controller::TraceResult(const Common::Error& result) {
  if (!IsGenuineFailure(result)) return;
  Common::Error traced(kDetachedJobResultCode, Common::LookupLocalizedText(Common::Texts::kAsyncDetachedJobFailed),
                       COMMON_ERROR_LOCATION());
  traced.SetReason(result);
  Common::TraceError(Common::kLogDetail, traced);
}

}  // namespace Async
