// The CPU priority follower of a backup run: while it lives, every preset that the task
// execution window publishes for the run's process root is logged and its CPU priority applied
// to the process.
//
//   std::unique_ptr<Vesk::Backup::TaskExecutionWindow::ApplyCpuPriority> follower =
//       Vesk::Backup::TaskExecutionWindow::CreateApplyCpuPriority(services, process_root);
//   ...            // the run
//   follower.reset();  // no preset is applied afterwards
#pragma once
#include <cstdint>
#include <memory>

#include "core/common/error.h"
#include "core/common/guid.h"

namespace Runtime {
class ServiceHolder;
}  // namespace Runtime

namespace Vesk::Backup::TaskExecutionWindow {

// The owner only keeps it alive. Destroying it ends its observation and waits for a delivery
// in progress; never destroy it on a data-management thread.
class ApplyCpuPriority {
 public:
  ApplyCpuPriority() = default;
  ApplyCpuPriority(const ApplyCpuPriority&) = delete;
  ApplyCpuPriority& operator=(const ApplyCpuPriority&) = delete;
  virtual ~ApplyCpuPriority() = default;
};

// Observes the current-preset object of `process_root` through the post office (272) of
// `services`; each preset delivered logs "Task execution window: CPU priority N" (level 2) and
// applies N. When the object is already known, the first line is written inside this call.
// Throws Common::Error: the holder's error without a post office, or the subscription's.
std::unique_ptr<ApplyCpuPriority> CreateApplyCpuPriority(const Runtime::ServiceHolder& services,
                                                         const Common::Guid& process_root);

// Applies `priority` to the process. On this platform it changes nothing and returns success.
[[nodiscard]] Common::Error SetProcessCpuPriority(uint32_t priority);

}  // namespace Vesk::Backup::TaskExecutionWindow
