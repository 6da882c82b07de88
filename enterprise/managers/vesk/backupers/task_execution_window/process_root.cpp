// The process root of an activity.
#include "enterprise/managers/vesk/backupers/task_execution_window/process_root.h"

#include "enterprise/common/lyx/const_unit.h"
#include "enterprise/common/vum/command/activity_context.h"

namespace Vesk::Backup::TaskExecutionWindow {

// There is no fallback key: the lookup's errors pass straight to the caller, so a publisher is not
// created under a made-up GUID.
Common::Guid GetProcessRoot(Vum::ActivityContext& context) {
  const Lyx::ConstUnit environment(context.GetEnvironment());
  return environment["ProcessRoot"].GetGuid();
}

}  // namespace Vesk::Backup::TaskExecutionWindow
