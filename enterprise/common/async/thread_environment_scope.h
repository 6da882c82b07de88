// Makes a thread environment current on the calling thread for the length of a scope.
#pragma once
#include <memory>

#include "platform/async_service.h"

namespace Async {

// With an empty environment nothing is saved or entered. Otherwise the provider's current
// environment is saved, the environment entered, and on destruction left and the saved one
// resumed. Construction and destruction on one thread.
class ThreadEnvironmentScope {
 public:
  // `provider` is borrowed and may be null only with an empty environment.
  ThreadEnvironmentScope(EnvironmentProvider* provider, std::shared_ptr<Environment> environment);
  ThreadEnvironmentScope(const ThreadEnvironmentScope&) = delete;
  ThreadEnvironmentScope& operator=(const ThreadEnvironmentScope&) = delete;
  virtual ~ThreadEnvironmentScope();

 private:
  EnvironmentProvider* provider_;
  std::shared_ptr<Environment> environment_;
  std::shared_ptr<Environment> saved_;
};

}  // namespace Async
