// The process root of an activity: the key under which the task execution window's publisher
// and the backup run's CPU priority follower meet.
//
//   const Common::Guid root = Vesk::Backup::TaskExecutionWindow::GetProcessRoot(context);
#pragma once
#include "core/common/guid.h"

namespace Vum {
class ActivityContext;
}  // namespace Vum

namespace Vesk::Backup::TaskExecutionWindow {

// The GUID value of the property "ProcessRoot" of the context's environment unit. An
// environment without it (or no environment) throws the object model's missing-property
// error; a value of another kind throws Lyx::ModuleError 0xfa0018.
Common::Guid GetProcessRoot(Vum::ActivityContext& context);

}  // namespace Vesk::Backup::TaskExecutionWindow
