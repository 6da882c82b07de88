#include "enterprise/common/async/environment_preserving_handler.h"

#include "enterprise/common/async/service.h"
#include "enterprise/common/async/thread_environment_scope.h"

namespace Async {

EnvironmentPreservingHandler::EnvironmentPreservingHandler(ActionHandler& target) : target_(&target) {
  Service* const service = GetServiceInstance();
  if (service == nullptr) return;
  provider_ = &service->GetEnvironmentProvider();
  environment_ = provider_->GetCurrentEnvironment();
}

void EnvironmentPreservingHandler::Completed(const Common::Error& result) {
  const ThreadEnvironmentScope scope(provider_, environment_);
  target_->Completed(result);
}

}  // namespace Async
