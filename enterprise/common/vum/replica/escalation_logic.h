// Puts a followed activity's escalated issue to the caller through a callback and sends the
// answer back, while it watches the activity's stored object: an activity that leaves the
// escalated state by other means has its question withdrawn and gets nothing.
//
//   Vum::EscalationLogic logic(&post_office, &factory, &processor);
//   Common::Error result = logic.Escalate(COMMON_LINE_TAG(), activity_id, issue, callback);
#pragma once
#include <cstdint>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/line_tag.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/vum/replica/escalation_callback.h"
#include "platform/message_processor.h"
#include "platform/post_office.h"

namespace Vum {

// Error of a failed escalation: the subscribe to the activity or the callback failed.
inline constexpr uint32_t kEscalationFailedCode = 0x01350033;

// Borrows all three, which must outlive it. One Escalate at a time per logic.
class EscalationLogic : private Common::NonCopyable {
 public:
  class Impl;

  EscalationLogic(Zud::PostOffice* post_office, const Lyx::Construction::UnitFactory* factory,
                  MessageProcessor* processor)
      : post_office_(post_office), factory_(factory), processor_(processor) {}
  virtual ~EscalationLogic() = default;

  // Blocks the calling thread until the callback has answered, or, when the activity is no
  // longer escalated, until the callback has returned (it is withdrawn about a second after
  // the activity left the escalated state) or at once when it was never asked. Success when the
  // answer was sent or nothing was due; 0x01350033 with the subscribe's or the callback's
  // failure as reason. A Common::Error thrown by the callback counts as its failure; other
  // exceptions pass through after the watch has ended. The news and the withdrawal run on
  // other threads; `issue` and `callback` are borrowed for the call.
  Common::Error Escalate(const Common::LineTag& line_tag, const Common::Guid& activity_id,
                         const Lyx::View::Unit& issue, EscalationCallback& callback);

 private:
  Zud::PostOffice* post_office_;
  const Lyx::Construction::UnitFactory* factory_;
  MessageProcessor* processor_;
};

}  // namespace Vum
