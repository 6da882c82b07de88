// The host's task manager (service 144), the scheduler, as the module reaches it: it is told of
// a manual start of a task. Shared by the module and the host.
//
// The module calls only NotifyManualStart, the operation in the interface's thirteenth virtual
// slot (the destructor fills the first two); the operations before it keep their places and
// are not the module's to call.
#pragma once
#include "core/common/error.h"
#include "core/common/guid.h"

namespace TaskManagement {

class TaskManager {
 public:
  TaskManager() = default;
  TaskManager(const TaskManager&) = delete;
  TaskManager& operator=(const TaskManager&) = delete;
  virtual ~TaskManager() = default;

  // Slots 3 to 12: the manager's other operations.
  virtual void ReservedOperation03() {}
  virtual void ReservedOperation04() {}
  virtual void ReservedOperation05() {}
  virtual void ReservedOperation06() {}
  virtual void ReservedOperation07() {}
  virtual void ReservedOperation08() {}
  virtual void ReservedOperation09() {}
  virtual void ReservedOperation10() {}
  virtual void ReservedOperation11() {}
  virtual void ReservedOperation12() {}

  // The thirteenth slot: the task `task_id` was started by hand. A returned error whose head
  // code is not 0 is a failure. Blocks the calling thread until the manager answers.
  virtual Common::Error NotifyManualStart(const Common::Guid& task_id) = 0;
};

}  // namespace TaskManagement
