// A handler that delivers its completion inside the thread environment that was current when
// it was made.
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"
#include "platform/async_service.h"

namespace Async {

// Captures the making thread's environment from the async service. Without a service there is
// nothing to capture and the completion goes straight to the target. Completed runs on any
// thread, once per completion of the wrapped work.
class EnvironmentPreservingHandler final : public ActionHandler {
 public:
  // `target` is borrowed; it must outlive the completion.
  explicit EnvironmentPreservingHandler(ActionHandler& target);
  void Completed(const Common::Error& result) override;

 private:
  ActionHandler* target_;
  EnvironmentProvider* provider_ = nullptr;
  std::shared_ptr<Environment> environment_;
};

}  // namespace Async
