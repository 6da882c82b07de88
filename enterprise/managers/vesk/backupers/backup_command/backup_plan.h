// The backup plan: the argument of the backup command and the backup workflow.
#pragma once
#include "enterprise/common/lyx/plain_object.h"

namespace Vesk::Dto {

// A data object over the plan's composite; its fields come with the backup command.
class BackupPlan : public Lyx::BaseObject {
 public:
  using BaseObject::BaseObject;
};

}  // namespace Vesk::Dto
