#include "enterprise/common/vum/replica/cancel_logic.h"

#include <algorithm>
#include <memory>

#include "core/common/log.h"
#include "core/common/trace.h"
#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/view_unit_factory.h"

namespace Vum {

void CancelLogic::Follow(const Common::Guid& id) {
  Common::Error reason;
  {
    Common::ScopedLock<Common::Mutex> hold(mutex_);
    if (!cancelled_) {
      followed_.push_back(id);
      return;
    }
    reason = reason_;
  }
  CancelActivity(id, reason);
}

void CancelLogic::Unfollow(const Common::Guid& id) {
  Common::ScopedLock<Common::Mutex> hold(mutex_);
  const auto found = std::find(followed_.begin(), followed_.end(), id);
  if (found != followed_.end()) followed_.erase(found);
}

void CancelLogic::Cancel(const Common::Error& reason) {
  std::vector<Common::Guid> followed;
  {
    Common::ScopedLock<Common::Mutex> hold(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    reason_ = reason;
    followed = followed_;
  }
  for (const Common::Guid& id : followed) CancelActivity(id, reason);
}

void CancelLogic::CancelActivity(const Common::Guid& id, const Common::Error& reason) {
  try {
    ControlMessage message;
    message.ActivityId = id;
    message.Kind = kControlCancel;
    const Lyx::Construction::UnitFactory* host_factory = Lyx::GetViewUnitFactory();
    // The in-memory factory when the host gives none.
    const Lyx::Construction::UnitFactory& factory =
        host_factory != nullptr ? *host_factory : Lyx::GetDefaultUnitFactory();
    message.Payload = std::shared_ptr<const Lyx::View::Unit>(factory.CreateError(reason));
    const Common::Error sent = processor_->Send(message);
    if (sent.IsFailure()) Common::TraceError(Common::kLogFailure, sent);
  } catch (const Common::Error& error) {
    Common::TraceError(Common::kLogFailure, error);
  }
}

}  // namespace Vum
