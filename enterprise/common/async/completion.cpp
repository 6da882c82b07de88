#include "enterprise/common/async/completion.h"

namespace Async {

std::shared_ptr<Job> CompleteImmediately(ActionHandler& handler, const Common::Error& result) {
  const Common::Error copy = result;
  handler.Completed(copy);
  return nullptr;
}

std::shared_ptr<Job> CompleteImmediatelyWithSuccess(ActionHandler& handler) {
  return CompleteImmediately(handler, Common::Success);
}

std::unique_ptr<Action> MakeImmediateResultAction(const Common::Error& result) {
  return std::make_unique<ImmediateResultAction>(result);
}

std::unique_ptr<Action> MakeSuccessAction() { return MakeImmediateResultAction(Common::Success); }

}  // namespace Async
