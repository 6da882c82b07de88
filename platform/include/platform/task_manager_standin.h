// A stand-in for the host's task manager (service 144), for tests: it records the task of each
// manual-start notice and answers success or an error the test switches on. Missing or of
// another type as the service provider and component stand-ins make it. Not part of what a
// real host gives the module. Header-only; any thread.
//
//   PlatformStandin::TaskManagerStandin tasks;
//   component.Offer<TaskManagement::TaskManager>(&tasks);
//   services.Register(144, &component);
//   ... run what notifies it ...
//   tasks.Notified()  // the task GUIDs, oldest first
#pragma once
#include <mutex>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "platform/task_manager.h"

namespace PlatformStandin {

class TaskManagerStandin final : public TaskManagement::TaskManager {
 public:
  // From now on every notice is recorded and answered with `error`; an error whose head code is
  // 0 stops that.
  void FailWith(const Common::Error& error) {
    std::lock_guard<std::mutex> hold(lock_);
    error_ = error;
  }
  // The tasks of the notices so far, oldest first, failed ones too.
  std::vector<Common::Guid> Notified() const {
    std::lock_guard<std::mutex> hold(lock_);
    return notified_;
  }

  Common::Error NotifyManualStart(const Common::Guid& task_id) override {
    std::lock_guard<std::mutex> hold(lock_);
    notified_.push_back(task_id);
    if (error_.GetCode() != 0) return error_;
    return Common::Error();
  }

 private:
  mutable std::mutex lock_;
  std::vector<Common::Guid> notified_;
  Common::Error error_;
};

}  // namespace PlatformStandin
