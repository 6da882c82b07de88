#include "enterprise/common/vum/history/activity.h"

#include "enterprise/common/lyx/field_access.h"

namespace Vum::History::Plain {

Common::Guid Activity::GetID() const { return Lyx::GetFieldValue<Common::Guid>(*this, "ID"); }

}  // namespace Vum::History::Plain
