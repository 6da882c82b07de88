/*
 * Switches the thread to an environment and back; the saved one is read before Enter changes what
 * is current.
 */
#include "enterprise/common/async/thread_environment_scope.h"

#include <utility>

namespace Async {

ThreadEnvironmentScope::ThreadEnvironmentScope(EnvironmentProvider* provider, std::shared_ptr<Environment> environment)
    : provider_(provider), environment_(std::move(environment)) {
  if (!environment_) return;
  saved_ = provider_->GetCurrentEnvironment();
  environment_->Enter();
}

ThreadEnvironmentScope::~ThreadEnvironmentScope() {
  if (!environment_) return;
  environment_->Leave();
  // Empty when the provider had no current environment to give.
  if (saved_) saved_->Resume();
}

}  // namespace Async
