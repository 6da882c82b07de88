// Carries one cancel to the followed activities: each followed id gets a cancel message with
// the reason, and ids seen after the cancel get theirs at once.
//
//   Vum::CancelLogic logic(&processor);
//   logic.Follow(child_id);            // a record was seen
//   logic.Cancel(reason);              // host thread: kind-1 message to child_id
#pragma once
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "core/common/unix/mutex.h"
#include "platform/message_processor.h"

namespace Vum {

// Any thread. The lock guards the list, the flag and the reason only; messages are sent
// without it. The first Cancel wins and is never undone; a later one changes nothing. An id
// followed twice is listed twice and gets two messages.
class CancelLogic : private Common::NonCopyable {
 public:
  // Borrows `processor`, which must outlive the logic.
  explicit CancelLogic(MessageProcessor* processor) : processor_(processor) {}
  virtual ~CancelLogic() = default;

  // Lists `id`; once cancelled, sends its cancel at once with the stored reason instead.
  void Follow(const Common::Guid& id);
  // Removes the first listed entry equal to `id`, keeping the order of the others.
  void Unfollow(const Common::Guid& id);
  // The first call marks the logic cancelled, keeps `reason` and sends a cancel to each
  // listed id in list order.
  void Cancel(const Common::Error& reason);
  // Sends {id, kind 1, the reason as an error unit, null target}; a refused message or a
  // failure to make the unit is traced at level 3, never thrown, never retried.
  void CancelActivity(const Common::Guid& id, const Common::Error& reason);

 private:
  MessageProcessor* processor_;
  Common::Mutex mutex_;
  std::vector<Common::Guid> followed_;
  bool cancelled_ = false;
  Common::Error reason_;
};

}  // namespace Vum
