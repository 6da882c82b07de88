/*
 * Runs an action to its end inside Perform and delivers the outcome to the handler through
 * RunAndComplete, with localized texts looked up beforehand to describe failures.
 */
#include "enterprise/common/async/synchronous_action.h"

#include "core/common/localized_text.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/operation_description.h"

namespace Async {

Common::Error ErrorContextApplier::ApplyContext(const Common::Error& error) { return error; }

std::shared_ptr<Job> SynchronousAction::Perform(ActionHandler& handler) {
  TextDescription::Texts texts;
  texts.error = Common::LookupLocalizedText(Common::Texts::kAsyncSynchronousActionError);
  texts.std_exception = Common::LookupLocalizedText(Common::Texts::kAsyncSynchronousActionStdException);
  texts.unknown = Common::LookupLocalizedText(Common::Texts::kAsyncSynchronousActionUnknownException);
  const TextDescription description(COMMON_ERROR_LOCATION(), kSynchronousActionFailureCode, texts);
  RunAndComplete(
      [this]() -> Common::Error {
        Common::Error result = Run();
        // Only a failure that Run returns gets here; an error it throws leaves the lambda first
        // and so skips ApplyContext.
        if (result.IsFailure()) return ApplyContext(result);
        return result;
      },
      description, handler);
  return nullptr;
}

}  // namespace Async
